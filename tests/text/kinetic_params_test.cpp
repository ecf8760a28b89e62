/*
 * Tests that parseKineticTextParams, applied to parseJson output, falls back to defaults for
 * missing, wrongly typed or non-object input. It also checks that position keys resolve by
 * precedence, that numeric fields are clamped to lower bounds or to the unit range, and that the
 * glow colour and flags are read per element. Each table-driven test uses SCOPED_TRACE so a
 * failure names its JSON input.
 */
#include <string>

#include <gtest/gtest.h>

#include "text/kinetic_text.h"

namespace velmora {
namespace {

// Wraps both steps so that every case can be written as a JSON string.
KineticTextParams parse(const std::string& json) {
    return parseKineticTextParams(parseJson(json));
}

TEST(KineticParams, DefaultsWhenParamsIsNotAnObject) {
    // "{}" is included to show that an empty object gives the same defaults as input that is not
    // an object.
    for (const char* json : {"null", "[1, 2]", "\"text\"", "{}"}) {
        SCOPED_TRACE(json);
        const KineticTextParams p = parse(json);
        EXPECT_EQ(p.text, "WE ARE\nTHE SIGNAL");
        EXPECT_EQ(p.fontPath, "assets/fonts/color/demo_neon_32.json");
        EXPECT_FLOAT_EQ(p.x, 0.5f);
        EXPECT_FLOAT_EQ(p.y, 0.42f);
        EXPECT_FLOAT_EQ(p.scale, 2.75f);
        EXPECT_EQ(p.blendMode, "additive");
        EXPECT_EQ(p.animation, "wave");
        EXPECT_FALSE(p.glitchEnabled);
    }
}

TEST(KineticParams, TextAndFontPath) {
    struct Case {
        const char* json;
        const char* text;
        const char* fontPath;
    };
    // In the first case the escaped backslash-n arrives as two characters and becomes a newline.
    // In the second a real newline and a trailing lone backslash are kept. A non-string text and
    // an empty fontPath both fall back to defaults.
    const Case cases[] = {
        {R"({"text": "A\\nB"})", "A\nB", "assets/fonts/color/demo_neon_32.json"},
        {R"({"text": "A\nB\\"})", "A\nB\\", "assets/fonts/color/demo_neon_32.json"},
        {R"({"text": ""})", "WE ARE THE SIGNAL", "assets/fonts/color/demo_neon_32.json"},
        {R"({"text": 5, "fontPath": ""})", "WE ARE\nTHE SIGNAL",
         "assets/fonts/color/demo_neon_32.json"},
        {R"({"fontPath": "fonts/x.json"})", "WE ARE\nTHE SIGNAL", "fonts/x.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const KineticTextParams p = parse(c.json);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.fontPath, c.fontPath);
    }
}

TEST(KineticParams, PositionPrecedence) {
    struct Case {
        const char* json;
        float x, y;
    };
    // x is taken from "x", then "positionX", then position[0], and y is taken the same way. A
    // value that is not a number falls through to the next key, for example "5" and "a" give x
    // 0.5. A short or non-array position leaves the default 0.42 for y. y 7 is kept unclamped.
    const Case cases[] = {
        {R"({"x": 0.1, "positionX": 0.2, "position": [0.3, 0.4], "y": 7})", 0.1f, 7.0f},
        {R"({"positionX": 0.2, "position": [0.3, 0.4]})", 0.2f, 0.4f},
        {R"({"position": [0.3]})", 0.3f, 0.42f},
        {R"({"x": "5", "positionY": 0.9, "position": ["a", 0.8]})", 0.5f, 0.9f},
        {R"({"position": {"x": 1}})", 0.5f, 0.42f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const KineticTextParams p = parse(c.json);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

// Values below the floor are raised to it, for example scale 0 becomes 0.01, scrambleRate 0
// becomes 1 and glitchRate 0 becomes 0.1. alpha 2 and explodeFade 3 are capped at 1.
TEST(KineticParams, LowerBoundsAndUnitClamps) {
    const KineticTextParams p = parse(R"({
        "scale": 0, "lineSpacing": -1, "alpha": 2, "stagger": -1, "writeSpeed": -5,
        "punchAmount": -1, "punchDecay": 0, "scrambleDuration": -2, "scrambleRate": 0,
        "explodeAmount": -3, "explodeSpeed": 0, "explodeFade": 3,
        "outlineGlowIntensity": -1, "outlineGlowRadius": -1,
        "glitchAmount": -1, "glitchJitter": -1, "glitchFlicker": -0.5, "glitchRate": 0,
        "tracking": -3, "waveAmount": -4, "explodeSpin": -2})");
    EXPECT_FLOAT_EQ(p.scale, 0.01f);
    EXPECT_FLOAT_EQ(p.lineSpacing, 0.1f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    EXPECT_FLOAT_EQ(p.stagger, 0.0f);
    EXPECT_FLOAT_EQ(p.writeSpeed, 0.01f);
    EXPECT_FLOAT_EQ(p.punchAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.punchDecay, 0.01f);
    EXPECT_FLOAT_EQ(p.scrambleDuration, 0.0f);
    EXPECT_FLOAT_EQ(p.scrambleRate, 1.0f);
    EXPECT_FLOAT_EQ(p.explodeAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.explodeSpeed, 0.01f);
    EXPECT_FLOAT_EQ(p.explodeFade, 1.0f);
    EXPECT_FLOAT_EQ(p.outlineGlowIntensity, 0.0f);
    EXPECT_FLOAT_EQ(p.outlineGlowRadius, 0.0f);
    EXPECT_FLOAT_EQ(p.glitchAmount, 0.0f);
    EXPECT_FLOAT_EQ(p.glitchJitter, 0.0f);
    EXPECT_FLOAT_EQ(p.glitchFlicker, 0.0f);
    EXPECT_FLOAT_EQ(p.glitchRate, 0.1f);
    // No bound on these.
    EXPECT_FLOAT_EQ(p.tracking, -3.0f);
    EXPECT_FLOAT_EQ(p.waveAmount, -4.0f);
    EXPECT_FLOAT_EQ(p.explodeSpin, -2.0f);
    // alpha is clamped at both ends, so -1 becomes 0.
    EXPECT_FLOAT_EQ(parse(R"({"alpha": -1})").alpha, 0.0f);
}

TEST(KineticParams, GlowColourAndFlags) {
    struct Case {
        const char* json;
        float r, g, b;
        bool glow;
    };
    // A colour array needs at least three entries. A non-number entry keeps its default channel,
    // so [1, "x", 0.5] keeps g at 0.95, and a fourth entry is ignored.
    const Case cases[] = {
        {R"({"outlineGlowColor": [1, "x", 0.5], "outlineGlowEnabled": true})", 1.0f, 0.95f, 0.5f,
         true},
        {R"({"outlineGlowColor": [1, 0], "outlineGlowEnabled": 1})", 0.2f, 0.95f, 1.0f, false},
        {R"({"outlineGlowColor": "#ff0000"})", 0.2f, 0.95f, 1.0f, false},
        {R"({"outlineGlowColor": [0, 0, 0, 0.5]})", 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const KineticTextParams p = parse(c.json);
        EXPECT_FLOAT_EQ(p.outlineGlowColor[0], c.r);
        EXPECT_FLOAT_EQ(p.outlineGlowColor[1], c.g);
        EXPECT_FLOAT_EQ(p.outlineGlowColor[2], c.b);
        // Only JSON true enables the glow, so 1 leaves it off.
        EXPECT_EQ(p.outlineGlowEnabled, c.glow);
    }
}

} // namespace
} // namespace velmora
