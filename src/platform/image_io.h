// Decoding picture files (PNG, JPEG, BMP, TGA, GIF first frame, and the other formats of
// stb_image) into GL-ready pixels, and writing PNG files of rendered frames.
// Does not: touch GL, log, or cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_writer.h"

namespace velmora {

// Sides beyond this are refused before anything is allocated.
constexpr int32_t kMaxImageSide = 16384;
// As is a picture of more pixels than this (256 MiB of RGBA).
constexpr int64_t kMaxImagePixels = int64_t{8192} * 8192;

// width x height pixels of R, G, B, A bytes, alpha not premultiplied, rows tightly packed with
// the picture's BOTTOM row first (GL's lower-left origin). Empty pixels mean nothing decoded.
struct DecodedImage {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// Empty result when the file is missing, unreadable, not a picture, or too large.
DecodedImage decodeImageFile(const std::string& path);

// Writes 8-bit RGB pixels as a PNG file; rows top first unless `order` says the buffer holds
// them as GL reads them, bottom first. False when the file cannot be written or `pixels` holds
// fewer than width x height x 3 bytes.
bool writePngRgb(const std::string& path, int32_t width, int32_t height,
                 const std::vector<uint8_t>& pixels, RowOrder order = RowOrder::TopFirst);
// The same with RGBA pixels (width x height x 4 bytes).
bool writePngRgba(const std::string& path, int32_t width, int32_t height,
                  const std::vector<uint8_t>& pixels);

} // namespace velmora
