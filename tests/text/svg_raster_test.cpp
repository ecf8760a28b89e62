/*
 * Checks the hand-written SVG scanners, the raster sizing, the even-odd contour fill and the whole
 * rasterizeSvgText pipeline. findSvgPathData and findSvgAttribute are compared against std::regex
 * references, both on fixed inputs and on seeded random joins of grammar fragments. The fill tests
 * render onto a 6 x 4 RGBA buffer and compare an ASCII picture of it. The end-to-end tests probe
 * single pixels whose positions follow from the padding and scale worked out in the comments. The
 * last tests feed failing, extreme and multi-megabyte inputs, and check that results stay inside
 * the raster limits and that scanning finishes.
 */
#include "text/svg_raster.h"

#include <cmath>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The element and attribute grammars as regular expressions: the references the hand-written
// scanners must match exactly (short inputs only; std::regex recurses per character).
std::vector<std::string> regexPathData(const std::string& text) {
    // The greedy [^>]* before \bd backtracks to the last d attribute in the tag, and the trailing
    // [^>]* consumes the rest of the tag so the next match starts after it. The value may hold '>'
    // but ends at either quote, so 'mixed"quotes' yields mixed, and the + makes an empty value no
    // match. The \b after path rejects <paths and <path_d but accepts <path-x.
    static const std::regex pattern(R"(<path\b[^>]*\bd\s*=\s*["']([^"']+)["'][^>]*)",
                                    std::regex::ECMAScript | std::regex::icase);
    std::vector<std::string> values;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        values.push_back((*it)[1].str());
    return values;
}

// Only the first match counts, and no boundary precedes the name, so data-viewBox="9 9 9 9"
// viewBox="0 0 1 1" yields 9 9 9 9. An empty, unquoted or unterminated value gives an empty
// string, the same as no attribute at all.
std::string regexViewBox(const std::string& text) {
    static const std::regex pattern(R"(viewBox\s*=\s*["']([^"']+)["'])",
                                    std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : std::string();
}

// The scanner returns views into the input; copying them lets EXPECT_EQ compare them against the
// regex's std::string results.
std::vector<std::string> asStrings(const std::vector<std::string_view>& views) {
    return std::vector<std::string>(views.begin(), views.end());
}

// Joins between 0 and maxPieces fragments, each drawn uniformly from pieces, which must not be
// empty. The same engine state gives the same text, so a failure reproduces.
std::string randomPieces(std::mt19937& rng, const std::vector<std::string>& pieces,
                         size_t maxPieces) {
    std::uniform_int_distribution<size_t> count(0, maxPieces);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (size_t n = count(rng); n > 0; --n) text += pieces[pick(rng)];
    return text;
}

TEST(SvgScan, PathDataMatchesTheElementGrammar) {
    const char* cases[] = {
        R"(<svg><path d="M0 0 L1 1"/><path fill="red" d='M2 2'/></svg>)",
        R"(<PATH D = "M1 1" ><Path d="a"><pathway d="M9"><path-x d="x">)",
        // The last d before the tag's '>' wins; "id" and "data-d" are no d attributes.
        R"(<path d="first" id="x" d="second" data-d="third">)",
        R"(<path id="i" d="v">)",
        R"(<path d="M0 0 > still the value" stroke="x"> after)",
        R"(<path d="unterminated)",
        R"(<path d=''><path d="ok">)",
        R"(<path d=M0><path d = 'mixed"quotes'>)",
        R"(<path d="a">d="b"<path)",
        R"(<path
              d="M0 0"
           />)",
        R"(<path_d d="no"><path d='yes'>)",
        R"(<path<path d="inner">)",
        R"(<path d="a" <path d="b">)",
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Comparing whole vectors checks the number of matches and their order as well as each
        // value.
        EXPECT_EQ(asStrings(findSvgPathData(text)), regexPathData(text));
    }
}

