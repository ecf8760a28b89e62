/*
 * Copies a rectangle from the framebuffer bound for reading into a byte vector with tightly packed
 * rows, then, when asked, reverses the rows so the top one comes first; the public functions
 * differ only in format and row order.
 */
#include "gpu/readback.h"

#include <algorithm>

#include "gpu/gl_api.h"

namespace velmora {

namespace {

// GL returns rows bottom first; pictures want the top row first unless the reader takes GL's order.
void readRows(int32_t width, int32_t height, GLenum format, size_t channels, bool topFirst,
              std::vector<uint8_t>& out) {
    // A zero or negative size leaves `out` empty and makes no GL call.
    if (width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    out.resize(rowBytes * static_cast<size_t>(height));
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // With alignment 1 a 5-pixel RGB row is 15 bytes, not padded to 16, so rows match `rowBytes`;
    // the caller's setting is restored after.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (!topFirst) return;
    // Height 4 swaps rows 0 and 3, then 1 and 2; with an odd height the middle row stays.
    for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = out.data() + top * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, out.data() + bottom * rowBytes);
    }
}

} // namespace

void readFramebufferRgb(int32_t width, int32_t height, std::vector<uint8_t>& out) {
    readRows(width, height, GL_RGB, 3, true, out);
}

void readFramebufferRgbBottomFirst(int32_t width, int32_t height, std::vector<uint8_t>& out) {
    readRows(width, height, GL_RGB, 3, false, out);
}

void readFramebufferRgba(int32_t width, int32_t height, std::vector<uint8_t>& out) {
    readRows(width, height, GL_RGBA, 4, true, out);
}

} // namespace velmora
