// Typed uniform setters used by every renderer. Each looks the name up in the program's uniform
// cache (gpu/uniform_cache.h) and lets the uniform's declared GL type choose the call, so one
// value can feed a float, an int or a vector declaration:
//
//   setter          int/bool/sampler1D/sampler2D   float        vec2     vec3        vec4
//   Float(v)        v rounded, halves away from 0  v            -        -           -
//   Int(i)          i                              float(i)     -        -           -
//   Vec2(x,y)       -                              -            (x,y)    (x,y,0)     (x,y,0,1)
//   Vec3(x,y,z)     -                              -            (x,y)    (x,y,z)     (x,y,z,1)
//   Vec4(x,y,z,w)   -                              -            (x,y)    (x,y,z)     (x,y,z,w)
//
// Every setter writes into the program currently in use: bind `program` first. Each returns true
// when it set a value, false when the program has no such active uniform or its type is not in
// the setter's row (integer vectors, other samplers, matrices are left alone).
// Does not: query locations per call (the cache does, once per program) or allocate.
#pragma once

#include <cstdint>
#include <string_view>

#include "gpu/gl_api.h"
#include "gpu/uniform_cache.h"

namespace velmora {

// The declarations that take an integer: int, bool, sampler1D and sampler2D.
bool isIntLikeUniformType(GLenum type);

// Nearest integer with halves away from zero; NaN gives 0 and the result saturates at the
// 32-bit limits, so any float can be sent to an integer uniform.
int32_t roundToUniformInt(float value);

// The vector row of the table for a uniform already looked up: vec2, vec3 and vec4 take the
// leading components they have; any other type is left alone (false).
bool writeUniformVector(const UniformInfo& info, float x, float y, float z, float w);

bool setUniformFloat(GLuint program, std::string_view name, float value);
bool setUniformInt(GLuint program, std::string_view name, int32_t value);
bool setUniformVec2(GLuint program, std::string_view name, float x, float y);
bool setUniformVec3(GLuint program, std::string_view name, float x, float y, float z);
bool setUniformVec4(GLuint program, std::string_view name, float x, float y, float z, float w);
// A sampler is an integer uniform holding a texture unit number.
bool setSampler(GLuint program, std::string_view name, int32_t unit);

} // namespace velmora
