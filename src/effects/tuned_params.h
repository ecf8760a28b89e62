// The tuned look of the effects whose shaders expose their constants as uniforms
// ("ceruleandreams", "cables", "bluemass"): fixed values sent every frame to the main pass before
// the params uniforms, so a show may omit them all or override any one from its params.
//
// Does not: touch the BufferA pass, or any other effect type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gpu/gl_api.h"

namespace velmora {

enum class TunedKind : int32_t { Float, Int, Vec3, Vec4 };

struct TunedUniform {
    const char* name = "";
    TunedKind kind = TunedKind::Float;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // Int uses value[0], a whole number
};

// A static table; empty (count 0) for a type without tuned values.
struct TunedTable {
    const TunedUniform* items = nullptr;
    size_t count = 0;
};

// The table of an effect type, compared byte for byte (instances keep their type lowercased).
TunedTable tunedUniformsFor(std::string_view type);

// Sends the type's table in order through the typed setters; `program` must be in use.
// Uniforms the program does not declare are skipped.
void applyTunedUniforms(GLuint program, std::string_view type);

} // namespace velmora
