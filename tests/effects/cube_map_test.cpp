// Cube maps drawn on a real context and read back: six pictures as a channel (each face along its
// axis, the faces the right way up), the CubeA pass read along chosen directions and counting
// its own previous frames, and faces that cannot make a cube map.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "effect_frame_test.h"
#include "effects/cube_map.h"
#include "effects/effect_instance.h"
#include "gpu/texture.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

std::string fixtureDir() {
    return std::string(VELMORA_FIXTURES_DIR) + "/shadertoy_cubemaps";
}

class CubeMapTest : public test::EffectFrameTest {
  protected:
    EffectInstance& build(const char* type, const std::string& params) {
        return EffectFrameTest::build(test::fixtureEffectSpec("shadertoy_cubemaps", type, params));
    }

    // The middle pixel of strip `strip` of `count` equal vertical strips.
    Rgba strip(int32_t strip, int32_t count) {
        return pixel((2 * strip + 1) * W / (2 * count), H / 2);
    }
};

TEST_F(CubeMapTest, SixPicturesGiveTheirColoursAlongTheSixAxes) {
    EffectInstance& faces = build("cubefaces", "{}");
    ASSERT_NE(faces.program, 0u);
    ASSERT_TRUE(faces.channelsBound);
    drawFrame(faces);
    const Rgba expected[8] = {{255, 0, 0, 255},    {0, 255, 255, 255}, {0, 255, 0, 255},
                              {255, 0, 255, 255},  {0, 0, 255, 255},   {255, 255, 0, 255},
                              {0, 0, 255, 255},      // +Z, upwards: the top half
                              {255, 255, 255, 255}}; // +Z, downwards
    const char* const names[8] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z", "+Z up", "+Z down"};
    for (int32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_PRED3(test::near, strip(i, 8), expected[i], 2);
    }
}

TEST_F(CubeMapTest, TheCubePassIsReadAlongAnyDirectionAndCountsItsOwnFrames) {
    EffectInstance& rays = build("cuberays", "{}");
    ASSERT_NE(rays.program, 0u);
    ASSERT_NE(rays.cube.program, 0u);
    ASSERT_TRUE(rays.hasBuffer);
    const std::array<std::array<float, 3>, 6> dirs = {{{1.0f, 0.3f, -0.5f},
                                                       {-0.2f, 1.0f, 0.4f},
                                                       {0.6f, -0.7f, 0.2f},
                                                       {-0.9f, -0.1f, 0.3f},
                                                       {0.25f, 0.5f, 1.0f},
                                                       {-0.4f, 0.3f, -0.8f}}};
    for (int32_t frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        drawFrame(rays);
        for (int32_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const auto& d = dirs[static_cast<size_t>(i)];
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            Rgba expected{0, 0, 0, 255};
            uint8_t* channel[3] = {&expected.r, &expected.g, &expected.b};
            for (int32_t k = 0; k < 3; ++k)
                *channel[k] = static_cast<uint8_t>(
                    std::lround((d[static_cast<size_t>(k)] / length * 0.5f + 0.5f) * 255.0f));
            // Half floats and the face's pixels quantise the direction a little.
            EXPECT_PRED3(test::near, strip(i, 7), expected, 3);
        }
        // Its own previous frame plus one, in a float cube map: the count reaches the frame.
        EXPECT_EQ(rays.cube.size, 1024);
        EXPECT_EQ(strip(6, 7).r, frame);
    }
}

TEST_F(CubeMapTest, FacesThatCannotMakeACubeMapAreRefused) {
    const std::string images = fixtureDir() + "/assets/images/";
    std::array<std::string, kCubeFaceCount> good;
    const char* const names[kCubeFaceCount] = {"px", "nx", "py", "ny", "pz", "nz"};
    for (int32_t i = 0; i < kCubeFaceCount; ++i)
        good[static_cast<size_t>(i)] = images + "face_" + names[i] + ".png";
    struct Case {
        const char* name;
        int32_t face;        // the face replaced
        std::string path;    // by this file
        const char* problem; // the end of the problem
    };
    const Case cases[] = {
        {"missing", 2, images + "nowhere.png", "cannot be read as a picture"},
        {"not square", 0, images + "face_wide.png", "is 8x4, not square up to 4096"},
        {"another size", 3, images + "face_small.png", "is 4 pixels wide, the first 8"},
        {"not a picture", 5, fixtureDir() + "/faces.json", "cannot be read as a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::string, kCubeFaceCount> faces = good;
        faces[static_cast<size_t>(c.face)] = c.path;
        const CubeMapLoad load = loadCubeMap(faces, false, false);
        EXPECT_EQ(load.texture, 0u);
        EXPECT_EQ(load.problem.rfind("cube map face " + std::to_string(c.face + 1) + " ", 0), 0u)
            << load.problem;
        EXPECT_NE(load.problem.find(c.problem), std::string::npos) << load.problem;
    }
    const CubeMapLoad load = loadCubeMap(good, true, true);
    EXPECT_NE(load.texture, 0u) << load.problem;
    EXPECT_EQ(load.size, 8);
    GLuint texture = load.texture;
    releaseTexture(texture);
}

} // namespace
} // namespace velmora
