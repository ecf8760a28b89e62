// The player's own font: five columns by seven rows for the printable ASCII characters, compiled
// into the player, so the time bar and the error messages need no file of the show. The glyphs
// are those of the default show's bitmap font.
//
// Does not: draw (text/screen_overlay.h does), or know any character beyond ASCII: every other
// byte is drawn as '?'.
#pragma once

#include <cstdint>

namespace velmora {

constexpr int32_t kBuiltinGlyphColumns = 5;
constexpr int32_t kBuiltinGlyphRows = 7;
// A character advances by one column more than its glyph, a line by two rows more.
constexpr int32_t kBuiltinCellWidth = kBuiltinGlyphColumns + 1;
constexpr int32_t kBuiltinLineHeight = kBuiltinGlyphRows + 2;
// Glyphs of the codes 32 to 126, in order.
constexpr int32_t kBuiltinFirstCode = 32;
constexpr int32_t kBuiltinGlyphCount = 95;

// The glyph index of a byte: its code less 32 for printable ASCII, '?' for anything else.
int32_t builtinGlyphIndex(unsigned char c);

// Row `row` (0 the top) of glyph `glyph`: bit 4 is the leftmost column. 0 outside the table.
uint8_t builtinGlyphRow(int32_t glyph, int32_t row);

} // namespace velmora
