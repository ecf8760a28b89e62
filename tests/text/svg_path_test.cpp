/*
 * Checks the SVG path scanner and parser. The tokenizer and the number scanner are compared
 * against a std::regex reference of the same grammar, on hand-picked and on randomly generated
 * strings. parseSvgPathData is checked on contour building, curve flattening, smooth-curve
 * reflection and very long input. The random inputs come from fixed seeds, so a failure
 * reproduces, and SCOPED_TRACE prints the offending string.
 */
#include "text/svg_path.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The token grammar as a regular expression: the reference the hand-written scanner must match
// exactly (usable on short inputs only; std::regex recurses per character).
const char* const kTokenPattern =
    R"([AaCcHhLlMmQqSsTtVvZz]|[-+]?(?:(?:\d*\.\d+)|(?:\d+\.?))(?:[eE][-+]?\d+)?)";
// The number half of the token grammar alone, used as the reference for scanSvgNumbers.
const char* const kNumberPattern = R"([-+]?(?:(?:\d*\.\d+)|(?:\d+\.?))(?:[eE][-+]?\d+)?)";

// Turns each regex match into the token the scanner should give: a command letter with value 0, or
// command 0 with the number read by atof and narrowed to float. sregex_iterator searches forward,
// so any character no match covers, such as a space, a comma, 'x' or a bare 'e', is skipped, just
// as the scanner must skip it.
std::vector<SvgPathToken> regexTokens(const std::string& data) {
    static const std::regex pattern(kTokenPattern, std::regex::ECMAScript);
    std::vector<SvgPathToken> tokens;
    for (std::sregex_iterator it(data.begin(), data.end(), pattern), end; it != end; ++it) {
        const std::string text = it->str();
        // A number match never starts with a letter, so its first character tells the two kinds
        // apart.
        if (std::isalpha(static_cast<unsigned char>(text[0])))
            tokens.push_back({text[0], 0.0f});
        else
            tokens.push_back({0, static_cast<float>(std::atof(text.c_str()))});
    }
    return tokens;
}

// The length is uniform in 0..maxLength, and a character repeated in the alphabet is picked
// proportionally more often. The alphabet must not be empty, since size() - 1 would wrap.
std::string randomText(std::mt19937& rng, const std::string& alphabet, size_t maxLength) {
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text) c = alphabet[pick(rng)];
    return text;
}

void expectSameTokens(const std::string& data) {
    SCOPED_TRACE("data: \"" + data + "\"");
    const std::vector<SvgPathToken> expected = regexTokens(data);
    const std::vector<SvgPathToken> got = tokenizeSvgPath(data);
    // The sizes are asserted first, so the loop never indexes past either list. Values are
    // compared exactly, so the scanner's float must equal atof's result narrowed.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].command, expected[i].command) << "token " << i;
        EXPECT_EQ(got[i].value, expected[i].value) << "token " << i;
    }
}

TEST(SvgPathTokens, MatchTheTokenGrammarOnTrickyInput) {
    // Traced through the grammar: '1.5.5' is 1.5 then .5, and '1e' is 1 because an exponent needs
    // digits. '0x1A' is 0, then 1, then the command A. In 'M-1-2-3' each sign starts a new number,
    // and 'e5' is just 5.
    const char* cases[] = {
        "M0 0L10,10",
        "1.5.5",
        ".5e-3",
        "-.5e+3x",
        "5.",
        "5.e2",
        "1e",
        "1e+",
        "1E5",
        "+-5",
        "--.",
        "0x1A",
        "12.34.56",
        "M-1-2-3",
        "c.1.2.3.4.5.6",
        "a 5 5 0 0 1 10 10",
        "e5",
        "Zz9",
        "M 1e999 1e-999",
        "\xff\x80M1",
        "",
        "...",
        "+",
        "7e-",
        "3.e",
        "9.9e9.9",
    };
    for (const char* data : cases) expectSameTokens(data);
}

TEST(SvgPathTokens, MatchTheTokenGrammarOnGeneratedInput) {
    std::mt19937 rng(20240611);
    const std::string alphabet = "0123456789..--++eeEMmLlCcZzAaQqxX ,";
    // Three thousand strings of up to 24 characters, from an alphabet weighted toward dots, signs
    // and exponent letters.
    for (int i = 0; i < 3000; ++i) expectSameTokens(randomText(rng, alphabet, 24));
}

TEST(SvgNumbers, MatchTheNumberGrammarOnGeneratedInput) {
    static const std::regex pattern(kNumberPattern, std::regex::ECMAScript);
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789.-+eE ,x";
    for (int i = 0; i < 2000; ++i) {
        const std::string text = randomText(rng, alphabet, 20);
        SCOPED_TRACE("text: \"" + text + "\"");
        std::vector<double> expected;
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            expected.push_back(std::atof(it->str().c_str()));
        // scanSvgNumbers yields doubles, so they are compared here with atof's values unnarrowed.
        EXPECT_EQ(scanSvgNumbers(text), expected);
    }
}