TEST(SvgScan, PathDataMatchesTheElementGrammarOnGeneratedInput) {
    // A fixed seed makes the 4000 generated texts the same on every run.
    std::mt19937 rng(1234);
    // The fragments mix tag openings with and without a word boundary, both quote kinds, spacing
    // around '=', a bare '>' and names that merely end in d, so random joins reach the edge cases
    // of the grammar.
    const std::vector<std::string> pieces = {
        "<path", "<PATH", "<paths", " d",       "D",    "d",        "=",        " = ",
        "'",     "\"",    ">",      " ",        "x",    "_",        "\n",       "M1 1",
        "<",     "-d",    "id",     "\"M0 0\"", "'L1'", " d=\"a\"", " D = 'b'", " d='>'"};
    for (int i = 0; i < 4000; ++i) {
        const std::string text = randomPieces(rng, pieces, 14);
        SCOPED_TRACE("text: \"" + text + "\"");
        // ASSERT stops at the first mismatch, which leaves one traced text to reproduce.
        ASSERT_EQ(asStrings(findSvgPathData(text)), regexPathData(text));
    }
}

TEST(SvgScan, AttributeLookupMatchesTheAttributeGrammar) {
    std::mt19937 rng(99);
    const std::vector<std::string> pieces = {"viewBox", "VIEWBOX", "viewbo",  "x", "=", " ",
                                             "'",       "\"",      "0 0 1 1", ">", "\t"};
    // The fixed cases come first: spacing and case around '=', a prefixed name before the real
    // one, and empty, unquoted and unterminated values.
    std::vector<std::string> texts = {R"(<svg viewBox="0 0 200 100">)",
                                      R"(<svg viewbox = '1 2 3 4'>)",
                                      R"(<svg data-viewBox="9 9 9 9" viewBox="0 0 1 1">)",
                                      R"(<svg viewBox="">)",
                                      R"(<svg viewBox=0 0 1 1>)",
                                      R"(viewBox="open)"};
    for (int i = 0; i < 3000; ++i) texts.push_back(randomPieces(rng, pieces, 10));
    for (const std::string& text : texts) {
        SCOPED_TRACE("text: \"" + text + "\"");
        // std::string copies the returned value so both sides compare as strings; a missing
        // attribute must come back empty, like the regex result.
        ASSERT_EQ(std::string(findSvgAttribute(text, "viewBox")), regexViewBox(text));
    }
}

