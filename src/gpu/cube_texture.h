// Cube-map textures: six square faces in GL's order (+X, -X, +Y, -Y, +Z, -Z), either uploaded
// once from pictures or rendered into, face by face, through a framebuffer.
//
// Does not: decode pictures (effects/cube_map.h does) or choose sampling (the caller's sampler
// object does; GL_TEXTURE_CUBE_MAP_SEAMLESS is switched on with the first cube map made).
// Ownership: whoever holds a returned name or CubeTarget owns it and frees it with
// releaseTexture / releaseCubeTarget.
#pragma once

#include <array>
#include <cstdint>

#include "gpu/gl_api.h"
#include "gpu/texture.h"

namespace velmora {

// A new RGBA8 cube map of six faces of size x size pixels each, rows in GL order (the first row
// at t = 0); with `mipmaps`, its mipmap levels are made too. Nothing stays bound. 0 when GL gave
// no name.
GLuint createCubeTexture(const std::array<const uint8_t*, 6>& faces, int32_t size, bool mipmaps);

// A cube map that a pass draws into: its texture in `format` and one framebuffer.
struct CubeTarget {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int32_t size = 0;
};

// A new target with faces of size x size, cleared to zero; framebuffer 0 is bound afterwards.
CubeTarget createCubeTarget(int32_t size, TargetFormat format);

// Binds the target's framebuffer with `face` (0..5) as its colour attachment.
void bindCubeFace(const CubeTarget& target, int32_t face);

// Remakes the mipmap levels of a cube map texture after its faces were drawn.
void generateCubeMipmaps(GLuint texture);

// Deletes what exists and zeroes the record; safe on an empty one.
void releaseCubeTarget(CubeTarget& target);

} // namespace velmora
