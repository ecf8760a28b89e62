/*
 * Loads a colour font: a JSON description of a grid atlas plus the atlas picture. loadColorFont
 * resolves the JSON, reads the grid, finds, decodes and uploads the picture, then measures the
 * tallest run of ink across the cells to set lineAdvance. It then builds a UV rectangle for each
 * character of "chars", the i-th character taking the i-th cell in row-major order. The font is
 * built in a local ColorFont and moved into the caller's only on success; lookups go by byte value
 * through the hasGlyph and glyphs tables.
 */
#include "text/color_font.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "gpu/texture.h"
#include "platform/image_prefetch.h"
#include "resources/locator.h"
#include "text/text_params.h"

namespace velmora {

const char* const kDefaultColorFontPath = "assets/fonts/color/demo_neon_32.json";

namespace {

// Alpha above this counts as ink; faint anti-aliasing fringes do not.
constexpr uint8_t kInkAlpha = 8;

bool cellHasInkRow(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, int64_t x0,
                   int64_t imageRow, int32_t cellWidth) {
    // The buffer holds the picture's bottom row first.
    const int64_t bufferRow = height - 1 - imageRow;
    const int64_t rowStart = (bufferRow * width + x0) * 4;
    for (int32_t x = 0; x < cellWidth; ++x) {
        // Four bytes per pixel, alpha the fourth.
        if (pixels[static_cast<size_t>(rowStart + int64_t{x} * 4 + 3)] > kInkAlpha) return true;
    }
    return false;
}

} // namespace

std::string readColorFontDescription(const JsonValue& root, ColorFont& font) {
    font.cellWidth = jsonInt(jsonGet(root, "cellWidth"), 32);
    font.cellHeight = jsonInt(jsonGet(root, "cellHeight"), 32);
    font.columns = jsonInt(jsonGet(root, "columns"), 16);
    font.rows = jsonInt(jsonGet(root, "rows"), 4);
    // Read after cellHeight so the default baseline is the cell height actually used.
    font.baseline = jsonInt(jsonGet(root, "baseline"), font.cellHeight);
    // Defaults to half a cell: 16 for a 32-wide cell.
    font.spaceWidth =
        jsonFloat(jsonGet(root, "spaceWidth"), static_cast<float>(font.cellWidth) * 0.5f);
    font.chars = jsonString(jsonGet(root, "chars"), "");
    return jsonString(jsonGet(root, "texture"), "");
}

int32_t colorFontGlyphCount(const ColorFont& font) {
    // A grid without cells has no glyphs; this also keeps the cell arithmetic below free of
    // divisions by zero and of negative cell positions.
    if (font.columns < 1 || font.rows < 1 || font.cellWidth < 1 || font.cellHeight < 1) return 0;
    const int64_t cells = int64_t{font.columns} * font.rows;
    // Characters beyond the grid get no cell and cells beyond the characters stay unused: a 16 x 4
    // grid with 95 characters yields 64 glyphs.
    const int64_t count = std::min<int64_t>(cells, static_cast<int64_t>(font.chars.size()));
    return static_cast<int32_t>(count);
}

float measureInkHeight(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                       const ColorFont& font, int32_t count) {
    if (pixels.empty() || font.cellWidth < 1 || font.cellHeight < 1 || width < 1 || height < 1 ||
        count < 1 || font.columns < 1) {
        return 0.0f;
    }
    // A buffer smaller than width x height RGBA pixels is refused, so the row reads below stay
    // inside it.
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return 0.0f;
    int32_t top = font.cellHeight;
    int32_t bottom = -1;
    const int32_t limit = std::min<int32_t>(count, static_cast<int32_t>(font.chars.size()));
    for (int32_t i = 0; i < limit; ++i) {
        // Spaces do not count toward the height.
        if (font.chars[static_cast<size_t>(i)] == ' ') continue;
        const int64_t x0 = int64_t{i % font.columns} * font.cellWidth;
        const int64_t y0 = int64_t{i / font.columns} * font.cellHeight;
        // Cells that do not fit in the picture are skipped rather than read out of bounds.
        if (x0 + font.cellWidth > width || y0 + font.cellHeight > height) continue;
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t r = 0; r < font.cellHeight; ++r) {
            if (!cellHasInkRow(pixels, width, height, x0, y0 + r, font.cellWidth)) continue;
            if (first < 0) first = r;
            last = r;
        }
        if (first >= 0) {
            // top and bottom are rows within a cell, merged over all glyphs: ink in rows 4 to 20
            // of one cell and 8 to 27 of another gives 4 to 27, a height of 24.
            top = std::min(top, first);
            bottom = std::max(bottom, last);
        }
    }
    // No ink anywhere returns 0, which loadColorFont replaces with the cell height.
    return bottom >= top ? static_cast<float>(bottom - top + 1) : 0.0f;
}