TEST(SvgRasterSize, FitsTheHeightToWideShapesWithinTheCap) {
    struct Case {
        double aspect;
        int32_t requestW, requestH;
        int32_t width, height;
    };
    // The table encodes the sizing rule. Both requested sides are clamped to 64..4096, so 10
    // becomes 64, -5 becomes 64 and 10000 becomes 4096. Height then drops to width / aspect when
    // that is smaller, but never below 64: aspect 3 at 1000 x 512 gives 1000 / 3 = 333.3, so 333,
    // and aspect 100 or infinity gives 64. A tall aspect of 0.5 and zero, negative or NaN aspects
    // keep the requested 512.
    const Case cases[] = {
        {2.0, 1024, 512, 1024, 512},  {0.5, 1024, 512, 1024, 512},
        {4.0, 1024, 512, 1024, 256},  {100.0, 1024, 512, 1024, 64},
        {3.0, 1000, 512, 1000, 333},  {2.0 / 0.3, 1000, 4096, 1000, 150},
        {1.0, 10, 10, 64, 64},        {1.0, 10000, 20000, 4096, 4096},
        {1.0, -5, 100, 64, 64},       {INFINITY, 1024, 512, 1024, 64},
        {NAN, 1024, 512, 1024, 512},  {0.0, 1024, 512, 1024, 512},
        {-3.0, 1024, 512, 1024, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "aspect " << c.aspect << " " << c.requestW << "x" << c.requestH);
        int32_t w = 0, h = 0;
        svgRasterSize(c.aspect, c.requestW, c.requestH, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
}

// Pixels are RGBA bytes, row-major, with row 0 at the top. A pixel counts as covered only when all
// four channels are 255, which is the fill's opaque white.
bool covered(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4u;
    return pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255 && pixels[i + 3] == 255;
}

// The mask as rows of '#' (covered) and '.' (empty), top row first.
std::vector<std::string> picture(const std::vector<uint8_t>& pixels, int32_t width,
                                 int32_t height) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4u;
            // Only red and alpha decide '#'. Anything that is neither full nor all zero becomes
            // '?', so partial coverage or a stray channel fails the picture comparison.
            const bool full = pixels[i] == 255 && pixels[i + 3] == 255;
            const bool empty =
                pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] == 0 && pixels[i + 3] == 0;
            row += full ? '#' : (empty ? '.' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> fill(const std::vector<SvgContour>& contours, int32_t w, int32_t h) {
    // The buffer starts zeroed, so any pixel the fill leaves alone reads as '.'.
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 0);
    fillContoursEvenOdd(contours, w, h, pixels);
    return picture(pixels, w, h);
}

SvgContour rect(float x0, float y0, float x1, float y1) {
    // The four corners start at the top-left. Even-odd filling makes the winding direction
    // irrelevant, and the results show that each contour closes back to its first point.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(SvgFill, SamplesPixelCentresAndCutsHolesEvenOdd) {
    struct Case {
        const char* name;
        std::vector<SvgContour> contours;
        std::vector<std::string> expected;
    };
    // In fractional, the row centres are 0.5, 1.5, 2.5 and 3.5; only 1.5 lies strictly between 0.6
    // and 2.5, so a centre on the bottom edge stays empty, and the columns run from ceil(1.5) = 2
    // to floor(3.5) = 3. In overlap, row 1's centre 1.5 crosses the rectangles at x = 0, 2, 4 and
    // 6. The spans [0, 2] and [4, 6] fill columns 0 to 2 and 4 to 5, leaving column 3 empty.
    const Case cases[] = {
        // Rows whose centre lies inside; columns from ceil(left) to floor(right) inclusive.
        {"square", {rect(1, 1, 4, 3)}, {"......", ".####.", ".####.", "......"}},
        {"fractional", {rect(1.5f, 0.6f, 3.5f, 2.5f)}, {"......", "..##..", "......", "......"}},
        // Pixel columns are inclusive at both crossings, so an overlap leaves the columns strictly
        // between its edges empty.
        {"overlap", {rect(0, 0, 4, 2), rect(2, 1, 6, 3)}, {"#####.", "###.##", "..####", "......"}},
        {"inner contour",
         {rect(0, 0, 6, 4), rect(2, 1, 4, 3)},
         {"######", "###.##", "###.##", "######"}},
        {"clipped", {rect(-5, -5, 2, 20)}, {"###...", "###...", "###...", "###..."}},
        {"triangle", {{{0, 0}, {4, 4}, {0, 4}}}, {"#.....", "##....", "###...", "####.."}},
        {"flat edges only",
         {{{0, 1}, {5, 1}, {5, 1.00001f}}},
         {"......", "......", "......", "......"}},
        // Edges with a coordinate that is not finite are left out; the others still count.
        {"not finite",
         {{{0, 0}, {NAN, 2}, {4, 4}, {0, 4}}, {{INFINITY, 0}, {3, 0}, {3, 9}}},
         {"####..", "####..", "####..", "####.."}},
        {"far away",
         {rect(-1e30f, -1e30f, 1e30f, 1e30f)},
         {"######", "######", "######", "######"}},
    };
    // In not finite, the surviving non-flat edges are x = 0 from the first contour and x = 3 from
    // the second, so every row spans columns 0 to 3 inclusive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fill(c.contours, 6, 4), c.expected);
    }
}

