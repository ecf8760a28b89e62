// Reading rendered pixels back to the CPU (frame export and rendering tests).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Reads width x height pixels from the lower-left corner of the framebuffer bound for reading
// (the back buffer of the default framebuffer unless a framebuffer object is bound) into `out`
// as 8-bit RGB, top row first. `out` is resized; it keeps its capacity between calls.
void readFramebufferRgb(int32_t width, int32_t height, std::vector<uint8_t>& out);

// The same with the rows bottom first, as GL reads them (the order the frame writers take).
void readFramebufferRgbBottomFirst(int32_t width, int32_t height, std::vector<uint8_t>& out);

// The same as 8-bit RGBA, top row first.
void readFramebufferRgba(int32_t width, int32_t height, std::vector<uint8_t>& out);

} // namespace velmora
