// The source texts of an effect's main pass, read from the files the catalogue chose (shader pack
// first, then disk). A missing vertex file falls back to the built-in full-screen vertex stage
// with a warning; a missing fragment file is fatal for the effect. The "image" effect always uses
// the built-in image pair.
//
// Does not: compile anything, or read the BufferA source (the effect instance does).
#pragma once

#include <string>

#include "config/effect_spec.h"

namespace velmora {

struct ShaderSources {
    std::string vertex;
    std::string fragment;
};

// Fills `out` and returns true, or prints "    [ERROR] Frag not found: <path>\n" and returns
// false. Prints "    [WARN] Vert not found: <path> (using default)\n" when the vertex text is
// missing.
bool loadShaderSources(const EffectSpec& spec, ShaderSources& out);

// The type lowercased byte by byte, as instances keep it.
std::string lowercaseType(const std::string& type);

} // namespace velmora
