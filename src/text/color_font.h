// Colour atlas fonts: glyphs pre-drawn in colour on a grid of equal cells in one picture, with a
// small JSON description naming the picture, the grid and the character of every cell. The text
// effects (kinetic text, lower third, credit roll) each load their own copy when they are created.
//
// Loading finds the description and the atlas, uploads the atlas as an RGBA8 texture, builds the
// glyph table and measures a line advance from the ink of the atlas pixels. The pure steps (the
// description reading, the glyph table, the ink measure, the path searches) are separate functions
// so they can be used and tested without GL.
//
// Does not: share or cache fonts between effects, decode multi-byte characters, or draw text.
// Ownership: a ColorFont owns its texture; releaseColorFont frees it exactly once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "gpu/gl_api.h"

namespace velmora {

// One cell of the atlas in texture coordinates (v = 1 at the top of the picture, so vMax is the
// cell's top edge) and the pen advance in atlas pixels at scale 1.
struct ColorGlyph {
    float uMin = 0.0f;
    float vMin = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    float advance = 0.0f;
};

struct ColorFont {
    GLuint texture = 0;
    int32_t cellWidth = 32;
    int32_t cellHeight = 32;
    int32_t columns = 16;
    int32_t rows = 4;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    int32_t baseline = 32;
    float lineAdvance = 32.0f;
    float spaceWidth = 16.0f;
    std::string chars;
    std::string jsonPath;
    std::string texturePath;
    // The glyph table, indexed by byte: a lookup per character costs one index. Only the
    // entries whose hasGlyph flag is set belong to the font.
    std::array<ColorGlyph, 256> glyphs{};
    std::array<bool, 256> hasGlyph{};
};

// The description used when a text effect names none.
extern const char* const kDefaultColorFontPath;

// Reads the grid keys of a description into `font` (texture stays untouched; a key of the wrong
// kind keeps its default). Returns the "texture" value as written, "" when absent.
std::string readColorFontDescription(const JsonValue& root, ColorFont& font);

// How many cells carry a glyph: min(columns x rows, length of chars), and 0 for a grid without
// cells (any of columns, rows, cellWidth, cellHeight below 1).
int32_t colorFontGlyphCount(const ColorFont& font);

// Height in rows of the band that holds ink (alpha above 8) across the first `count` non-space
// cells of the atlas; 0 when nothing was measured. `pixels` are RGBA with the picture's bottom
// row first. Cells that do not lie wholly inside the picture are skipped.
float measureInkHeight(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                       const ColorFont& font, int32_t count);

// Fills the glyph table for the first `count` cells, with the texture size already recorded in
// the font. A character listed twice keeps its later cell.
void buildColorGlyphs(ColorFont& font, int32_t count);
// Enters one glyph into the table, replacing the byte's glyph when it had one.
void setColorGlyph(ColorFont& font, unsigned char c, const ColorGlyph& glyph);

// The character's own glyph, else '?', else the glyph of the lowest byte the font has, else an
// empty glyph.
ColorGlyph findColorGlyph(const ColorFont& font, unsigned char c);
// Exact membership, no fallback.
bool hasColorGlyph(const ColorFont& font, unsigned char c);
// The glyph's advance when the font has it, else 0.
float colorGlyphAdvance(const ColorFont& font, unsigned char c);

// The description file for a configured path: baseDir/path, then the DemoSceneResources root,
// then the path as given; an absolute path that exists is taken as is. "" when none exists.
std::string resolveColorFontPath(const std::string& baseDir, const std::string& fontPath);
// The atlas picture named by "texture": beside the description by base name, beside it by the
// full name, under baseDir, under the DemoSceneResources root, then as given. "" when none exists.
std::string resolveColorFontAtlasPath(const std::string& baseDir, const std::string& jsonPath,
                                      const std::string& textureName);

// Loads the description and its atlas into `font` and creates the texture. True when the texture
// exists afterwards (at once when it already did). Logs its own "[KTEXT]" lines; on failure
// nothing is created.
bool loadColorFont(const std::string& baseDir, const std::string& fontPath, ColorFont& font);

// Deletes the texture when there is one and zeroes the name; safe to call twice.
void releaseColorFont(ColorFont& font);

} // namespace velmora
