/*
 * Caches, per GL program, the location, type and array size of each active uniform. The cache is
 * read from GL on the program's first lookup and kept until forgetProgramUniforms drops it. Names
 * are looked up in a std::map, so a returned pointer stays valid until that program's entry is
 * erased.
 */
#include "gpu/uniform_cache.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// std::less<> lets a string_view look a name up without building a std::string.
using ProgramUniforms = std::map<std::string, UniformInfo, std::less<>>;

std::unordered_map<GLuint, ProgramUniforms>& uniformCache() {
    static std::unordered_map<GLuint, ProgramUniforms> cache;
    return cache;
}

ProgramUniforms readActiveUniforms(GLuint program) {
    ProgramUniforms uniforms;
    GLint count = 0;
    GLint maxLength = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    // The empty map returned here is still cached, so GL is not asked again about that program.
    if (count < 1 || maxLength < 1) return uniforms;

    std::vector<char> nameBuffer(static_cast<size_t>(maxLength) + 1);
    for (GLint index = 0; index < count; ++index) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, static_cast<GLuint>(index), maxLength, &length, &size, &type,
                              nameBuffer.data());
        std::string name(nameBuffer.data(), static_cast<size_t>(length > 0 ? length : 0));
        // Arrays are reported as "name[0]"; callers look them up by the bare name.
        size_t bracket = name.find("[0]");
        if (bracket != std::string::npos) name.resize(bracket);
        // A uniform with no location is left out, so a lookup of it returns null.
        GLint location = gl.glGetUniformLocation(program, name.c_str());
        if (location >= 0) uniforms.emplace(std::move(name), UniformInfo{location, type, size});
    }
    return uniforms;
}

} // namespace

const UniformInfo* uniformInfo(GLuint program, std::string_view name) {
    // Program 0 is answered with null and never gets a cache entry.
    if (program == 0) return nullptr;
    auto& cache = uniformCache();
    auto entry = cache.find(program);
    if (entry == cache.end()) entry = cache.emplace(program, readActiveUniforms(program)).first;
    auto found = entry->second.find(name);
    return found == entry->second.end() ? nullptr : &found->second;
}

void forgetProgramUniforms(GLuint program) {
    if (program == 0) return;
    uniformCache().erase(program);
}

} // namespace velmora
