/*
 * Checks how readColorValue turns a parsed JSON value into a ColorValue, starting from caller
 * defaults, and how readColorParam does the same for one key of a params object. A value is
 * accepted as an array of three or four numbers or as an object with r, g, b and a members. Each
 * element that is not a number keeps its default on its own. When any value exceeds 1, every
 * channel is divided by 255, including defaults the input did not set. Every other JSON form
 * returns the defaults untouched.
 */
#include "text/color_value.h"

#include <cmath>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The alpha of 0.72 is not 1, so the cases can tell a kept default alpha apart from one that was
// set or rescaled.
constexpr ColorValue kPanelDefault{0.02f, 0.025f, 0.035f, 0.72f};
// Opaque, so the byte-scale cases show a default alpha of 1 being divided down to 1/255 along with
// the given channels.
constexpr ColorValue kOpaqueDefault{0.2f, 0.4f, 0.6f, 1.0f};

TEST(ColorValue, ReadsArraysObjectsAndTheByteScale) {
    struct Case {
        const char* json;
        ColorValue defaults;
        ColorValue expected;
    };
    const Case cases[] = {
        {"[0, 0, 0]", kPanelDefault, {0.0f, 0.0f, 0.0f, 0.72f}},
        {"[0, 0, 0, 128]", kPanelDefault, {0.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
        {"{\"r\": 1}", kPanelDefault, {1.0f, 0.025f, 0.035f, 0.72f}},
        {"{\"g\": 0.5, \"a\": 0.25, \"x\": 9}", kPanelDefault, {0.02f, 0.5f, 0.035f, 0.25f}},
        // The default alpha of 1 is divided too: the byte scale wants an explicit alpha.
        {"[255, 128, 0]", kOpaqueDefault, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f / 255.0f}},
        {"[255, 128, 0, 255]", kOpaqueDefault, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
        {"{\"r\": 255, \"g\": 128, \"b\": 0}",
         kOpaqueDefault,
         {1.0f, 128.0f / 255.0f, 0.0f, 1.0f / 255.0f}},
        // Elements of the wrong kind keep their default, one by one.
        {"[1, \"x\", 0.5]", kOpaqueDefault, {1.0f, 0.4f, 0.5f, 1.0f}},
        {"[0.1, 0.2, 0.3, \"x\"]", kPanelDefault, {0.1f, 0.2f, 0.3f, 0.72f}},
        {"{\"r\": \"1\", \"b\": null}", kOpaqueDefault, kOpaqueDefault},
        // Exactly 1 is not the byte scale.
        {"[1, 1, 1, 1]", kPanelDefault, {1.0f, 1.0f, 1.0f, 1.0f}},
        // Forms that are not colours leave the default unchanged.
        {"[0.5, 0.5]", kPanelDefault, kPanelDefault},
        {"\"#ff0000\"", kPanelDefault, kPanelDefault},
        {"\"red\"", kPanelDefault, kPanelDefault},
        {"3", kPanelDefault, kPanelDefault},
        {"null", kPanelDefault, kPanelDefault},
        {"true", kPanelDefault, kPanelDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each channel is compared within 1e-6, because values such as 128/255 are not exact in
        // float.
        const ColorValue got = readColorValue(parseJson(c.json), c.defaults);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(got.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(got.b, c.expected.b, 1e-6f);
        EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
    }
}

TEST(ColorValue, ReadsAParamByKeyAndKeepsTheDefaultWhenMissing) {
    const JsonValue params = parseJson("{\"fill\": [0, 1, 0, 1]}");
    // The key is looked up in the params object and its value is read as a colour. An absent key,
    // or a params value that is not an object, gives the defaults.
    const ColorValue fill = readColorParam(params, "fill", kPanelDefault);
    EXPECT_FLOAT_EQ(fill.g, 1.0f);
    EXPECT_FLOAT_EQ(fill.r, 0.0f);
    const ColorValue missing = readColorParam(params, "glow", kPanelDefault);
    EXPECT_FLOAT_EQ(missing.a, 0.72f);
    EXPECT_FLOAT_EQ(missing.b, 0.035f);
    // A params value that is not an object has no members.
    EXPECT_FLOAT_EQ(readColorParam(parseJson("[1, 2, 3]"), "fill", kPanelDefault).r, 0.02f);
}

TEST(ColorValue, NumbersBeyondFloatRangeSaturateInsteadOfOverflowing) {
    // 1e300 becomes infinity as a float. It is still above 1, so the byte scale applies and the
    // explicit alpha of 1 becomes 1/255.
    const ColorValue got = readColorValue(parseJson("[1e300, 0, 0, 1]"), kPanelDefault);
    EXPECT_TRUE(std::isinf(got.r));
    EXPECT_FLOAT_EQ(got.a, 1.0f / 255.0f);
}

} // namespace
} // namespace velmora
