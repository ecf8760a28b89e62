/*
 * Checks computeImageFit, which turns a fit mode and the picture and frame sizes into a scale and
 * an offset for each axis, and imageFitMode, which reads that mode from a params JSON value. In
 * the expected rows, one axis is scaled by the ratio of the two aspects and recentred by (1 -
 * scale) / 2, while the other axis stays at scale 1 and offset 0. In every contain row the scale
 * is 1 or above, and in every cover row it is 1 or below.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "config/json.h"
#include "effects/image_layer.h"

namespace velmora {
namespace {

// Worked example for the first contain row: the picture aspect is 1920/1080 ≈ 1.7778 and the frame
// aspect is 1280/1024 = 1.25, so scaleY ≈ 1.4222 and offsetY = (1 - 1.4222) / 2 ≈ -0.2111. Cover
// inverts the ratio on X, giving 0.703125 with an offset of 0.1484375.
TEST(ImageFit, ScaleAndOffsetForEachMode) {
    struct Case {
        const char* mode;
        int32_t imageW, imageH, frameW, frameH;
        ImageFit expected;
    };
    const Case cases[] = {
        // Wider picture than frame: contain bars top and bottom, cover crops the sides.
        {"contain", 1920, 1080, 1280, 1024, {1.0f, 1.4222222f, 0.0f, -0.2111111f}},
        {"fit", 1920, 1080, 1280, 1024, {1.0f, 1.4222222f, 0.0f, -0.2111111f}},
        {"cover", 1920, 1080, 1280, 1024, {0.703125f, 1.0f, 0.1484375f, 0.0f}},
        {"fill", 1920, 1080, 1280, 1024, {0.703125f, 1.0f, 0.1484375f, 0.0f}},
        {"stretch", 1920, 1080, 1280, 1024, {1.0f, 1.0f, 0.0f, 0.0f}},
        // Taller picture than frame: contain bars left and right, cover crops top and bottom.
        {"contain", 500, 1000, 1000, 500, {4.0f, 1.0f, -1.5f, 0.0f}},
        {"cover", 500, 1000, 1000, 500, {1.0f, 0.25f, 0.0f, 0.375f}},
        // Unlisted or not lowercased modes stretch.
        {"center", 1920, 1080, 1280, 1024, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"Contain", 1920, 1080, 1280, 1024, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"", 1920, 1080, 1280, 1024, {1.0f, 1.0f, 0.0f, 0.0f}},
        // Same aspect: nothing to fit in any mode.
        {"contain", 64, 64, 512, 512, {1.0f, 1.0f, 0.0f, 0.0f}},
        {"cover", 64, 64, 512, 512, {1.0f, 1.0f, 0.0f, 0.0f}},
        // A height below 1 counts as aspect 1, for the frame and for the picture.
        {"contain", 200, 100, 100, 0, {1.0f, 2.0f, 0.0f, -0.5f}},
        {"cover", 100, 0, 200, 100, {1.0f, 0.5f, 0.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.imageW) + "x" +
                     std::to_string(c.imageH) + " in " + std::to_string(c.frameW) + "x" +
                     std::to_string(c.frameH));
        ImageFit fit = computeImageFit(c.mode, c.imageW, c.imageH, c.frameW, c.frameH);
        // The 1e-4 tolerance allows for float rounding in the aspect ratios, since the expected
        // values are written to seven digits.
        EXPECT_NEAR(fit.scaleX, c.expected.scaleX, 1e-4f);
        EXPECT_NEAR(fit.scaleY, c.expected.scaleY, 1e-4f);
        EXPECT_NEAR(fit.offsetX, c.expected.offsetX, 1e-4f);
        EXPECT_NEAR(fit.offsetY, c.expected.offsetY, 1e-4f);
    }
}

// Zero and negative widths must not produce NaN or infinity, which a plain division of one aspect
// by another could. Only finiteness is checked, not any particular value.
TEST(ImageFit, DegenerateSizesStayFinite) {
    const int32_t sizes[][4] = {{0, 10, 100, 100},
                                {10, 10, 0, 100},
                                {0, 10, 0, 100},
                                {-5, 10, 100, 100},
                                {10, 10, -100, 100}};
    for (const char* mode : {"contain", "cover"}) {
        for (const auto& s : sizes) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(s[0]) + " " +
                         std::to_string(s[2]));
            ImageFit fit = computeImageFit(mode, s[0], s[1], s[2], s[3]);
            EXPECT_TRUE(std::isfinite(fit.scaleX) && std::isfinite(fit.scaleY) &&
                        std::isfinite(fit.offsetX) && std::isfinite(fit.offsetY));
        }
    }
}

// imageFitMode lowercases a string "fit" member without checking it against the known modes, so
// "center" comes back as is and only falls to stretch inside computeImageFit. A non-string member,
// a missing one, or params that are not an object all give "stretch".
TEST(ImageFit, ModeComesLowercasedFromParams) {
    struct Case {
        const char* params;
        const char* mode;
    };
    const Case cases[] = {
        {"{\"fit\": \"Contain\"}", "contain"}, {"{\"fit\": \"FIT\"}", "fit"},
        {"{\"fit\": \"Cover\"}", "cover"},     {"{\"fit\": \"center\"}", "center"},
        {"{\"fit\": 3}", "stretch"},           {"{}", "stretch"},
        {"[\"contain\"]", "stretch"},          {"\"contain\"", "stretch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(imageFitMode(parseJson(c.params)), c.mode);
    }
}

} // namespace
} // namespace velmora