TEST(SvgPathTokens, NumbersBeyondFloatRangeBecomeInfinities) {
    // 1e39 exceeds float range but not double range, and 1e999 exceeds both; either way the token
    // is an infinity of the matching sign. An in-range value such as -3 narrows unchanged.
    const std::vector<SvgPathToken> tokens = tokenizeSvgPath("M1e39 -1e39 1e999");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1].value, INFINITY);
    EXPECT_EQ(tokens[2].value, -INFINITY);
    EXPECT_EQ(tokens[3].value, INFINITY);
    EXPECT_EQ(narrowToFloat(-3.0), -3.0f);
}

struct Point {
    float x, y;
};

void expectContour(const SvgContour& got, const std::vector<Point>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

TEST(SvgPathData, LinesMovesAndClosesIncludingRelativeAndImplicitForms) {
    struct Case {
        const char* data;
        std::vector<std::vector<Point>> contours;
    };
    // Z appends the subpath start again, so a closed triangle has four points. As the cases show,
    // an outline of only one or two points gives no contour, as in 'M0 0 L10', where the lone 10
    // is dropped.
    const Case cases[] = {
        {"M0 0 L10 0 L10 10 Z", {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
        // Pairs after the first of a move are line-tos; no Z still makes a contour.
        {"M0 0 10 0 10 10", {{{0, 0}, {10, 0}, {10, 10}}}},
        {"M0 0 L10", {}},
        {"m1 1 l2 0 0 2 z", {{{1, 1}, {3, 1}, {3, 3}, {1, 1}}}},
        {"m1 1 2 0 0 2", {{{1, 1}, {3, 1}, {3, 3}}}},
        {"M0 0 H10 V10 h-10 v-5", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}}},
        // Numbers before the first command, after Z and of an incomplete group are skipped.
        {"5 5 M0 0 L4 0 4 4 9 Z 7 7 M10 10 L11 10 L11 11",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {{10, 10}, {11, 10}, {11, 11}}}},
        {"M0 0 L 1 2 3 L 5 5", {{{0, 0}, {1, 2}, {5, 5}}}},
        // A move ends the open contour: kept with three points, dropped with two.
        {"M0 0 L1 0 M5 5 L6 5 L6 6", {{{5, 5}, {6, 5}, {6, 6}}}},
        {"M0 0 L1 0 L1 1 M5 5 L6 5", {{{0, 0}, {1, 0}, {1, 1}}}},
        // A relative move after Z starts from the subpath start.
        {"M2 2 L4 2 L4 4 Z m1 0 l1 0 l0 1",
         {{{2, 2}, {4, 2}, {4, 4}, {2, 2}}, {{3, 2}, {4, 2}, {4, 3}}}},
        // Arcs and unknown letters are skipped without moving the current point.
        {"M 0 0 A 5 5 0 0 1 10 10", {}},
        {"M0 0 A 5 5 0 0 1 10 10 L 1 0 L 1 1", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"M0 0 L1 0 x L1 1 Q", {{{0, 0}, {1, 0}, {1, 1}}}},
        // Line-tos after Z without a move start an outline of their own.
        {"M0 0 L1 0 L1 1 Z L5 5 L6 6 L7 5",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{5, 5}, {6, 6}, {7, 5}}}},
        {"", {}},
        {"Z Z z", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::vector<SvgContour> contours = parseSvgPathData(c.data);
        ASSERT_EQ(contours.size(), c.contours.size());
        for (size_t i = 0; i < contours.size(); ++i) expectContour(contours[i], c.contours[i]);
    }
}

// Bernstein form of the cubic Bezier, the reference the flattened points are checked against.
Point cubicAt(Point p0, Point p1, Point p2, Point p3, float t) {
    const float u = 1.0f - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

Point quadAt(Point p0, Point p1, Point p2, float t) {
    const float u = 1.0f - t;
    return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
            u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

TEST(SvgPathData, FlattensCurvesIntoFixedPointCounts) {
    // A cubic adds 24 points after its start and a quadratic adds 18, with sample k at t = k /
    // count. The last sample must equal the end point exactly, not just nearly.
    const std::vector<SvgContour> c = parseSvgPathData("M0 0 C 0 10 10 10 10 0");
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].size(), 1u + 24u);
    const Point mid = cubicAt({0, 0}, {0, 10}, {10, 10}, {10, 0}, 0.5f);
    EXPECT_NEAR(c[0][12].x, mid.x, 1e-4f); // point 12 is t = 12/24
    EXPECT_NEAR(c[0][12].y, mid.y, 1e-4f);
    EXPECT_EQ(c[0][24].x, 10.0f);
    EXPECT_EQ(c[0][24].y, 0.0f);

    // The relative q is taken from (10, 10), so its control is (15, 20) and its end (20, 10);
    // point 9 of 18 is then t = 0.5.
    const std::vector<SvgContour> q = parseSvgPathData("m10 10 q 5 10 10 0");
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(q[0].size(), 1u + 18u);
    const Point qmid = quadAt({10, 10}, {15, 20}, {20, 10}, 0.5f);
    EXPECT_NEAR(q[0][9].x, qmid.x, 1e-4f);
    EXPECT_NEAR(q[0][9].y, qmid.y, 1e-4f);
    EXPECT_EQ(q[0][18].x, 20.0f);
}

