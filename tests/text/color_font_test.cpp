/*
 * Tests the colour font: reading its JSON description with defaults, building the glyph table from
 * a grid of cells in the atlas, the fallbacks of glyph lookup, measuring the ink band of the glyph
 * cells in a picture, grids with zero, negative or huge sizes, the search order for description
 * and atlas files, and loading through GL along with the log lines it prints. The test pictures
 * come from inkRows, which stores rows bottom first while the tests count rows from the top.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gl_test_context.h"
#include "text/color_font.h"
#include "text/font_files.h"

namespace velmora {
namespace {

// Only the description is read, so the texture size stays unset; grid tests set textureWidth and
// textureHeight themselves before building glyphs.
ColorFont describe(const std::string& json) {
    ColorFont font;
    readColorFontDescription(parseJson(json), font);
    return font;
}

// How many bytes have a glyph in the font's table.
int32_t glyphCount(const ColorFont& font) {
    // hasGlyph is indexed by byte value, as noQuestion.hasGlyph['?'] below shows.
    return static_cast<int32_t>(std::count(font.hasGlyph.begin(), font.hasGlyph.end(), true));
}

// RGBA pixels, bottom row first, of a picture `width` x `height` with ink (alpha 255) in the
// given rows of the picture (0 = top) across its whole width.
std::vector<uint8_t> inkRows(int32_t width, int32_t height, int32_t firstRow, int32_t lastRow) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        // Turns a row counted from the top into a buffer row: in an 8-row picture, row 0 is buffer
        // row 7.
        const int32_t bufferRow = height - 1 - y;
        for (int32_t x = 0; x < width; ++x) pixels[(bufferRow * width + x) * 4 + 3] = 255;
    }
    return pixels;
}

TEST(ColorFontDescription, DefaultsAndKinds) {
    const ColorFont only = describe(R"({"texture": "atlas.png"})");
    EXPECT_EQ(only.cellWidth, 32);
    EXPECT_EQ(only.cellHeight, 32);
    EXPECT_EQ(only.columns, 16);
    EXPECT_EQ(only.rows, 4);
    // The baseline defaults to the cell height and the space width to half the cell width, as the
    // cellHeight 12 and cellWidth 12 cases below also show.
    EXPECT_EQ(only.baseline, 32);
    EXPECT_FLOAT_EQ(only.spaceWidth, 16.0f);
    EXPECT_EQ(only.chars, "");
    EXPECT_EQ(colorFontGlyphCount(only), 0);

    const ColorFont custom = describe(R"({"cellWidth": 10.9, "cellHeight": "20", "spaceWidth": 3.5,
                                           "chars": 5, "baseline": 7})");
    // 10.9 truncates to 10, while the string "20" and the numeric chars are ignored, leaving 32
    // and an empty list.
    EXPECT_EQ(custom.cellWidth, 10);
    EXPECT_EQ(custom.cellHeight, 32);
    EXPECT_EQ(custom.baseline, 7);
    EXPECT_FLOAT_EQ(custom.spaceWidth, 3.5f);
    EXPECT_EQ(describe(R"({"cellWidth": 12})").spaceWidth, 6.0f);
    EXPECT_EQ(describe(R"({"cellHeight": 12})").baseline, 12);

    ColorFont font;
    // The texture name comes back exactly as written; a non-string gives an empty name.
    EXPECT_EQ(readColorFontDescription(parseJson(R"({"texture": "sub/a.png"})"), font),
              "sub/a.png");
    EXPECT_EQ(readColorFontDescription(parseJson(R"({"texture": 3})"), font), "");
}

TEST(ColorFontGlyphs, TableFromTheGrid) {
    ColorFont font = describe(R"({"cellWidth": 10, "cellHeight": 20, "columns": 2, "rows": 2,
                                  "spaceWidth": 4, "chars": "A BCAXYZ"})");
    // The atlas is larger than the 20 x 40 grid, so cells are placed as fractions of 40 x 80.
    font.textureWidth = 40;
    font.textureHeight = 80;
    const int32_t count = colorFontGlyphCount(font);
    // "A BCAXYZ" has 8 characters, but a 2 x 2 grid has only 4 cells.
    EXPECT_EQ(count, 4); // chars beyond the 2 x 2 grid get no glyph
    buildColorGlyphs(font, count);
    // The first four characters, A, space, B and C, fill the four cells.
    EXPECT_EQ(glyphCount(font), 4); // the space is a glyph too
    EXPECT_FALSE(hasColorGlyph(font, 'X'));
    // 'C' is cell 3: column 1, row 1.
    const ColorGlyph c = findColorGlyph(font, 'C');
    // u runs 10/40 to 20/40, that is 0.25 to 0.5; v counts from the bottom, so row 1 spans 1 -
    // 20/80 = 0.75 down to 1 - 40/80 = 0.5.
    EXPECT_FLOAT_EQ(c.uMin, 0.25f);
    EXPECT_FLOAT_EQ(c.uMax, 0.5f);
    EXPECT_FLOAT_EQ(c.vMax, 0.75f); // the cell's top edge
    EXPECT_FLOAT_EQ(c.vMin, 0.5f);
    EXPECT_FLOAT_EQ(c.advance, 10.0f);
    // The space advances by spaceWidth, while other glyphs advance by cellWidth, here 10.
    EXPECT_FLOAT_EQ(findColorGlyph(font, ' ').advance, 4.0f);
    // 'A' listed in cells 0 and 4: only cell 0 is inside the grid here.
    EXPECT_FLOAT_EQ(findColorGlyph(font, 'A').uMin, 0.0f);

    ColorFont twice = describe(R"({"cellWidth": 10, "cellHeight": 10, "columns": 4, "rows": 1,
                                   "chars": "ABA"})");
    twice.textureWidth = 40;
    twice.textureHeight = 10;
    buildColorGlyphs(twice, colorFontGlyphCount(twice));
    // The second 'A' sits in cell 2, whose u starts at 20 / 40 = 0.5.
    EXPECT_FLOAT_EQ(findColorGlyph(twice, 'A').uMin, 0.5f); // the later cell wins
}

TEST(ColorFontGlyphs, Fallbacks) {
    ColorFont font = describe(R"({"cellWidth": 10, "cellHeight": 10, "columns": 4, "rows": 1,
                                  "chars": "AB?"})");
    font.textureWidth = 40;
    font.textureHeight = 10;
    buildColorGlyphs(font, colorFontGlyphCount(font));
    // A byte missing from the font draws '?' but advances by nothing.
    EXPECT_FLOAT_EQ(findColorGlyph(font, 'z').uMin, findColorGlyph(font, '?').uMin);
    EXPECT_FLOAT_EQ(colorGlyphAdvance(font, 'z'), 0.0f);

    ColorFont noQuestion = font;
    noQuestion.hasGlyph['?'] = false;
    // Without '?' the lowest byte the font has stands in: 'A', in the first cell.
    const ColorGlyph any = findColorGlyph(noQuestion, 'z');
    EXPECT_FLOAT_EQ(any.uMin, 0.0f);
    EXPECT_FLOAT_EQ(any.advance, 10.0f);

    // A font with no glyphs at all gives an all-zero glyph rather than reading outside its table.
    const ColorGlyph none = findColorGlyph(ColorFont{}, 'A');
    EXPECT_EQ(none.uMin, 0.0f);
    EXPECT_EQ(none.uMax, 0.0f);
    EXPECT_EQ(none.vMax, 0.0f);
    EXPECT_EQ(none.advance, 0.0f);
}

TEST(ColorFontInk, MeasuresTheInkBandOfTheGlyphCells) {
    // One cell of 32 x 32 with ink in rows 3 to 28.
    ColorFont font = describe(R"({"columns": 1, "rows": 1, "chars": "A"})");
    // Rows 3 to 28 inclusive are 26 rows of ink.
    EXPECT_FLOAT_EQ(measureInkHeight(inkRows(32, 32, 3, 28), 32, 32, font, 1), 26.0f);

    // Two cells stacked: only 'A' (the top cell) counts, the space is never measured.
    ColorFont stacked = describe(R"({"cellWidth": 4, "cellHeight": 4, "columns": 1, "rows": 2,
                                     "chars": "A "})");
    std::vector<uint8_t> pixels = inkRows(4, 8, 1, 2); // top cell rows 1..2
    for (int32_t y = 4; y < 8; ++y) {
        for (int32_t x = 0; x < 4; ++x) pixels[((7 - y) * 4 + x) * 4 + 3] = 255; // the space cell
    }
    // The inked rows 1 and 2 of the top cell give 2; the fully inked space cell does not raise it.
    EXPECT_FLOAT_EQ(measureInkHeight(pixels, 4, 8, stacked, 2), 2.0f);
    // Faint alpha (8 or less) is not ink.
    std::vector<uint8_t> faint = inkRows(4, 8, 0, 3);
    // Every inked alpha of 255 becomes 8, and empty pixels stay 0.
    for (size_t i = 3; i < faint.size(); i += 4) faint[i] = faint[i] ? 8 : 0;
    EXPECT_FLOAT_EQ(measureInkHeight(faint, 4, 8, stacked, 2), 0.0f);

    // A cell reaching past the picture's right edge is skipped.
    ColorFont wide = describe(R"({"cellWidth": 4, "cellHeight": 4, "columns": 3, "rows": 1,
                                  "chars": "ABC"})");
    // Three 4-pixel cells need 12 columns, but the picture has 10, so cell C (columns 8 to 11) is
    // skipped; A and B, inked in all 4 rows, give 4.
    EXPECT_FLOAT_EQ(measureInkHeight(inkRows(10, 4, 0, 3), 10, 4, wide, 3), 4.0f);
    // Empty pixel data measures as 0.
    EXPECT_FLOAT_EQ(measureInkHeight({}, 10, 4, wide, 3), 0.0f);
}

TEST(ColorFontHostile, GridsWithoutCellsHaveNoGlyphsAndReadNothing) {
    struct Case {
        const char* json;
    };
    const Case cases[] = {
        {R"({"columns": 0, "chars": "ABCD"})"},
        {R"({"rows": 0, "chars": "ABCD"})"},
        {R"({"columns": -1, "rows": -5, "chars": "ABCDE"})"},
        {R"({"columns": -2, "rows": 3, "chars": "ABCDE"})"},
        {R"({"cellWidth": 0, "chars": "ABCD"})"},
        {R"({"cellHeight": -4, "chars": "ABCD"})"},
        {R"({"cellWidth": -2147483648, "cellHeight": -2147483648, "chars": "AB"})"},
    };
    const std::vector<uint8_t> pixels = inkRows(8, 8, 0, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ColorFont font = describe(c.json);
        font.textureWidth = 8;
        font.textureHeight = 8;
        const int32_t count = colorFontGlyphCount(font);
        // A zero or negative column, row or cell size leaves no cells, whatever chars lists.
        EXPECT_EQ(count, 0);
        // Even asked for cells, neither step may divide by zero or step outside the picture.
        EXPECT_FLOAT_EQ(measureInkHeight(pixels, 8, 8, font, 5), 0.0f);
        buildColorGlyphs(font, count);
        EXPECT_EQ(glyphCount(font), 0);
    }
}

TEST(ColorFontHostile, HugeGridsStayInsideThePicture) {
    struct Case {
        const char* json;
        int32_t count;
    };
    const Case cases[] = {
        // columns x rows overflows 32 bits.
        {R"({"columns": 100000, "rows": 100000, "cellWidth": 4, "cellHeight": 4, "chars": "ABC"})",
         3},
        // cell positions overflow 32 bits.
        {R"({"columns": 2, "rows": 2, "cellWidth": 2147483647, "cellHeight": 2147483647,
             "chars": "ABCD"})",
         4},
    };
    const std::vector<uint8_t> pixels = inkRows(8, 8, 0, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ColorFont font = describe(c.json);
        font.textureWidth = 8;
        font.textureHeight = 8;
        EXPECT_EQ(colorFontGlyphCount(font), c.count);
        const float ink = measureInkHeight(pixels, 8, 8, font, c.count);
        // Whatever the grid, the ink height stays within the 8-row picture.
        EXPECT_GE(ink, 0.0f);
        EXPECT_LE(ink, 8.0f);
        buildColorGlyphs(font, c.count);
        EXPECT_EQ(glyphCount(font), c.count);
    }
}

class ColorFontFiles : public ::testing::Test {
  protected:
    // Each test gets a fresh base folder containing fonts, fonts/sub and DemoSceneResources/fonts,
    // ready for its files.
    void SetUp() override {
        base = test::makeTempDir();
        test::makeDir(base + "/fonts");
        test::makeDir(base + "/fonts/sub");
        test::makeDir(base + "/DemoSceneResources");
        test::makeDir(base + "/DemoSceneResources/fonts");
    }
    std::string base;
};

TEST_F(ColorFontFiles, DescriptionSearchOrder) {
    test::writeFile(base + "/fonts/both.json", "{}");
    test::writeFile(base + "/DemoSceneResources/fonts/both.json", "{}");
    test::writeFile(base + "/DemoSceneResources/fonts/packed.json", "{}");
    test::makeDir(base + "/assets");
    test::makeDir(base + "/assets/fonts");
    test::makeDir(base + "/assets/fonts/color");
    test::writeFile(base + "/assets/fonts/color/demo_neon_32.json", "{}");
    struct Case {
        std::string fontPath;
        std::string expected;
    };
    // A relative path is looked up under baseDir before DemoSceneResources, and backslashes count
    // as separators. An empty path falls back to assets/fonts/color/demo_neon_32.json, an absolute
    // path is taken as it is, and a file found nowhere gives an empty string.
    const Case cases[] = {
        {"fonts/both.json", base + "/fonts/both.json"}, // baseDir before DemoSceneResources
        {"fonts\\both.json", base + "/fonts/both.json"},
        {"fonts/packed.json", base + "/DemoSceneResources/fonts/packed.json"},
        {"", base + "/assets/fonts/color/demo_neon_32.json"},
        {base + "/fonts/both.json", base + "/fonts/both.json"}, // absolute
        {base + "/fonts/none.json", ""},
        {"fonts/none.json", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontPath);
        EXPECT_EQ(resolveColorFontPath(base, c.fontPath), c.expected);
    }
}

TEST_F(ColorFontFiles, AtlasSearchOrder) {
    const std::string json = base + "/fonts/font.json";
    test::writeFile(json, "{}");
    test::writeFile(base + "/fonts/beside.png", "x");
    test::writeFile(base + "/fonts/both.png", "x");
    test::writeFile(base + "/fonts/sub/both.png", "x");
    test::writeFile(base + "/fonts/sub/deep.png", "x");
    test::writeFile(base + "/rooted.png", "x");
    test::writeFile(base + "/DemoSceneResources/dsr.png", "x");
    struct Case {
        std::string name;
        std::string expected;
    };
    // The atlas name is tried beside the description first, then with only its base name beside
    // the description, then relative to the description's folder. After that come baseDir and
    // DemoSceneResources, while an absolute path is used as given. A missing or empty name gives
    // an empty string.
    const Case cases[] = {
        {"beside.png", base + "/fonts/beside.png"},
        {"sub/both.png", base + "/fonts/both.png"}, // the base name beside the description first
        {"sub\\deep.png", base + "/fonts/sub/deep.png"},
        {"rooted.png", base + "/rooted.png"},
        {"dsr.png", base + "/DemoSceneResources/dsr.png"},
        {base + "/rooted.png", base + "/rooted.png"},
        {"missing.png", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveColorFontAtlasPath(base, json, c.name), c.expected);
    }
}

class ColorFontLoad : public test::GlTest {
  protected:
    // Each test gets a GL context and a fresh folder; TearDown releases the font's texture before
    // the context goes away.
    void SetUp() override {
        test::GlTest::SetUp();
        base = test::makeTempDir();
    }
    void TearDown() override {
        releaseColorFont(font);
        test::GlTest::TearDown();
    }
    std::string base;
    ColorFont font;
};

TEST_F(ColorFontLoad, LoadsAndMeasures) {
    // One glyph with ink in rows 3..28 of its 32 x 32 cell, in a 64 x 32 atlas.
    std::vector<uint8_t> pixels(64 * 32 * 4, 0);
    // Rows 3 to 28 of 32 are symmetric, so the band is the same whether the TGA is stored top row
    // first or bottom row first.
    for (int32_t y = 3; y <= 28; ++y) pixels[(y * 64 + 5) * 4 + 3] = 255;
    test::writeTga(base + "/atlas.tga", 64, 32, pixels);
    test::writeFile(base + "/f.json",
                    R"({"texture": "atlas.tga", "columns": 2, "rows": 1, "chars": "A "})");
    const std::string out =
        test::captureStdout([&] { EXPECT_TRUE(loadColorFont(base, "f.json", font)); });
    // The two glyphs are A and the space, which fill the 2 x 1 grid of default 32 x 32 cells.
    EXPECT_EQ(out, "[KTEXT] Loaded color font: " + base +
                       "/atlas.tga (2 glyphs, 64x32, cell=32x32, "
                       "lineAdvance=28.0)\n");
    EXPECT_NE(font.texture, 0u);
    EXPECT_EQ(font.jsonPath, base + "/f.json");
    EXPECT_EQ(font.textureWidth, 64);
    // 'A' fills the left cell: 32 / 64 = 0.5.
    EXPECT_FLOAT_EQ(findColorGlyph(font, 'A').uMax, 0.5f);
    // A second call with the texture in place does nothing.
    const GLuint texture = font.texture;
    // With a texture already loaded, the second call returns true, prints nothing and keeps the
    // same texture.
    EXPECT_EQ(test::captureStdout([&] { EXPECT_TRUE(loadColorFont(base, "f.json", font)); }), "");
    EXPECT_EQ(font.texture, texture);
}

TEST_F(ColorFontLoad, FailuresLogTheirLineAndCreateNothing) {
    test::writeFile(base + "/notobject.json", "[1, 2]");
    test::writeFile(base + "/empty.json", "");
    test::writeFile(base + "/noatlas.json", R"({"texture": "gone.png"})");
    test::writeFile(base + "/broken.png", "not a picture");
    test::writeFile(base + "/broken.json", R"({"texture": "broken.png"})");
    struct Case {
        const char* path;
        std::string log;
    };
    // A description that is not an object, or is empty, fails without a log line. A missing
    // description is logged with its name as given, a missing atlas with its texture name, and an
    // unreadable atlas with its resolved path.
    const Case cases[] = {
        {"missing.json", "[KTEXT] Color font json not found: missing.json\n"},
        {"notobject.json", ""},
        {"empty.json", ""},
        {"noatlas.json", "[KTEXT] Color font texture not found: gone.png\n"},
        {"broken.json", "[KTEXT] Failed to load texture: " + base + "/broken.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ColorFont f;
        const std::string out =
            test::captureStdout([&] { EXPECT_FALSE(loadColorFont(base, c.path, f)); });
        EXPECT_EQ(out, c.log);
        EXPECT_EQ(f.texture, 0u);
        EXPECT_EQ(glyphCount(f), 0);
    }
}

TEST_F(ColorFontLoad, GridWithoutCellsLoadsWithoutGlyphs) {
    test::writeTga(base + "/a.tga", 8, 8, test::solidWhite(8, 8));
    test::writeFile(
        base + "/zero.json",
        R"({"texture": "a.tga", "columns": 0, "rows": 0, "cellWidth": 0, "chars": "AB"})");
    const std::string out =
        test::captureStdout([&] { EXPECT_TRUE(loadColorFont(base, "zero.json", font)); });
    // A grid with no cells still loads the texture; cellWidth stays 0 while cellHeight keeps its
    // default of 32.
    EXPECT_NE(out.find("(0 glyphs, 8x8, cell=0x32"), std::string::npos) << out;
    EXPECT_EQ(glyphCount(font), 0);
}

} // namespace
} // namespace velmora