TEST(SvgRasterize, FitsTheViewBoxIntoTheTopLeftOfTheRaster) {
    const char* svg = R"(<svg viewBox="0 0 200 100"><path d="M0 0 H200 V100 H0 Z"/></svg>)";
    SvgMask mask;
    ASSERT_TRUE(rasterizeSvgText(svg, 1024, 512, mask));
    EXPECT_EQ(mask.width, 1024);
    EXPECT_EQ(mask.height, 512);
    EXPECT_EQ(mask.contourCount, 1);
    ASSERT_EQ(mask.pixels.size(), 1024u * 512u * 4u);
    // pad = max(512 x 0.03, 4) = 15.36; scale = min(993.28 / 200, 481.28 / 100) = 4.8128.
    EXPECT_FALSE(covered(mask.pixels, 1024, 15, 256));
    // The x span runs from 15.36 to 15.36 + 200 x 4.8128 = 977.92, so columns ceil(15.36) = 16
    // through floor(977.92) = 977 are covered. Vertically the span is 15.36 to 496.64, which holds
    // the centres of rows 15 to 496. Height limits the scale, so the columns right of 977 stay
    // empty.
    EXPECT_TRUE(covered(mask.pixels, 1024, 16, 256));
    EXPECT_TRUE(covered(mask.pixels, 1024, 977, 256));
    EXPECT_FALSE(covered(mask.pixels, 1024, 978, 256));
    EXPECT_FALSE(covered(mask.pixels, 1024, 500, 14));
    EXPECT_TRUE(covered(mask.pixels, 1024, 500, 15));
    EXPECT_TRUE(covered(mask.pixels, 1024, 500, 496));
    EXPECT_FALSE(covered(mask.pixels, 1024, 500, 497));

    // A tall drawing keeps the requested box and sits in its left part.
    const char* tall = R"(<svg viewBox="0 0 100 200"><path d="M0 0 H100 V200 H0 Z"/></svg>)";
    // Here scale = min(993.28 / 100, 481.28 / 200) = 2.4064, so the drawing spans x 15.36 to 256
    // and column 400 stays empty.
    ASSERT_TRUE(rasterizeSvgText(tall, 1024, 512, mask));
    EXPECT_EQ(mask.width, 1024);
    EXPECT_EQ(mask.height, 512);
    EXPECT_TRUE(covered(mask.pixels, 1024, 100, 256));
    EXPECT_FALSE(covered(mask.pixels, 1024, 400, 256));
}

TEST(SvgRasterize, WithoutAViewBoxTheOutlinesGiveTheBoundsAndPathsAddUp) {
    // Two overlapping squares in two path elements: the overlap stays empty.
    const char* svg = R"(<svg><path d="M10 10 H30 V30 H10 Z"/>
        <path d="M20 20 H40 V40 H20 Z"/><path d="M0 0 A 1 1 0 0 0 5 5"/></svg>)";
    SvgMask mask;
    ASSERT_TRUE(rasterizeSvgText(svg, 64, 64, mask));
    EXPECT_EQ(mask.width, 64);
    EXPECT_EQ(mask.height, 64);
    // There are three path elements but only two contours: the arc-only path contributes none and
    // leaves the bounds at 10..40.
    EXPECT_EQ(mask.contourCount, 2);
    // Bounds 10..40 map to 4..60 (pad 4, scale 56 / 30).
    const auto at = [](float v) {
        // The cast truncates the mapped position: at(15) = 13, at(25) = 32 and at(35) = 50. The
        // pad is 4 because 64 x 0.03 = 1.92 falls below the minimum.
        return static_cast<int32_t>(4.0f + (v - 10.0f) * 56.0f / 30.0f);
    };
    EXPECT_TRUE(covered(mask.pixels, 64, at(15), at(15)));
    // (25, 25) lies in both squares, so even-odd leaves it empty; (35, 15) lies in neither square.
    EXPECT_FALSE(covered(mask.pixels, 64, at(25), at(25)));
    EXPECT_TRUE(covered(mask.pixels, 64, at(35), at(35)));
    EXPECT_FALSE(covered(mask.pixels, 64, at(35), at(15)));
    // (2, 2) lies inside the 4-pixel pad.
    EXPECT_FALSE(covered(mask.pixels, 64, 2, 2));
}

TEST(SvgRasterize, FailsWithoutUsableOutlines) {
    // The failing inputs are: nothing at all, no path, an arc-only path, a path whose single
    // segment encloses nothing next to a non-path element carrying d, and a path without d.
    const char* cases[] = {
        "",
        "<svg></svg>",
        R"(<svg><path d="M 0 0 A 5 5 0 0 1 10 10"/></svg>)",
        R"(<svg><path d="M0 0 L10 10"/><rect d="M0 0 L1 0 L1 1"/></svg>)",
        R"(<svg><path fill="red"/></svg>)",
    };
    for (const char* svg : cases) {
        SCOPED_TRACE(svg);
        SvgMask mask;
        // Presetting width shows that a failed call resets the mask rather than leaving earlier
        // contents in it.
        mask.width = 7;
        EXPECT_FALSE(rasterizeSvgText(svg, 64, 64, mask));
        EXPECT_EQ(mask.width, 0);
        EXPECT_TRUE(mask.pixels.empty());
    }
}

