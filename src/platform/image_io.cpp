/*
 * Decodes picture files with stb_image into RGBA pixels stored bottom row first, and writes PNG
 * files through the png writer. decodeImageFile opens the name resolvePathCase returns and refuses
 * anything that is not a regular file. It reads only the header to refuse oversized pictures
 * before any pixels are allocated, then decodes with four channels forced and hands stb's buffer
 * to takeFlipped, which copies and frees it. writePng checks the buffer length before calling
 * writePngFile and releases the writer whether or not writing succeeded.
 */
#include "platform/image_io.h"

#include <cstdlib>
#include <cstring>

#include "platform/fs.h"

// stb refuses larger sides on its own too, before it allocates.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// Paths are UTF-8 on every system; on Windows stb then opens them through the wide-character call.
#define STBI_WINDOWS_UTF8
#include <stb_image.h>

namespace velmora {

namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxImageSide, "decoder and caller limits must agree");

bool acceptableSize(int width, int height) {
    // The pixel limit is tighter than the side limit: 16384 x 4096 passes at exactly 8192 x 8192
    // pixels, while 16384 x 4097 does not.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           int64_t{width} * height <= kMaxImagePixels;
}

// Copies stb's top-first rows into a bottom-first buffer and frees stb's copy.
DecodedImage takeFlipped(stbi_uc* decoded, int width, int height) {
    DecodedImage image;
    if (decoded == nullptr) return image;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    image.pixels.resize(rowBytes * static_cast<size_t>(height));
    // Output row r is stb's row height - 1 - r: with 3 rows, output row 0 takes row 2 and output
    // row 2 takes row 0.
    for (int row = 0; row < height; ++row) {
        memcpy(image.pixels.data() + static_cast<size_t>(row) * rowBytes,
               decoded + static_cast<size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
    stbi_image_free(decoded);
    image.width = width;
    image.height = height;
    return image;
}

bool writePng(const std::string& path, int32_t width, int32_t height, int channels,
              const std::vector<uint8_t>& pixels, RowOrder order) {
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    // 640 x 480 RGB needs at least 921600 bytes; extra bytes are allowed.
    if (pixels.size() < rowBytes * static_cast<size_t>(height)) return false;
    PngWriter writer;
    const bool written = writePngFile(writer, path, width, height, channels, pixels.data(), order);
    releasePngWriter(writer);
    return written;
}

} // namespace

DecodedImage decodeImageFile(const std::string& path) {
    const std::string onDisk = resolvePathCase(path);
    // Only regular files: reading a pipe or a device could block forever.
    if (pathKind(onDisk) != PathKind::File) return DecodedImage{};
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info(onDisk.c_str(), &width, &height, &channels)) return DecodedImage{};
    if (!acceptableSize(width, height)) return DecodedImage{};
    stbi_uc* decoded = stbi_load(onDisk.c_str(), &width, &height, &channels, 4);
    // The size is checked again on the decoded result, since the header check and the decode are
    // separate reads of the file.
    if (decoded != nullptr && !acceptableSize(width, height)) {
        stbi_image_free(decoded);
        return DecodedImage{};
    }
    return takeFlipped(decoded, width, height);
}

bool writePngRgb(const std::string& path, int32_t width, int32_t height,
                 const std::vector<uint8_t>& pixels, RowOrder order) {
    return writePng(path, width, height, 3, pixels, order);
}

bool writePngRgba(const std::string& path, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels) {
    return writePng(path, width, height, 4, pixels, RowOrder::TopFirst);
}

} // namespace velmora
