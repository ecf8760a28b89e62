// The source texts of an effect's main pass, read from the files the catalogue chose (shader pack
// first, then disk). A missing vertex file falls back to the built-in full-screen vertex stage
// with a warning; a missing fragment file is fatal for the effect. The "image" effect always uses
// the built-in image pair.
//
// Does not: compile anything, or read the BufferA source (the effect instance does).
#pragma once

#include <cstddef>
#include <string>

#include "config/effect_spec.h"

namespace velmora {

struct ShaderSources {
    std::string vertex;
    std::string fragment;
};

// A shader source larger than this is refused: compiling and running it would cost minutes a
// frame on a software rasteriser, and no effect of a show needs that much text.
constexpr size_t kMaxShaderSourceBytes = 1024 * 1024;

// True when the text is within the limit; otherwise prints
// "    [ERROR] Shader source too large: <path> (<size> bytes, limit 1048576)\n".
bool shaderSourceFits(const std::string& path, const std::string& text);

// Fills `out` and returns true, or prints "    [ERROR] Frag not found: <path>\n" and returns
// false. Prints "    [WARN] Vert not found: <path> (using default)\n" when the vertex text is
// missing. Either text beyond kMaxShaderSourceBytes refuses the effect (shaderSourceFits).
bool loadShaderSources(const EffectSpec& spec, ShaderSources& out);

// Where the effect's shared code lives: common.glsl beside its fragment shader, loose or packed;
// empty for an effect without a fragment shader.
std::string commonSourcePath(const EffectSpec& spec);
// The cube-map pass, CubeA.frag, beside the main fragment shader; empty without one.
std::string cubePassSourcePath(const EffectSpec& spec);

// A shader file of the effect as the error lines name it: relative to the show's folder when it
// lies inside it, else as found.
std::string shownShaderPath(const std::string& baseDir, const std::string& path);

// The type lowercased byte by byte, as instances keep it.
std::string lowercaseType(const std::string& type);

} // namespace velmora