TEST(SvgPathData, SmoothCurvesReflectOnlyAfterTheirOwnKind) {
    struct Case {
        const char* data;
        size_t segmentStart; // index of the smooth segment's start point
        Point p0, c1, c2, end;
        bool quadratic;
    };
    // segmentStart counts the points already emitted: 0 after M alone, 1 after one L, 24 after a
    // cubic and 18 after a quadratic. T after Q reflects the control, so (5, 10) about (10, 0)
    // gives (15, -10). After L or C there is no quadratic control, so the control is the current
    // point and the curve is straight.
    const Case cases[] = {
        // After C: the first control is the reflection of (10, 10) about (10, 0).
        {"M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", 24, {10, 0}, {10, -10}, {20, -10}, {20, 0}, false},
        {"M0 0 c 0 10 10 10 10 0 s 10 -10 10 0", 24, {10, 0}, {10, -10}, {20, -10}, {20, 0}, false},
        // After M (or L, Q...): the current point is the first control.
        {"M0 0 S 10 10 20 0", 0, {0, 0}, {0, 0}, {10, 10}, {20, 0}, false},
        {"M0 0 Q 5 5 10 0 S 15 5 20 0", 18, {10, 0}, {10, 0}, {15, 5}, {20, 0}, false},
        // Several segments after one S letter share the basis of the first: after M, none
        // reflects...
        {"M0 0 S 5 5 10 0 15 -5 20 0", 24, {10, 0}, {10, 0}, {15, -5}, {20, 0}, false},
        // ...and after C every one does, from the control point just remembered.
        {"M0 0 C 0 5 5 5 10 0 S 15 -5 20 0 25 5 30 0",
         48,
         {20, 0},
         {25, 5},
         {25, 5},
         {30, 0},
         false},
        {"M0 0 Q 5 10 10 0 T 20 0", 18, {10, 0}, {15, -10}, {}, {20, 0}, true},
        {"M0 0 q 5 10 10 0 t 10 0", 18, {10, 0}, {15, -10}, {}, {20, 0}, true},
        {"M0 0 L 10 0 T 20 0", 1, {10, 0}, {10, 0}, {}, {20, 0}, true},
        {"M0 0 C 0 5 5 5 10 0 T 20 0", 24, {10, 0}, {10, 0}, {}, {20, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const std::vector<SvgContour> contours = parseSvgPathData(c.data);
        ASSERT_EQ(contours.size(), 1u);
        const SvgContour& points = contours[0];
        const size_t count = c.quadratic ? 18u : 24u;
        // Every sample of the smooth segment is compared with the reference curve. ASSERT stops at
        // the first miss, so one wrong control point is reported once.
        ASSERT_GE(points.size(), c.segmentStart + 1 + count);
        for (size_t k = 1; k <= count; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(count);
            const Point want =
                c.quadratic ? quadAt(c.p0, c.c1, c.end, t) : cubicAt(c.p0, c.c1, c.c2, c.end, t);
            const SvgPoint& got = points[c.segmentStart + k];
            ASSERT_NEAR(got.x, want.x, 1e-3f) << "t=" << t;
            ASSERT_NEAR(got.y, want.y, 1e-3f) << "t=" << t;
        }
    }
}

TEST(SvgPathData, HundredsOfThousandsOfTokensParseWithoutRecursion) {
    // A std::regex over this much data overflows the stack; the scanner is a loop.
    std::string data = "M0 0";
    for (int i = 0; i < 100000; ++i)
        data += " L" + std::to_string(i % 97) + "," + std::to_string(i % 89);
    data += " Z";
    // 100000 line-tos, plus the start point and the point Z appends, give 1 + 100000 + 1 = 100002
    // points.
    const std::vector<SvgContour> contours = parseSvgPathData(data);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].size(), 100002u);

    // One number of a million digits is one token.
    const std::string longNumber = "M" + std::string(1000000, '7') + " 0";
    // The million digits overflow to infinity but stay one number between M and 0, three tokens in
    // all.
    const std::vector<SvgPathToken> tokens = tokenizeSvgPath(longNumber);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].value, INFINITY);
}

} // namespace
} // namespace velmora
