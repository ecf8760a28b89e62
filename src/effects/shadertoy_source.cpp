#include "effects/shadertoy_source.h"

#include <cctype>
#include <string>

namespace velmora {

namespace {

// Declared for every wrapped pass.
const char kShaderToyPrelude[] = "#version 330 core\n"
                                 "uniform vec3 iResolution;\n"
                                 "uniform float iTime;\n"
                                 "uniform float iTimeDelta;\n"
                                 "uniform float iFrameRate;\n"
                                 "uniform int iFrame;\n"
                                 "uniform vec4 iMouse;\n"
                                 "uniform vec4 iDate;\n"
                                 "uniform float iSampleRate;\n"
                                 "uniform float iChannelTime[4];\n"
                                 "uniform vec3 iChannelResolution[4];\n"
                                 "uniform sampler2D iChannel0;\n"
                                 "uniform sampler2D iChannel1;\n"
                                 "uniform sampler2D iChannel2;\n"
                                 "uniform sampler2D iChannel3;\n"
                                 "out vec4 velmoraFragColor;\n"
                                 "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
                                 "void main() {\n"
                                 "    vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                 "    mainImage(color, gl_FragCoord.xy);\n"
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

std::string prepareFragmentSource(std::string_view fragment, std::string_view common) {
    fragment = withoutByteOrderMark(fragment);
    std::string out;
    if (isShaderToySource(fragment)) {
        out.reserve(sizeof(kShaderToyPrelude) + common.size() + fragment.size() + 32);
        out += kShaderToyPrelude;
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

} // namespace velmora
