// The process-wide cache of each program's active uniforms: name -> location, GL type and array
// size, built on the first lookup for a program. Every owner calls forgetProgramUniforms before
// deleting a program, so a program name that GL hands out again starts afresh.
// Does not: set uniform values (the typed setters of gpu/uniforms.h do).
#pragma once

#include <string_view>

#include "gpu/gl_api.h"

namespace velmora {

struct UniformInfo {
    GLint location = -1;
    GLenum type = 0; // GL type enum, e.g. GL_FLOAT_VEC2 or GL_SAMPLER_2D
    GLint size = 0;  // array size; 1 for a plain uniform
};

// The active uniform `name` of `program`, or null when the program has none of that name.
// An array is stored under its name without "[0]". Program 0 has no uniforms. The pointer stays
// valid until forgetProgramUniforms(program). No allocation once the program's entry exists.
const UniformInfo* uniformInfo(GLuint program, std::string_view name);

// Drops the program's entry; nothing for 0 or a program never looked up. Does not delete it.
void forgetProgramUniforms(GLuint program);

} // namespace velmora
