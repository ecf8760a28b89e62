/*
 * Checks the built-in bitmap font and the screen overlay that turns text and rectangles into
 * coloured vertex quads: first on the vertex lists alone, then by drawing them into the GL test
 * framebuffer and reading the pixels back. The draw test creates the overlay before appending any
 * vertices and releases it at the end.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gl_test_context.h"
#include "text/builtin_font.h"
#include "text/screen_overlay.h"

namespace velmora {
namespace {

// Printable ASCII maps to its code minus 32 ('A', code 65, is glyph 33). Tab, DEL, bytes above 127
// and NUL all map to the glyph of '?', which is 63 - 32 = 31.
TEST(BuiltinFont, EveryPrintableCharacterHasAGlyphAndOthersAreQuestionMarks) {
    const struct {
        unsigned char c;
        int32_t glyph;
    } cases[] = {{' ', 0},         {'!', 1},        {'A', 33},        {'~', 94},
                 {'\t', '?' - 32}, {127, '?' - 32}, {0xC3, '?' - 32}, {0, '?' - 32}};
    for (const auto& c : cases) EXPECT_EQ(builtinGlyphIndex(c.c), c.glyph) << int(c.c);
    // Every visible character inks something, within five columns; the space inks nothing.
    for (int32_t glyph = 0; glyph < kBuiltinGlyphCount; ++glyph) {
        int32_t ink = 0;
        for (int32_t row = 0; row < kBuiltinGlyphRows; ++row) {
            // No row may set a bit above the low five, which are the glyph's five columns.
            EXPECT_EQ(builtinGlyphRow(glyph, row) & ~0x1f, 0) << glyph;
            ink |= builtinGlyphRow(glyph, row);
        }
        EXPECT_EQ(ink != 0, glyph != 0) << glyph;
    }
    EXPECT_EQ(builtinGlyphRow(-1, 0), 0);
    EXPECT_EQ(builtinGlyphRow(kBuiltinGlyphCount, 0), 0);
    EXPECT_EQ(builtinGlyphRow(0, kBuiltinGlyphRows), 0);
}

// One quad (six vertices) per visible character; spaces only advance; the text stops before a
// character that would cross maxX.
TEST(ScreenOverlay, TextBecomesOneQuadPerVisibleCharacter) {
    // From the origin (10, 5), the expected ends fit an advance of six units per character times
    // the scale, spaces included. 'abc' ends at 10 + 3 x 6 = 28, and 'a b' at scale 2 ends at 10 +
    // 3 x 12 = 46. Under maxX 15, 'a' would reach 16, so it is not drawn and the end stays 10.
    const struct {
        const char* text;
        float scale;
        float maxX;
        size_t quads;
        float end;
    } cases[] = {{"abc", 1.0f, 1000.0f, 3, 28.0f},  {"a b", 2.0f, 1000.0f, 2, 46.0f},
                 {"abcdef", 1.0f, 28.0f, 3, 28.0f}, {"", 1.0f, 1000.0f, 0, 10.0f},
                 {"   ", 1.0f, 1000.0f, 0, 28.0f},  {"a", 1.0f, 15.0f, 0, 10.0f}};
    const OverlayColor color{1.0f, 0.5f, 0.25f, 1.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<OverlayVertex> vertices;
        EXPECT_EQ(appendOverlayText(vertices, c.text, 10.0f, 5.0f, c.scale, color, c.maxX), c.end);
        ASSERT_EQ(vertices.size(), 6 * c.quads);
        for (const OverlayVertex& v : vertices) {
            EXPECT_GE(v.x, 10.0f);
            EXPECT_LE(v.x, c.end);
            EXPECT_GE(v.y, 5.0f);
            EXPECT_LE(v.y, 5.0f + kBuiltinGlyphRows * c.scale);
            EXPECT_EQ(v.b, 0.25f);
        }
    }
    std::vector<OverlayVertex> rect;
    // The arguments are x, y, width and height; a zero width appends nothing.
    appendOverlayRect(rect, 1.0f, 2.0f, 0.0f, 5.0f, color);
    EXPECT_TRUE(rect.empty());
    appendOverlayRect(rect, 1.0f, 2.0f, 3.0f, 4.0f, color);
    EXPECT_EQ(rect.size(), 6u);
}

class ScreenOverlayDraw : public test::GlTest {};

// Drawn over the default framebuffer: the rectangle fills exactly its pixels and the glyph of 'T'
// inks exactly the pixels its rows say, at two font pixels per font pixel.
TEST_F(ScreenOverlayDraw, DrawsRectanglesAndGlyphsPixelExact) {
    ScreenOverlay overlay;
    ASSERT_TRUE(createScreenOverlay(overlay));
    // Opaque black is the value every pixel outside the drawn shapes must read back as.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    appendOverlayRect(overlay.vertices, 100.0f, 10.0f, 20.0f, 8.0f, {0.0f, 1.0f, 0.0f, 1.0f});
    appendOverlayText(overlay.vertices, "T", 20.0f, 30.0f, 2.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 1000.0f);
    drawScreenOverlay(overlay, test::kGlTestWidth, test::kGlTestHeight);
    // Pixels are read bottom-up; the layout counts from the top.
    const auto at = [](int32_t x, int32_t y) {
        return test::readPixel(x, test::kGlTestHeight - 1 - y);
    };
    // The scan reaches two pixels past each side of the 20 x 8 rectangle at (100, 10), so both its
    // edges and its surroundings are checked.
    for (int32_t y = 8; y < 20; ++y) {
        for (int32_t x = 98; x < 122; ++x) {
            const bool inside = x >= 100 && x < 120 && y >= 10 && y < 18;
            EXPECT_TRUE(test::near(at(x, y),
                                   inside ? test::Rgba{0, 255, 0, 255} : test::Rgba{0, 0, 0, 255}))
                << x << "," << y;
        }
    }
    const int32_t glyph = builtinGlyphIndex('T');
    for (int32_t y = 0; y < 2 * kBuiltinGlyphRows; ++y) {
        for (int32_t x = 0; x < 2 * kBuiltinGlyphColumns; ++x) {
            // At scale 2, screen pixel (x, y) shows font pixel (x / 2, y / 2). Row bits run most
            // significant first, so column c is bit columns - 1 - c.
            const bool inked =
                (builtinGlyphRow(glyph, y / 2) >> (kBuiltinGlyphColumns - 1 - x / 2)) & 1;
            EXPECT_TRUE(test::near(at(20 + x, 30 + y), inked ? test::Rgba{255, 255, 255, 255}
                                                             : test::Rgba{0, 0, 0, 255}))
                << x << "," << y;
        }
    }
    // Release zeroes both handles; the second call releases an overlay that is already released.
    releaseScreenOverlay(overlay);
    EXPECT_EQ(overlay.program, 0u);
    EXPECT_EQ(overlay.font, 0u);
    releaseScreenOverlay(overlay);
}

} // namespace
} // namespace velmora