void buildColorGlyphs(ColorFont& font, int32_t count) {
    if (count < 1 || font.columns < 1) return;
    const float w = static_cast<float>(std::max(font.textureWidth, 1));
    const float h = static_cast<float>(std::max(font.textureHeight, 1));
    const float cw = static_cast<float>(font.cellWidth);
    const float ch = static_cast<float>(font.cellHeight);
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(font.chars.size()); ++i) {
        const unsigned char c = static_cast<unsigned char>(font.chars[static_cast<size_t>(i)]);
        const float col = static_cast<float>(i % font.columns);
        const float row = static_cast<float>(i / font.columns);
        ColorGlyph g;
        g.uMin = (cw * col) / w;
        g.uMax = ((col + 1.0f) * cw) / w;
        // V runs upward from the picture's bottom, so rows are flipped: in a 512 x 128 atlas with
        // 32-pixel cells and 16 columns, index 17 gets u 0.0625 to 0.125 and v 0.5 to 0.75.
        g.vMin = 1.0f - ((row + 1.0f) * ch) / h;
        g.vMax = 1.0f - (ch * row) / h;
        g.advance = c == ' ' ? font.spaceWidth : cw;
        // A character listed twice ends with the later cell.
        setColorGlyph(font, c, g);
    }
}

void setColorGlyph(ColorFont& font, unsigned char c, const ColorGlyph& glyph) {
    font.glyphs[c] = glyph;
    font.hasGlyph[c] = true;
}

ColorGlyph findColorGlyph(const ColorFont& font, unsigned char c) {
    if (font.hasGlyph[c]) return font.glyphs[c];
    // A missing character falls back to '?', then to the glyph with the lowest byte value, then to
    // an empty ColorGlyph.
    if (font.hasGlyph['?']) return font.glyphs['?'];
    for (size_t i = 0; i < font.hasGlyph.size(); ++i) {
        if (font.hasGlyph[i]) return font.glyphs[i];
    }
    return ColorGlyph{};
}

bool hasColorGlyph(const ColorFont& font, unsigned char c) {
    return font.hasGlyph[c];
}

float colorGlyphAdvance(const ColorFont& font, unsigned char c) {
    // Unlike findColorGlyph there is no fallback: a missing character advances 0.
    return font.hasGlyph[c] ? font.glyphs[c].advance : 0.0f;
}

std::string resolveColorFontPath(const std::string& baseDir, const std::string& fontPath) {
    return findTextAssetFile(baseDir, fontPath.empty() ? kDefaultColorFontPath : fontPath);
}

std::string resolveColorFontAtlasPath(const std::string& baseDir, const std::string& jsonPath,
                                      const std::string& textureName) {
    const std::string name = toNativeSeparators(textureName);
    if (name.empty()) return std::string();
    // An absolute name is used only as it is.
    if (isAbsolutePath(name)) return fileExists(name) ? name : std::string();
    const std::string dir = parentDir(jsonPath);
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Tried in order: beside the JSON by file name alone, beside the JSON with the given relative
    // path, under the base directory, under its DemoSceneResources folder, then the name as given.
    const std::string candidates[] = {
        joinPath(dir, base),
        joinPath(dir, name),
        joinPath(baseDir, name),
        joinPath(joinPath(baseDir, "DemoSceneResources"), name),
        name,
    };
    for (const std::string& candidate : candidates) {
        const std::string native = toNativeSeparators(candidate);
        if (fileExists(native)) return native;
    }
    return std::string();
}

bool loadColorFont(const std::string& baseDir, const std::string& fontPath, ColorFont& font) {
    // A font that already has a texture is kept, whatever fontPath asks for.
    if (font.texture != 0) return true;
    const std::string jsonPath = resolveColorFontPath(baseDir, fontPath);
    if (jsonPath.empty()) {
        printf("[KTEXT] Color font json not found: %s\n", fontPath.c_str());
        return false;
    }
    const std::string text = readTextFile(jsonPath);
    if (text.empty()) return false;
    const JsonValue root = parseJson(text);
    if (root.type != JsonType::Object) return false;

    ColorFont loaded;
    const std::string textureName = readColorFontDescription(root, loaded);
    const std::string texturePath = resolveColorFontAtlasPath(baseDir, jsonPath, textureName);
    if (texturePath.empty()) {
        printf("[KTEXT] Color font texture not found: %s\n", textureName.c_str());
        return false;
    }
    DecodedImage image = decodePicture(texturePath);
    if (image.pixels.empty() || image.width < 1 || image.height < 1) {
        printf("[KTEXT] Failed to load texture: %s\n", texturePath.c_str());
        return false;
    }

    loaded.textureWidth = image.width;
    loaded.textureHeight = image.height;
    loaded.jsonPath = jsonPath;
    loaded.texturePath = texturePath;
    loaded.texture = createRgbaTexture(image.pixels.data(), image.width, image.height, GL_NEAREST);

    const int32_t count = colorFontGlyphCount(loaded);
    const float ink = measureInkHeight(image.pixels, image.width, image.height, loaded, count);
    loaded.lineAdvance =
        ink > 0.0f ? std::max(ink + 2.0f, 1.0f) : static_cast<float>(loaded.cellHeight);
    buildColorGlyphs(loaded, count);
    printf("[KTEXT] Loaded color font: %s (%d glyphs, %dx%d, cell=%dx%d, lineAdvance=%.1f)\n",
           texturePath.c_str(), count, loaded.textureWidth, loaded.textureHeight, loaded.cellWidth,
           loaded.cellHeight, loaded.lineAdvance);
    // Only here is the caller's font replaced; every earlier failure leaves it untouched.
    font = std::move(loaded);
    return true;
}

void releaseColorFont(ColorFont& font) {
    releaseTexture(font.texture);
}

} // namespace velmora
