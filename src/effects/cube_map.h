// Cube-map channels of six pictures: the faces decoded, checked and uploaded as one cube map,
// and which channels of a pass read a cube map, so its shader-toy wrapping declares them.
//
// Does not: cache (every channel that names six pictures gets its own texture, which its holder
// frees), or log; a face that cannot be used is described in the result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "effects/channel_plan.h"
#include "gpu/gl_api.h"

namespace velmora {

// A face may be at most this many pixels on a side.
constexpr int32_t kMaxCubeFaceSide = 4096;

struct CubeMapLoad {
    GLuint texture = 0; // 0 when the faces could not be used; the caller owns it otherwise
    int32_t size = 0;
    std::string problem; // when texture is 0: which face, and why
};

// Decodes the six faces (+X, -X, +Y, -Y, +Z, -Z), which must be square pictures of one size;
// `vflip` puts each file's bottom row at t = 0, else its top row.
CubeMapLoad loadCubeMap(const std::array<std::string, kCubeFaceCount>& faces, bool vflip,
                        bool mipmaps);

// Bit c set: channel c of that pass reads a cube map (six pictures or "#cubeA").
uint32_t cubeChannelMask(const ChannelPlan& plan, int32_t pass);

} // namespace velmora
