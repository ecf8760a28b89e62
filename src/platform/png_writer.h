// Writing 8-bit RGB or RGBA pixels as PNG files, frame after frame, with buffers that are kept:
// once a writer has written a frame of a size, the next frames of that size allocate nothing.
// Each row is stored with the "sub" filter and compressed by zlib at its fastest level, which
// writes an exported frame several times faster than the best-filter search and stays small.
//
// Usage: a PngWriter per thread that writes; writePngFile for each picture; releasePngWriter at
// the end. Rows may come top first or, as GL reads them, bottom first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace velmora {

enum class RowOrder { TopFirst, BottomFirst };

struct PngWriter {
    z_stream stream{};
    bool ready = false;                 // the stream is initialised
    std::vector<unsigned char> rows;    // filtered rows, each after its filter byte
    std::vector<unsigned char> encoded; // the whole file
};

// Writes width x height pixels of `channels` (3 or 4) bytes from `pixels` to `path`. False when
// the size is not positive, zlib fails or the file cannot be written completely (a partial file
// is removed).
bool writePngFile(PngWriter& writer, const std::string& path, int32_t width, int32_t height,
                  int channels, const unsigned char* pixels, RowOrder order);

// Frees zlib's state and the buffers; safe to call twice.
void releasePngWriter(PngWriter& writer);

} // namespace velmora