TEST(SvgRasterize, AbsurdNumbersStayWithinTheRasterCap) {
    const char* paths = R"(<path d="M0 0 H10 V10 H0 Z"/>)";
    struct Case {
        std::string svg;
        int32_t requestW, requestH;
    };
    // Overflowing, inverted, zero, NaN and tiny viewBoxes, coordinates beyond float range (1e999
    // parses to infinity) and an extreme request must all still produce a mask within the raster
    // limits.
    const Case cases[] = {
        {std::string(R"(<svg viewBox="0 0 1e999 1e999">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="1e999 0 1 1">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="-1e308 -1e308 1e308 1e308">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="0 0 0 0">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="0 0 -5 -5">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="nan inf 1 1">)") + paths, 1024, 512},
        {std::string(R"(<svg viewBox="0 0 1e-30 1">)") + paths, 1024, 512},
        {R"(<svg><path d="M1e38 1e38 L-1e38 -1e38 L1e39 0 Z"/></svg>)", 1024, 512},
        {R"(<svg><path d="m3e38 0 l3e38 0 l0 3e38 l-1e39 -1e39"/></svg>)", 1024, 512},
        {std::string("<svg>") + paths, 2147483647, -2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        SvgMask mask;
        ASSERT_TRUE(rasterizeSvgText(c.svg, c.requestW, c.requestH, mask));
        EXPECT_GE(mask.width, kSvgRasterMin);
        EXPECT_LE(mask.width, kSvgRasterMax);
        EXPECT_GE(mask.height, kSvgRasterMin);
        EXPECT_LE(mask.height, kSvgRasterMax);
        // The buffer size is computed in size_t and must equal width x height x 4, so the clamped
        // dimensions agree with the allocation.
        EXPECT_EQ(mask.pixels.size(),
                  static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height) * 4u);
    }
}

TEST(SvgRasterize, MegabyteFilesAreScannedWithoutRecursionOrQuadraticWork) {
    // A comment of several megabytes, then one path of 300 000 tokens (a zigzag of mostly
    // level edges, so the fill stays cheap and the scanning dominates).
    std::string svg = "<svg viewBox=\"0 0 100 100\"><!--" + std::string(3u << 20, 'x') + "-->";
    svg += "<path d=\"M0 0";
    // Each iteration adds L, x and y, so 100000 iterations give the 300 000 tokens. x cycles
    // through 0..99 while y climbs one unit per 1000 points.
    for (int i = 0; i < 100000; ++i)
        svg += " L" + std::to_string(i % 100) + " " + std::to_string(i / 1000);
    svg += " Z\"/></svg>";
    SvgMask mask;
    ASSERT_TRUE(rasterizeSvgText(svg, 256, 256, mask));
    EXPECT_EQ(mask.contourCount, 1);

    // Unclosed values and tags of megabytes fail cleanly, and many "<path" openings without a
    // '>' are each searched once.
    EXPECT_FALSE(rasterizeSvgText("<path d='" + std::string(2u << 20, '1'), 64, 64, mask));
    std::string openings;
    // 200 000 openings with d but no '=' or '>'; rescanning from each opening would make the work
    // quadratic.
    for (int i = 0; i < 200000; ++i) openings += "<path d ";
    EXPECT_FALSE(rasterizeSvgText(openings, 64, 64, mask));
    // An attribute whose value never closes, and 200 000 names followed by '=' with no quote, both
    // give an empty result.
    EXPECT_TRUE(findSvgAttribute("viewBox=\"" + std::string(2u << 20, ' '), "viewBox").empty());
    std::string attributes;
    for (int i = 0; i < 200000; ++i) attributes += "viewBox = ";
    EXPECT_TRUE(findSvgAttribute(attributes, "viewBox").empty());
}

} // namespace
} // namespace velmora
