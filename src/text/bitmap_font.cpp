/*
 * Builds the font texture of the "bitmaptext" effect. loadBitmapFont finds bitmapfont.json, turns
 * it with parseBitmapFont into one int32 per glyph row, and uploads that array once. fontTexture,
 * shared with the accessor and the release, is what stops a second load.
 */
#include "text/bitmap_font.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "config/json.h"
#include "gpu/texture.h"
#include "resources/locator.h"

namespace velmora {

namespace {

struct BitmapGlyph {
    int32_t code = 0;
    std::array<int32_t, kBitmapFontRows> rows{};
};

// The process-wide font texture: loaded once at start-up, used by every "bitmaptext" effect.
GLuint fontTexture = 0;

// The element's code truncated toward zero, or -1 when it is unusable.
int32_t acceptedCode(const JsonValue& element) {
    const JsonValue& code = jsonGet(element, "code");
    if (code.type != JsonType::Number || !std::isfinite(code.number)) return -1;
    const double truncated = std::trunc(code.number);
    // Truncation comes first, so 65.9 is code 65 while 0x110000 is refused.
    if (truncated < 0.0 || truncated > kBitmapFontMaxCode) return -1;
    return static_cast<int32_t>(truncated);
}

} // namespace

BitmapFontTexels parseBitmapFont(const std::string& text) {
    BitmapFontTexels result;
    if (text.empty()) return result;
    const JsonValue root = parseJson(text);
    if (root.type != JsonType::Array) return result;

    std::vector<BitmapGlyph> glyphs;
    for (const JsonValue& element : root.array) {
        const int32_t code = acceptedCode(element);
        if (code < 0) continue;
        const JsonValue& rows = jsonGet(element, "rows");
        if (rows.type != JsonType::Array || rows.array.size() < kBitmapFontRows) continue;
        BitmapGlyph glyph;
        glyph.code = code;
        // Only the first seven rows are read; further rows are ignored and a non-numeric row
        // becomes 0.
        for (int32_t k = 0; k < kBitmapFontRows; ++k) glyph.rows[k] = jsonInt(rows.array[k], 0);
        glyphs.push_back(glyph);
        // maxCode starts at 0, so the array always covers code 0 and holds at least seven texels.
        if (code > result.maxCode) result.maxCode = code;
    }
    if (glyphs.empty()) return result;

    result.glyphCount = static_cast<int32_t>(glyphs.size());
    // Sized for the highest code: glyphs 65 and 90 give maxCode 90 and 91 x 7 = 637 texels, code
    // 65 filling texels 455 to 461.
    result.texels.assign(static_cast<size_t>(result.maxCode + 1) * kBitmapFontRows, 0);
    for (const BitmapGlyph& glyph : glyphs) {
        const size_t first = static_cast<size_t>(glyph.code) * kBitmapFontRows;
        for (int32_t k = 0; k < kBitmapFontRows; ++k) result.texels[first + k] = glyph.rows[k];
    }
    return result;
}

std::string findBitmapFontFile(const std::string& baseDir) {
    const std::string roots[] = {joinPath(baseDir, "DemoSceneResources"), baseDir};
    for (const std::string& root : roots) {
        const std::string candidate =
            joinPath(joinPath(joinPath(root, "assets"), "fonts"), "bitmapfont.json");
        // DemoSceneResources is searched before the base directory.
        if (fileExists(candidate)) return candidate;
    }
    return std::string();
}

void loadBitmapFont(const std::string& baseDir) {
    if (fontTexture != 0) return;
    const std::string path = findBitmapFontFile(baseDir);
    if (path.empty()) {
        printf("[FONT] bitmapfont.json not found\n");
        return;
    }
    const BitmapFontTexels font = parseBitmapFont(readTextFile(path));
    // With no accepted glyph no texture is made, so fontTexture stays 0 and a later call tries
    // again.
    if (font.glyphCount == 0) return;

    // One texel per glyph row, so the width is the whole array length.
    const GLsizei width = static_cast<GLsizei>(font.texels.size());
    fontTexture = createIntegerTexture1D(font.texels.data(), width);
    printf("[FONT] Loaded %d glyphs (maxCode=%d)\n", font.glyphCount, font.maxCode);
}

GLuint bitmapFontTexture() {
    return fontTexture;
}

void releaseBitmapFont() {
    releaseTexture(fontTexture);
}

} // namespace velmora
