/*
 * Tests the helpers that turn effect params into shader uniform writes. parseHexColor reads a
 * colour string, paramUniformWrite pairs one JSON value with a GL uniform type and chooses how to
 * send it, and isExcludedParamKey names params that are never sent as uniforms. paramUniformWrite
 * reports a kind of None, Int, Float or Vector, together with an int or up to four floats and a
 * count. None means that value has no write for that type.
 */
#include "effects/param_uniforms.h"

#include <gtest/gtest.h>

#include "config/json.h"

namespace velmora {
namespace {

// Only an optional single '#' followed by exactly six or eight hex digits parses, and lowercase
// digits are accepted. Eight digits take alpha from the last pair, so 40 hex = 64 gives 64/255,
// while six digits give alpha 1.
TEST(ParseHexColor, AcceptsSixOrEightHexDigitsWithOrWithoutHash) {
    struct Case {
        const char* text;
        bool ok;
        float r, g, b, a;
    };
    const Case cases[] = {
        {"#FF8000", true, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f},
        {"FF8000", true, 1.0f, 128.0f / 255.0f, 0.0f, 1.0f},
        {"#ff800040", true, 1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f},
        {"00000000", true, 0.0f, 0.0f, 0.0f, 0.0f},
        {"#FF80", false, 0, 0, 0, 0},
        {"#FF80000", false, 0, 0, 0, 0},
        {"#FF8000FF00", false, 0, 0, 0, 0},
        {"#GG8000", false, 0, 0, 0, 0},
        {"#FF 800", false, 0, 0, 0, 0},
        {"##FF8000", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"#", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeded with 0.25 so that a failed parse which writes anything shows up, though only r is
        // checked for that.
        ColorValue out{0.25f, 0.25f, 0.25f, 0.25f};
        ASSERT_EQ(parseHexColor(c.text, out), c.ok);
        if (!c.ok) {
            EXPECT_EQ(out.r, 0.25f) << "a failed parse must leave the colour alone";
            continue;
        }
        EXPECT_FLOAT_EQ(out.r, c.r);
        EXPECT_FLOAT_EQ(out.g, c.g);
        EXPECT_FLOAT_EQ(out.b, c.b);
        EXPECT_FLOAT_EQ(out.a, c.a);
    }
}

TEST(ParamUniformWrite, EachJsonKindMeetsEachUniformType) {
    struct Case {
        const char* json;
        GLenum type;
        ParamWriteKind kind;
        int32_t intValue; // for Int
        int32_t count;    // for Vector
        float v0, v1, v2, v3;
    };
    constexpr auto None = ParamWriteKind::None;
    constexpr auto Int = ParamWriteKind::Int;
    constexpr auto Float = ParamWriteKind::Float;
    constexpr auto Vec = ParamWriteKind::Vector;
    // k128 is the channel value of hex 80, which is 128, so 128/255.
    const float k128 = 128.0f / 255.0f;
    // Integer-like types here are GL_INT, GL_BOOL and GL_SAMPLER_2D. Numbers out of range clamp to
    // the int32 limits, so 1e20 gives 2147483647 and -1e20 gives -2147483648. In colour objects, a
    // component that is not a number counts as missing, so a non-number "a" keeps alpha 1 and a
    // non-number "g" gives 0. An 8-digit hex on a vec3 drops its alpha and keeps count 3.
    const Case cases[] = {
        // Numbers: truncated toward zero for integer-like uniforms, as they are for floats.
        {"2.7", GL_INT, Int, 2, 0, 0, 0, 0, 0},
        {"-2.7", GL_INT, Int, -2, 0, 0, 0, 0, 0},
        {"3.9", GL_SAMPLER_2D, Int, 3, 0, 0, 0, 0, 0},
        {"1e20", GL_INT, Int, 2147483647, 0, 0, 0, 0, 0},
        {"-1e20", GL_BOOL, Int, -2147483647 - 1, 0, 0, 0, 0, 0},
        {"2.7", GL_FLOAT, Float, 0, 0, 2.7f, 0, 0, 0},
        {"2.7", GL_FLOAT_VEC2, None, 0, 0, 0, 0, 0, 0},
        {"2.7", GL_INT_VEC2, None, 0, 0, 0, 0, 0, 0},
        // Bools.
        {"true", GL_FLOAT, Float, 0, 0, 1.0f, 0, 0, 0},
        {"false", GL_FLOAT, Float, 0, 0, 0.0f, 0, 0, 0},
        {"true", GL_INT, Int, 1, 0, 0, 0, 0, 0},
        {"true", GL_BOOL, Int, 1, 0, 0, 0, 0, 0},
        {"true", GL_FLOAT_VEC3, None, 0, 0, 0, 0, 0, 0},
        // Arrays: 2..4 leading numbers, padded with (0, 0, 0, 1); the setter fits the type.
        {"[1, 2]", GL_FLOAT_VEC4, Vec, 0, 2, 1, 2, 0, 1},
        {"[1, 2, 3]", GL_FLOAT_VEC3, Vec, 0, 3, 1, 2, 3, 1},
        {"[1, 2, 3, 4, 5]", GL_FLOAT_VEC4, Vec, 0, 4, 1, 2, 3, 4},
        {"[1, 2, 3, 4, \"x\"]", GL_FLOAT_VEC4, Vec, 0, 4, 1, 2, 3, 4},
        {"[1, \"a\", 3]", GL_FLOAT_VEC3, None, 0, 0, 0, 0, 0, 0},
        {"[1, 2, null]", GL_FLOAT_VEC3, None, 0, 0, 0, 0, 0, 0},
        {"[5]", GL_FLOAT, None, 0, 0, 0, 0, 0, 0},
        {"[]", GL_FLOAT_VEC2, None, 0, 0, 0, 0, 0, 0},
        // Hex strings, only on vec3 and vec4.
        {"\"#FF8000\"", GL_FLOAT_VEC4, Vec, 0, 4, 1, k128, 0, 1},
        {"\"FF8000\"", GL_FLOAT_VEC4, Vec, 0, 4, 1, k128, 0, 1},
        {"\"#FF800080\"", GL_FLOAT_VEC3, Vec, 0, 3, 1, k128, 0, 1},
        {"\"#FF80\"", GL_FLOAT_VEC4, None, 0, 0, 0, 0, 0, 0},
        {"\"#FF8000\"", GL_FLOAT, None, 0, 0, 0, 0, 0, 0},
        {"\"#FF8000\"", GL_FLOAT_VEC2, None, 0, 0, 0, 0, 0, 0},
        {"\"red\"", GL_FLOAT_VEC4, None, 0, 0, 0, 0, 0, 0},
        // Colour objects: 0..255 when any component exceeds 1, the default alpha included.
        {"{\"r\": 255, \"g\": 128, \"b\": 0}", GL_FLOAT_VEC4, Vec, 0, 4, 1, k128, 0, 1 / 255.0f},
        {"{\"r\": 0.5, \"b\": 0.25}", GL_FLOAT_VEC4, Vec, 0, 4, 0.5f, 0, 0.25f, 1},
        {"{\"r\": 0.5, \"a\": \"x\"}", GL_FLOAT_VEC4, Vec, 0, 4, 0.5f, 0, 0, 1},
        {"{\"r\": 0.5, \"g\": \"x\", \"a\": 0.5}", GL_FLOAT_VEC3, Vec, 0, 3, 0.5f, 0, 0, 1},
        {"{\"r\": 0.5}", GL_FLOAT, None, 0, 0, 0, 0, 0, 0},
        // Null sends nothing.
        {"null", GL_FLOAT, None, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " on type " + std::to_string(c.type));
        ParamUniformWrite w = paramUniformWrite(parseJson(c.json), c.type);
        // The kind is asserted first because each value field means something only for its own
        // kind, and each branch below reads only those fields.
        ASSERT_EQ(w.kind, c.kind);
        if (c.kind == Int) {
            EXPECT_EQ(w.intValue, c.intValue);
        }
        if (c.kind == Float) {
            EXPECT_FLOAT_EQ(w.values[0], c.v0);
        }
        if (c.kind == Vec) {
            ASSERT_EQ(w.count, c.count);
            const float expected[4] = {c.v0, c.v1, c.v2, c.v3};
            // Only the first count values are compared, so the padding written in the expected
            // rows past count is not checked.
            for (int i = 0; i < c.count; ++i) EXPECT_FLOAT_EQ(w.values[i], expected[i]) << i;
        }
    }
}

// By these cases, matching is exact and case-sensitive: "Text" is not excluded while "text" is,
// "channel4" is not excluded while channel0 to channel3 are, and the empty key is not excluded.
TEST(ParamUniformWrite, InputAndTextKeysAreNeverSent) {
    for (const char* key :
         {"image", "imagePath", "texture", "channel0", "channel3", "iChannel2", "uTex", "uTexB",
          "fontPath", "text", "blendMode", "animation", "revealMode"}) {
        EXPECT_TRUE(isExcludedParamKey(key)) << key;
    }
    for (const char* key : {"speed", "uSpeed", "iTime", "Text", "channel4", ""}) {
        EXPECT_FALSE(isExcludedParamKey(key)) << key;
    }
}

} // namespace
} // namespace velmora
