#include "effects/shadertoy_source.h"

#include <cctype>
#include <string>

namespace velmora {

namespace {

// Declared for every wrapped pass, the channels between the two halves.
const char kShaderToyUniforms[] = "#version 330 core\n"
                                  "uniform vec3 iResolution;\n"
                                  "uniform float iTime;\n"
                                  "uniform float iTimeDelta;\n"
                                  "uniform float iFrameRate;\n"
                                  "uniform int iFrame;\n"
                                  "uniform vec4 iMouse;\n"
                                  "uniform vec4 iDate;\n"
                                  "uniform float iSampleRate;\n"
                                  "uniform float iChannelTime[4];\n"
                                  "uniform vec3 iChannelResolution[4];\n";
const char kShaderToyMain[] = "out vec4 velmoraFragColor;\n"
                              "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
                              "void main() {\n"
                              "    vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
                              "    mainImage(color, gl_FragCoord.xy);\n"
                              "    velmoraFragColor = color;\n"
                              "}\n";
// A face's texel (s, t) is read back by texture() along the direction whose major axis is the
// face's and whose other two coordinates give s and t, as GL maps directions onto cube faces.
const char kCubeMapMain[] = "out vec4 velmoraFragColor;\n"
                            "uniform int velmoraCubeFace;\n"
                            "void mainCubemap(out vec4 fragColor, in vec2 fragCoord, in vec3 "
                            "rayOri, in vec3 rayDir);\n"
                            "void main() {\n"
                            "    vec2 st = 2.0 * gl_FragCoord.xy / iResolution.xy - 1.0;\n"
                            "    vec3 dir = velmoraCubeFace == 0 ? vec3(1.0, -st.y, -st.x)\n"
                            "             : velmoraCubeFace == 1 ? vec3(-1.0, -st.y, st.x)\n"
                            "             : velmoraCubeFace == 2 ? vec3(st.x, 1.0, st.y)\n"
                            "             : velmoraCubeFace == 3 ? vec3(st.x, -1.0, -st.y)\n"
                            "             : velmoraCubeFace == 4 ? vec3(st.x, -st.y, 1.0)\n"
                            "                                    : vec3(-st.x, -st.y, -1.0);\n"
                            "    vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
                            "    mainCubemap(color, gl_FragCoord.xy, vec3(0.0), normalize(dir));\n"
                            "    velmoraFragColor = color;\n"
                            "}\n";

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The offset just past the line holding the #version directive; npos when there is none.
// A directive is '#' as the first non-blank character of a line outside a /* */ comment, then
// optional blanks.
size_t versionLineEnd(std::string_view text) {
    bool inComment = false;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        size_t i = lineStart;
        while (i < lineEnd && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (!inComment && i < lineEnd && text[i] == '#') {
            ++i;
            while (i < lineEnd && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (text.substr(i, 7) == "version" &&
                (i + 7 >= lineEnd || !isIdentifierChar(text[i + 7])))
                return lineEnd < text.size() ? lineEnd + 1 : lineEnd;
        }
        // Where the line leaves a block comment open or closed for the next one.
        for (size_t k = lineStart; k + 1 < lineEnd; ++k) {
            const std::string_view pair = text.substr(k, 2);
            if (inComment && pair == "*/") {
                inComment = false;
                ++k;
            } else if (!inComment && pair == "//") {
                break;
            } else if (!inComment && pair == "/*") {
                inComment = true;
                ++k;
            }
        }
        lineStart = lineEnd + 1;
    }
    return std::string_view::npos;
}

size_t countLines(std::string_view text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

// The word `main` followed by '(': the source has its own entry point. (A #define may spell
// mainImage any way it likes, so that name proves nothing.)
bool definesMain(std::string_view text) {
    const std::string_view name = "main";
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        if (at > 0 && isIdentifierChar(text[at - 1])) continue;
        size_t i = at + name.size();
        if (i < text.size() && isIdentifierChar(text[i])) continue;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() && text[i] == '(') return true;
    }
    return false;
}

bool isBlank(std::string_view text) {
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The uniforms, the four channels (a samplerCube for each bit of cubeChannels) and `main`.
void appendPrelude(std::string& out, uint32_t cubeChannels, const char* main) {
    out += kShaderToyUniforms;
    for (int32_t c = 0; c < 4; ++c) {
        out += (cubeChannels & (1u << c)) != 0 ? "uniform samplerCube iChannel"
                                               : "uniform sampler2D iChannel";
        out += static_cast<char>('0' + c);
        out += ";\n";
    }
    out += main;
}

void appendCommon(std::string& out, std::string_view common) {
    common = withoutByteOrderMark(common);
    if (common.empty()) return;
    out += "#line 1 1\n";
    out += common;
    if (common.back() != '\n') out += '\n';
}

} // namespace

std::string_view withoutByteOrderMark(std::string_view text) {
    const std::string_view mark = "\xEF\xBB\xBF";
    return text.substr(0, mark.size()) == mark ? text.substr(mark.size()) : text;
}

bool isShaderToySource(std::string_view fragment) {
    fragment = withoutByteOrderMark(fragment);
    return !isBlank(fragment) && versionLineEnd(fragment) == std::string_view::npos &&
           !definesMain(fragment);
}

std::string prepareFragmentSource(std::string_view fragment, std::string_view common,
                                  uint32_t cubeChannels) {
    fragment = withoutByteOrderMark(fragment);
    std::string out;
    if (isShaderToySource(fragment)) {
        out.reserve(sizeof(kShaderToyUniforms) + sizeof(kShaderToyMain) + 160 + common.size() +
                    fragment.size() + 32);
        appendPrelude(out, cubeChannels, kShaderToyMain);
        appendCommon(out, common);
        out += "#line 1 0\n";
        out += fragment;
        return out;
    }
    if (common.empty()) return std::string(fragment);
    const size_t split = versionLineEnd(fragment);
    if (split == std::string_view::npos) {
        // No version line and no mainImage: the shared code simply comes first.
        appendCommon(out, common);
        out += "#line 1 0\n";
        out += fragment;
        return out;
    }
    out.reserve(fragment.size() + common.size() + 32);
    out += fragment.substr(0, split);
    // The lines up to and including the version line keep their numbers.
    size_t versionLine = countLines(out);
    if (out.back() != '\n') {
        out += '\n';
        ++versionLine;
    }
    appendCommon(out, common);
    out += "#line " + std::to_string(versionLine + 1) + " 0\n";
    out += fragment.substr(split);
    return out;
}

std::string prepareCubeMapSource(std::string_view fragment, std::string_view common,
                                 uint32_t cubeChannels) {
    fragment = withoutByteOrderMark(fragment);
    if (!isShaderToySource(fragment)) return prepareFragmentSource(fragment, common);
    std::string out;
    appendPrelude(out, cubeChannels, kCubeMapMain);
    appendCommon(out, common);
    out += "#line 1 0\n";
    out += fragment;
    return out;
}

} // namespace velmora
