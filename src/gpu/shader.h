// Compiling and linking the GLSL programs of the player, with the driver's log printed under the
// caller's label on failure, and the two shader texts built into the player (the full-screen
// vertex stage and the image blit).
// Does not: share programs (gpu/program_cache.h does), validate them, or print warnings of a
// successful compile. The caller owns every program returned and frees it with releaseProgram.
#pragma once

#include <string>
#include <vector>

#include "gpu/gl_api.h"

namespace velmora {

// Reads attributes 0 (aPos) and 1 (aUV) of the full-screen quad and passes vUV on.
extern const char defaultVertexSource[];
// Samples uTex at vUV * uUvScale + uUvOffset, transparent black outside the unit square,
// alpha multiplied by uAlpha.
extern const char imageFragmentSource[];

// The files a program's two stages were read from, as the error lines name them; empty for a
// text built into the player.
struct ShaderFiles {
    std::string vertex;
    std::string fragment;
};

// stage is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER. Returns the shader, or 0 after printing
// "[SHADER ERROR] <label>:\n", then "[SHADER ERROR] in <file>\n" when the file is known, then
// "<log>\n". A text beyond the limits of gpu/shader_limits.h never reaches the driver: the log
// is then the limit it breaks. Each failure is also kept (shaderFailures).
GLuint compileShader(GLenum stage, const char* source, const std::string& label,
                     const std::string& file = std::string());

// Returns the linked program, or 0: silently when a source is empty, otherwise after the
// compile message above or "[LINK ERROR] <label>:\n", "[LINK ERROR] in <vertex file> and
// <fragment file>\n" when both are known, and "<log>\n". No shader object outlives the call.
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   const std::string& label, const ShaderFiles& files = ShaderFiles());

// One failed compile or link, as its lines printed it, for the player to show on screen.
struct ShaderFailure {
    std::string label;
    std::string file; // the stage's file; for a link, the fragment stage's
    std::string log;  // the driver's words
    bool link = false;
};

// The failures printed since the last clearShaderFailures, the first kKeptShaderFailures of them.
constexpr size_t kKeptShaderFailures = 8;
const std::vector<ShaderFailure>& shaderFailures();
void clearShaderFailures();

// A compile and link that hands the driver's logs back instead of printing them, for the preflight
// check; a stage beyond the limits of gpu/shader_limits.h is not compiled and its log says why.
// `program` is 0 unless both stages compiled and linked; the caller releases it.
struct ProgramBuild {
    GLuint program = 0;
    bool vertexCompiled = false;
    bool fragmentCompiled = false;
    std::string vertexLog;
    std::string fragmentLog;
    std::string linkLog;
};
ProgramBuild buildProgramQuietly(const std::string& vertexSource,
                                 const std::string& fragmentSource);

// The names of the program's active uniforms; an array is named without its "[0]".
std::vector<std::string> activeUniformNames(GLuint program);

// Drops the program's uniform-cache entry, deletes it and zeroes the name; 0 is skipped. Programs
// of the shared cache are released through it (releaseSharedProgram), never directly.
void releaseProgram(GLuint& program);

} // namespace velmora
