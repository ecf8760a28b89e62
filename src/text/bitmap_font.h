// The monochrome seven-row bitmap font of the "bitmaptext" effect, read once at start-up from
// assets/fonts/bitmapfont.json and kept on the GPU as a one-dimensional integer texture: texel
// code x 7 + k holds row k of the glyph with that code, 0 where no glyph is defined. The shader
// does all text shaping; the font only supplies the rows.
//
// Does not: decide how the bits of a row map to pixels (the shader does), or reload a font.
// Ownership: the font texture is process-wide; releaseBitmapFont frees it at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gpu/gl_api.h"

namespace velmora {

constexpr int32_t kBitmapFontRows = 7;
// Codes beyond the last Unicode code point are refused: they would ask for gigabytes of texels.
constexpr int32_t kBitmapFontMaxCode = 0x10FFFF;

// The texel array built from a font file, before it goes to the GPU.
struct BitmapFontTexels {
    std::vector<int32_t> texels; // (maxCode + 1) x 7, empty when no glyph was accepted
    int32_t glyphCount = 0;      // accepted elements, a code given twice counted twice
    int32_t maxCode = 0;
};

// Parses the text of bitmapfont.json. Elements without a usable "code" (missing, not a number,
// negative, or beyond kBitmapFontMaxCode) or with fewer than seven "rows" are skipped; a code
// given twice keeps the later rows.
BitmapFontTexels parseBitmapFont(const std::string& text);

// The first assets/fonts/bitmapfont.json under the resource roots; "" when there is none.
std::string findBitmapFontFile(const std::string& baseDir);

// Loads the font once (nothing when the texture already exists). Logs "[FONT] ..." lines.
void loadBitmapFont(const std::string& baseDir);

// The font texture, 0 while no font is loaded.
GLuint bitmapFontTexture();

// Deletes the font texture; safe to call when none exists.
void releaseBitmapFont();

} // namespace velmora
