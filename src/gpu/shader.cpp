/*
 * Compiles and links GLSL programs two ways. compileShader and linkProgram print each failure to
 * stdout and keep a bounded list of failure records, read through shaderFailures and emptied by
 * clearShaderFailures; linkProgram also adds its time and a count to loadTimes.
 * buildProgramQuietly prints and keeps nothing, returning each stage's status and full log in a
 * ProgramBuild instead. Both paths refuse a text that shaderLimitError objects to before GL sees
 * it. The file also holds the built-in vertex shader matching the full-screen quad's attributes
 * and an image fragment shader.
 */
#include "gpu/shader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gpu/shader_limits.h"
#include "gpu/uniform_cache.h"
#include "platform/clock.h"
#include "platform/load_times.h"

namespace velmora {

// Locations 0 and 1 match the position and texture coordinate of the full-screen quad.
const char defaultVertexSource[] = "#version 330 core\n"
                                   "layout(location=0) in vec2 aPos;\n"
                                   "layout(location=1) in vec2 aUV;\n"
                                   "out vec2 vUV;\n"
                                   "void main() {\n"
                                   "    vUV = aUV;\n"
                                   "    gl_Position = vec4(aPos, 0.0, 1.0);\n"
                                   "}\n";

// With uUvScale (2, 1) and uUvOffset (-0.5, 0), vUV.x 0.1 becomes -0.3 and draws transparent
// black, while 0.5 stays 0.5 and samples uTex.
const char imageFragmentSource[] =
    "#version 330 core\n"
    "in vec2 vUV;\n"
    "out vec4 FragColor;\n"
    "uniform sampler2D uTex;\n"
    "uniform float uAlpha;\n"
    "uniform vec2 uUvScale;\n"
    "uniform vec2 uUvOffset;\n"
    "void main() {\n"
    "    vec2 uv = vUV * uUvScale + uUvOffset;\n"
    "    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {\n"
    "        FragColor = vec4(0.0);\n"
    "        return;\n"
    "    }\n"
    "    vec4 col = texture(uTex, uv);\n"
    "    col.a *= uAlpha;\n"
    "    FragColor = col;\n"
    "}\n";

namespace {

// Info logs are read into a fixed buffer; a longer log is cut to what fits.
constexpr GLsizei kInfoLogSize = 2048;

// Grows to at most kKeptShaderFailures records; later failures are printed but not kept.
std::vector<ShaderFailure> failures;

void printFailure(const char* tag, const std::string& label, const std::string& files,
                  const char* log) {
    printf("[%s] %s:\n", tag, label.c_str());
    if (!files.empty()) printf("[%s] in %s\n", tag, files.c_str());
    printf("%s\n", log);
}

void keepFailure(const std::string& label, const std::string& file, const char* log, bool link) {
    if (failures.size() < kKeptShaderFailures) failures.push_back({label, file, log, link});
}

} // namespace

const std::vector<ShaderFailure>& shaderFailures() {
    return failures;
}

void clearShaderFailures() {
    failures.clear();
}

GLuint compileShader(GLenum stage, const char* source, const std::string& label,
                     const std::string& file) {
    // A refused text is reported and kept as a compile failure although GL never compiled it.
    const std::string refused = shaderLimitError(source);
    if (!refused.empty()) {
        printFailure("SHADER ERROR", label, file, refused.c_str());
        keepFailure(label, file, refused.c_str(), false);
        return 0;
    }
    GLuint shader = gl.glCreateShader(stage);
    // Without a shader name nothing is printed or kept.
    if (shader == 0) return 0;
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return shader;

    // Zero-filled so that a log GL leaves unwritten prints as empty.
    char log[kInfoLogSize] = {};
    gl.glGetShaderInfoLog(shader, kInfoLogSize, nullptr, log);
    printFailure("SHADER ERROR", label, file, log);
    keepFailure(label, file, log, false);
    gl.glDeleteShader(shader);
    return 0;
}

namespace {

GLuint compileAndLink(const std::string& vertexSource, const std::string& fragmentSource,
                      const std::string& label, const ShaderFiles& files) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource.c_str(), label, files.vertex);
    if (vs == 0) return 0;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource.c_str(), label, files.fragment);
    // Vertex is compiled first; when the fragment fails, the vertex shader is deleted here.
    if (fs == 0) {
        gl.glDeleteShader(vs);
        return 0;
    }

    GLuint program = gl.glCreateProgram();
    // When GL gives no program name, both shaders are still deleted and 0 returns without a
    // message.
    if (program != 0) {
        gl.glAttachShader(program, vs);
        gl.glAttachShader(program, fs);
        gl.glLinkProgram(program);
        GLint status = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status == 0) {
            char log[kInfoLogSize] = {};
            gl.glGetProgramInfoLog(program, kInfoLogSize, nullptr, log);
            // Both files are named only when both are known; the kept record carries the fragment
            // file.
            const bool named = !files.vertex.empty() && !files.fragment.empty();
            printFailure("LINK ERROR", label,
                         named ? files.vertex + " and " + files.fragment : std::string(), log);
            keepFailure(label, files.fragment, log, true);
            gl.glDeleteProgram(program);
            program = 0;
        }
    }
    // A linked program keeps its shaders' code; the shader objects are no longer needed.
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    return program;
}

} // namespace

GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   const std::string& label, const ShaderFiles& files) {
    // Empty texts return 0 without being timed or counted.
    if (vertexSource.empty() || fragmentSource.empty()) return 0;
    const uint64_t began = clockTicks();
    const GLuint program = compileAndLink(vertexSource, fragmentSource, label, files);
    LoadTimes& times = loadTimes();
    // Failed builds are timed and counted too.
    times.compileSeconds += clockSeconds(began, clockTicks());
    ++times.programsLinked;
    return program;
}

namespace {

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null; at least 1 leaves room for it when the log
    // is empty, and the resize trims to the text.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

GLuint compileQuietly(GLenum stage, const std::string& source, bool& compiled, std::string& log) {
    log = shaderLimitError(source);
    if (!log.empty()) {
        compiled = false;
        return 0;
    }
    GLuint shader = gl.glCreateShader(stage);
    if (shader == 0) return 0;
    const char* text = source.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // Unlike compileShader, the shader is returned whatever its status so the caller deletes it,
    // and the log is read on success too.
    compiled = status != 0;
    log = shaderLog(shader);
    return shader;
}

} // namespace

ProgramBuild buildProgramQuietly(const std::string& vertexSource,
                                 const std::string& fragmentSource) {
    ProgramBuild build;
    GLuint vs =
        compileQuietly(GL_VERTEX_SHADER, vertexSource, build.vertexCompiled, build.vertexLog);
    GLuint fs = compileQuietly(GL_FRAGMENT_SHADER, fragmentSource, build.fragmentCompiled,
                               build.fragmentLog);
    // Linking is tried only when both stages compiled; its log is read before the status decides
    // whether to keep the program.
    if (build.vertexCompiled && build.fragmentCompiled) {
        GLuint program = gl.glCreateProgram();
        if (program != 0) {
            gl.glAttachShader(program, vs);
            gl.glAttachShader(program, fs);
            gl.glLinkProgram(program);
            GLint status = 0;
            gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
            GLint length = 0;
            gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            build.linkLog.assign(static_cast<size_t>(std::max(length, 1)), '\0');
            gl.glGetProgramInfoLog(program, static_cast<GLsizei>(build.linkLog.size()), nullptr,
                                   build.linkLog.data());
            build.linkLog.resize(std::char_traits<char>::length(build.linkLog.c_str()));
            if (status != 0)
                build.program = program;
            else
                gl.glDeleteProgram(program);
        }
    }
    // Both shaders go whatever happened; the guards skip stages that got no name.
    if (vs != 0) gl.glDeleteShader(vs);
    if (fs != 0) gl.glDeleteShader(fs);
    return build;
}

std::vector<std::string> activeUniformNames(GLuint program) {
    std::vector<std::string> names;
    GLint count = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // Names longer than the 255 characters that fit here come back cut.
    char name[256];
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type,
                              name);
        std::string text(name, static_cast<size_t>(length));
        const size_t bracket = text.find('[');
        // Array uniforms appear under their base name.
        if (bracket != std::string::npos) text.resize(bracket);
        names.push_back(text);
    }
    return names;
}

// Drops the program's uniform-cache entry before deleting it; zeroes the caller's name, and does
// nothing for 0.
void releaseProgram(GLuint& program) {
    if (program == 0) return;
    forgetProgramUniforms(program);
    gl.glDeleteProgram(program);
    program = 0;
}

} // namespace velmora
