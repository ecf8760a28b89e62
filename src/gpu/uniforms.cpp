/*
 * Sets uniforms of the program in use from a float, an int or a vector. Each setter looks the
 * uniform up in the cache, and the uniform's declared type picks the glUniform call. A float can
 * feed an int or a sampler, and an int can feed a float. The vector setters share
 * writeUniformVector.
 */
#include "gpu/uniforms.h"

#include <cmath>
#include <limits>

#include "gpu/uniform_cache.h"

namespace velmora {

// Only the components the declared vector has are sent: a vec2 given setUniformVec4(1, 2, 3, 4)
// gets (1, 2).
bool writeUniformVector(const UniformInfo& info, float x, float y, float z, float w) {
    switch (info.type) {
    case GL_FLOAT_VEC2:
        gl.glUniform2f(info.location, x, y);
        return true;
    case GL_FLOAT_VEC3:
        gl.glUniform3f(info.location, x, y, z);
        return true;
    case GL_FLOAT_VEC4:
        gl.glUniform4f(info.location, x, y, z, w);
        return true;
    default:
        return false;
    }
}

bool isIntLikeUniformType(GLenum type) {
    return type == GL_INT || type == GL_BOOL || type == GL_SAMPLER_1D || type == GL_SAMPLER_2D ||
           type == GL_SAMPLER_CUBE;
}

// Halves go away from zero through lround: 2.5 gives 3, -2.5 gives -3, and 0.49 gives 0.
int32_t roundToUniformInt(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exact in float; every float below it rounds into the 32-bit range.
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::lround(value));
}

bool setUniformFloat(GLuint program, std::string_view name, float value) {
    const UniformInfo* info = uniformInfo(program, name);
    if (!info) return false;
    if (isIntLikeUniformType(info->type)) {
        gl.glUniform1i(info->location, roundToUniformInt(value));
        return true;
    }
    if (info->type == GL_FLOAT) {
        gl.glUniform1f(info->location, value);
        return true;
    }
    return false;
}

bool setUniformInt(GLuint program, std::string_view name, int32_t value) {
    const UniformInfo* info = uniformInfo(program, name);
    if (!info) return false;
    if (isIntLikeUniformType(info->type)) {
        gl.glUniform1i(info->location, value);
        return true;
    }
    if (info->type == GL_FLOAT) {
        // The int is sent as the nearest float, and above 2^24 (16777216) not every int is exact:
        // 16777217 arrives as 16777216.
        gl.glUniform1f(info->location, static_cast<float>(value));
        return true;
    }
    return false;
}

bool setUniformVec2(GLuint program, std::string_view name, float x, float y) {
    const UniformInfo* info = uniformInfo(program, name);
    // The short circuit keeps writeUniformVector from running on a missing uniform. The 0 and 1
    // fill z and w when the declaration is wider than two.
    return info && writeUniformVector(*info, x, y, 0.0f, 1.0f);
}

bool setUniformVec3(GLuint program, std::string_view name, float x, float y, float z) {
    const UniformInfo* info = uniformInfo(program, name);
    return info && writeUniformVector(*info, x, y, z, 1.0f);
}

bool setUniformVec4(GLuint program, std::string_view name, float x, float y, float z, float w) {
    const UniformInfo* info = uniformInfo(program, name);
    return info && writeUniformVector(*info, x, y, z, w);
}

bool setSampler(GLuint program, std::string_view name, int32_t unit) {
    return setUniformInt(program, name, unit);
}

} // namespace velmora
