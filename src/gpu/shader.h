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

// stage is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER. Returns the shader, or 0 after printing
// "[SHADER ERROR] <label>:\n<log>\n". A text beyond the limits of gpu/shader_limits.h never
// reaches the driver: the log is then the limit it breaks.
GLuint compileShader(GLenum stage, const char* source, const std::string& label);

// Returns the linked program, or 0: silently when a source is empty, otherwise after the
// compile message above or "[LINK ERROR] <label>:\n<log>\n". No shader object outlives the call.
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   const std::string& label);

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
