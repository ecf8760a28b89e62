// Writes the demo show's fonts from the built-in 5 x 7 glyph table:
//   <fonts>/bitmapfont.json            the seven-row bitmap font of printable ASCII
//   <fonts>/color/demo_neon_32.json    a colour atlas font with its PNG, neon tubes with a glow
//   <fonts>/color/demo_amber_32.json   the same grid in warm amber with scanlines
// Usage: velmora-fontgen <fonts folder>   (the folder and its "color" subfolder must exist)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "glyph_table.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Atlas geometry

constexpr int kCell = 32;
// With 32 px cells the atlas is 16 × 32 = 512 px wide and 6 × 32 = 192 px high.
constexpr int kColumns = 16;
constexpr int kRows = 6; // 96 cells for the 95 printable characters
constexpr int kAtlasWidth = kCell * kColumns;
constexpr int kAtlasHeight = kCell * kRows;
// The glyph box inside a cell: 4 px per glyph column, 24 px for the seven rows.
constexpr float kBoxLeft = 6.0f;
constexpr float kBoxTop = 3.0f;
constexpr float kBoxWidth = 20.0f;
constexpr float kBoxHeight = 24.0f;
// The baseline sits at the bottom of the glyph box: kBoxTop 3 + kBoxHeight 24 = 27.
constexpr int kBaseline = 27;
// 4 × 4 = 16 samples per pixel, so coverage comes in steps of 1/16.
constexpr int kSupersample = 4;

struct Color {
    float r, g, b;
};

// Linear blend: t = 0 gives a and t = 1 gives b. t is not clamped here, so callers keep it in
// 0..1.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

struct Style {
    const char* name;
    Color coreTop;
    Color coreBottom;
    Color glowTop;
    Color glowBottom;
    float glowStrength;
    float glowSigma;
    bool scanlines;
    float whiteHot; // how far the inside of a stroke is pushed towards white
};

const Style kNeon = {"demo_neon_32",
                     {0.55f, 1.0f, 1.0f},
                     {1.0f, 0.35f, 0.95f},
                     {0.1f, 0.85f, 1.0f},
                     {0.85f, 0.2f, 1.0f},
                     0.9f,
                     1.3f,
                     false,
                     0.55f};
// Amber has whiteHot 0, so its stroke interiors keep the core gradient. Its scanlines darken every
// third row instead.
const Style kAmber = {"demo_amber_32",
                      {1.0f, 0.86f, 0.45f},
                      {1.0f, 0.46f, 0.05f},
                      {1.0f, 0.6f, 0.15f},
                      {1.0f, 0.4f, 0.05f},
                      0.55f,
                      1.0f,
                      true,
                      0.0f};

// ---------------------------------------------------------------------------------------------
// Drawing

bool glyphInk(const fontgen::GlyphRows& rows, float x, float y) {
    if (x < kBoxLeft || y < kBoxTop) return false;
    // Maps a point in the box to a glyph column. At 4 px per column, x = 14.125 gives (8.125 / 20)
    // × 5 = 2.03, which is column 2.
    const int gx = static_cast<int>((x - kBoxLeft) / kBoxWidth * fontgen::kGlyphColumns);
    const int gy = static_cast<int>((y - kBoxTop) / kBoxHeight * fontgen::kGlyphRows);
    if (gx >= fontgen::kGlyphColumns || gy >= fontgen::kGlyphRows) return false;
    // The leftmost glyph column is the highest of the kGlyphColumns bits in a row.
    return (rows[gy] >> (fontgen::kGlyphColumns - 1 - gx)) & 1;
}

// Fraction of the cell pixel (x, y) covered by the glyph.
float coverage(const fontgen::GlyphRows& rows, int x, int y) {
    int hits = 0;
    for (int sy = 0; sy < kSupersample; ++sy) {
        for (int sx = 0; sx < kSupersample; ++sx) {
            // Samples sit at the centres of a 4 × 4 sub-grid, at offsets 0.125, 0.375, 0.625 and
            // 0.875.
            const float px = x + (sx + 0.5f) / kSupersample;
            const float py = y + (sy + 0.5f) / kSupersample;
            if (glyphInk(rows, px, py)) ++hits;
        }
    }
    return static_cast<float>(hits) / (kSupersample * kSupersample);
}

