/*
 * Decodes six picture files into one cube-map texture, checking each face as it goes, and reports
 * which channels of a pass read a cube map. loadCubeMap stops at the first unusable face, leaving
 * the texture 0 and the reason in problem; the GPU upload happens only after all six faces have
 * passed.
 */
#include "effects/cube_map.h"

#include <algorithm>
#include <vector>

#include "gpu/cube_texture.h"
#include "platform/image_io.h"

namespace velmora {

CubeMapLoad loadCubeMap(const std::array<std::string, kCubeFaceCount>& faces, bool vflip,
                        bool mipmaps) {
    CubeMapLoad out;
    std::array<std::vector<uint8_t>, kCubeFaceCount> pixels;
    for (int32_t face = 0; face < kCubeFaceCount; ++face) {
        const std::string& path = faces[static_cast<size_t>(face)];
        DecodedImage image = decodeImageFile(path);
        // Faces are numbered from 1 in messages, so face index 0 is reported as "cube map face 1".
        const std::string which = "cube map face " + std::to_string(face + 1) + " " + path;
        if (image.pixels.empty()) {
            out.problem = which + " cannot be read as a picture";
            return out;
        }
        if (image.width != image.height || image.width > kMaxCubeFaceSide) {
            out.problem = which + " is " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) + ", not square up to " +
                          std::to_string(kMaxCubeFaceSide);
            return out;
        }
        // out.size still holds the first face's width here, since it is set after each face
        // passes.
        if (face > 0 && image.width != out.size) {
            out.problem = which + " is " + std::to_string(image.width) +
                          " pixels wide, the first " + std::to_string(out.size);
            return out;
        }
        out.size = image.width;
        // Decoded with the bottom row first; the top row goes first unless flipped.
        if (!vflip) {
            // Rows are width x 4 bytes; swapping from both ends inward reverses them, e.g. height
            // 4 swaps rows 0 and 3, then 1 and 2, and an odd height leaves its middle row in
            // place.
            const size_t row = static_cast<size_t>(image.width) * 4;
            for (size_t top = 0, bottom = static_cast<size_t>(image.height) - 1; top < bottom;
                 ++top, --bottom) {
                std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                                 image.pixels.begin() +
                                     static_cast<std::ptrdiff_t>((top + 1) * row),
                                 image.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row));
            }
        }
        pixels[static_cast<size_t>(face)] = std::move(image.pixels);
    }
    std::array<const uint8_t*, kCubeFaceCount> data{};
    for (size_t face = 0; face < data.size(); ++face) data[face] = pixels[face].data();
    // The pixel vectors must outlive this call, which reads the six pointers.
    out.texture = createCubeTexture(data, out.size, mipmaps);
    if (out.texture == 0) out.problem = "no cube map texture could be made";
    return out;
}

// pass indexes plan.passes unchecked and must be in range. Example: cube sources on channels 1 and
// 3 give mask 0b1010 = 10.
uint32_t cubeChannelMask(const ChannelPlan& plan, int32_t pass) {
    uint32_t mask = 0;
    for (size_t c = 0; c < 4; ++c) {
        const ChannelSource source = plan.passes[static_cast<size_t>(pass)][c].source;
        if (source == ChannelSource::CubeMap || source == ChannelSource::CubeBuffer)
            mask |= 1u << c;
    }
    return mask;
}

} // namespace velmora
