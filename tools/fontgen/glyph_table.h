// A 5 x 7 bitmap font of printable ASCII (codes 32 to 126), drawn for this tool. Each glyph is
// seven rows, top to bottom; in a row, bit 4 is the leftmost column and bit 0 the rightmost.
#pragma once

#include <array>
#include <cstdint>

namespace fontgen {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;

using GlyphRows = std::array<uint8_t, kGlyphRows>;

// The rows of `code`; all zero outside the printable range.
GlyphRows glyphRows(int code);

} // namespace fontgen