void drawCell(const Style& style, int code, int cellX, int cellY, std::vector<uint8_t>& atlas) {
    const fontgen::GlyphRows rows = fontgen::glyphRows(code);
    // Coverage is computed once per cell, so the neighbour scan below does not supersample again
    // for every pixel pair.
    float cover[kCell][kCell];
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) cover[y][x] = coverage(rows, x, y);
    }
    for (int y = 0; y < kCell; ++y) {
        // t runs down the box and drives both gradients. Row 3 gives (3.5 - 3) / 24 ≈ 0.02, and
        // rows above or below the box clamp to 0 or 1.
        const float t = std::clamp((y + 0.5f - kBoxTop) / kBoxHeight, 0.0f, 1.0f);
        for (int x = 0; x < kCell; ++x) {
            // Distance to the nearest mostly-inked pixel feeds the glow.
            float nearest = 1e9f;
            int inkedNeighbours = 0;
            for (int yy = 0; yy < kCell; ++yy) {
                for (int xx = 0; xx < kCell; ++xx) {
                    // Only pixels at least half inked count as ink, both for the glow distance and
                    // for the neighbour count.
                    if (cover[yy][xx] < 0.5f) continue;
                    const float dx = static_cast<float>(xx - x);
                    const float dy = static_cast<float>(yy - y);
                    nearest = std::min(nearest, std::sqrt(dx * dx + dy * dy));
                    // The 3 × 3 block includes the pixel itself, so 9 means it and all eight
                    // neighbours are inked. A pixel on the cell edge has at most 6 and never
                    // reaches 9.
                    if (std::abs(xx - x) <= 1 && std::abs(yy - y) <= 1) ++inkedNeighbours;
                }
            }
            const float c = cover[y][x];
            float glow = 0.0f;
            // Inked pixels (distance 0) and cells without ink (nearest still 1e9, as for a space)
            // get no glow. Neon at distance 1: d = 0.5 / 1.3 ≈ 0.385, and 0.9 × e^-0.148 ≈ 0.78.
            if (nearest < 1e8f && nearest > 0.0f) {
                const float d = (nearest - 0.5f) / style.glowSigma;
                glow = style.glowStrength * std::exp(-d * d);
            }
            Color core = mix(style.coreTop, style.coreBottom, t);
            // Pixels deep inside a stroke burn hotter, like the middle of a tube.
            if (inkedNeighbours == 9) core = mix(core, Color{1.0f, 1.0f, 1.0f}, style.whiteHot);
            // Darkens rows 5, 8, 11 and so on. Rows 0 to 2 give a negative or zero remainder and
            // are never darkened.
            if (style.scanlines && ((y - static_cast<int>(kBoxTop)) % 3) == 2) {
                core = mix(core, Color{0.0f, 0.0f, 0.0f}, 0.28f);
            }
            const Color halo = mix(style.glowTop, style.glowBottom, t);
            // The colour runs from the halo at no coverage to the core at full coverage.
            const Color color = mix(halo, core, c);
            // Glow fills only the uncovered part. For example, c = 0.25 with glow 0.78 gives 0.25
            // + 0.78 × 0.75 ≈ 0.835.
            const float alpha = std::clamp(c + glow * (1.0f - c), 0.0f, 1.0f);
            uint8_t* p = &atlas[(static_cast<size_t>(cellY + y) * kAtlasWidth + cellX + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255.0f));
            // Alpha below 0.004 becomes 0, so faint glow tails that would round to 1/255 are left
            // fully transparent.
            p[3] = alpha > 0.004f ? static_cast<uint8_t>(std::lround(alpha * 255.0f)) : 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Output files

std::string jsonEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Only the quote and the backslash are escaped. The printable range holds no control
        // characters that would need more.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string printableChars() {
    std::string chars;
    for (int code = fontgen::kFirstCode; code <= fontgen::kLastCode; ++code) {
        chars += static_cast<char>(code);
    }
    return chars;
}

bool writeText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, and the result is true only when both the write and
    // the close succeed.
    return fclose(f) == 0 && ok;
}

bool writeBitmapFont(const std::string& dir) {
    std::string json = "[\n";
    for (int code = fontgen::kFirstCode; code <= fontgen::kLastCode; ++code) {
        const fontgen::GlyphRows rows = fontgen::glyphRows(code);
        json += "  {\"code\": " + std::to_string(code) + ", \"rows\": [";
        for (int k = 0; k < fontgen::kGlyphRows; ++k) {
            json += std::to_string(rows[k]);
            if (k + 1 < fontgen::kGlyphRows) json += ", ";
        }
        // The last entry has no trailing comma, so the array stays valid JSON.
        json += code < fontgen::kLastCode ? "]},\n" : "]}\n";
    }
    json += "]\n";
    return writeText(dir + "/bitmapfont.json", json);
}

bool writeColorFont(const std::string& dir, const Style& style) {
    // The atlas starts zeroed, so the 96th cell, which gets no character, stays transparent.
    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlasWidth) * kAtlasHeight * 4, 0);
    const std::string chars = printableChars();
    for (size_t i = 0; i < chars.size(); ++i) {
        // Characters fill the cells row by row. Index 17 lands at cellX 32, cellY 32.
        const int cellX = static_cast<int>(i % kColumns) * kCell;
        const int cellY = static_cast<int>(i / kColumns) * kCell;
        // The cast through unsigned char keeps the code positive before drawCell looks up the
        // glyph.
        drawCell(style, static_cast<unsigned char>(chars[i]), cellX, cellY, atlas);
    }
    const std::string png = std::string(style.name) + ".png";
    if (!stbi_write_png((dir + "/color/" + png).c_str(), kAtlasWidth, kAtlasHeight, 4, atlas.data(),
                        kAtlasWidth * 4)) {
        return false;
    }
    char header[256];
    snprintf(header, sizeof header,
             "{\n  \"texture\": \"%s\",\n  \"cellWidth\": %d,\n  \"cellHeight\": %d,\n"
             "  \"columns\": %d,\n  \"rows\": %d,\n  \"baseline\": %d,\n  \"spaceWidth\": %d,\n",
             png.c_str(), kCell, kCell, kColumns, kRows, kBaseline, kCell / 2);
    const std::string json =
        std::string(header) + "  \"chars\": \"" + jsonEscape(chars) + "\"\n}\n";
    return writeText(dir + "/color/" + style.name + ".json", json);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        printf("usage: velmora-fontgen <fonts folder>\n");
        return 1;
    }
    const std::string dir = argv[1];
    // The fonts are written in order and the first failure stops the rest, so a failed bitmap font
    // skips both colour fonts.
    if (!writeBitmapFont(dir) || !writeColorFont(dir, kNeon) || !writeColorFont(dir, kAmber)) {
        printf("[ERROR] cannot write the fonts under %s\n", dir.c_str());
        return 1;
    }
    printf("[FONT] wrote bitmapfont.json, %s and %s under %s\n", kNeon.name, kAmber.name,
           dir.c_str());
    return 0;
}
