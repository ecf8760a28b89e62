/*
 * Checks the fullscreen-quad helpers and framebuffer readback against the live GL context that the
 * GlTest fixture provides. A shader that paints its interpolated UV shows that the quad reaches
 * every edge pixel, with UV rising from the lower left, and that vertex array 0 is bound
 * afterwards. A quad that has been created and then released has zeroed names and can be released
 * again. A frame split into quadrants is read back as RGB and RGBA with the top row first, then
 * written to PNG and decoded to check that every byte survives.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/fullscreen_quad.h"
#include "gpu/readback.h"
#include "gpu/shader.h"
#include "gpu/uniform_cache.h"
#include "platform/image_io.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::kGlTestHeight;
using test::kGlTestWidth;

class QuadTest : public test::GlTest {};

// Shows the interpolated texture coordinate as colour.
const char kShowUv[] = "#version 330 core\n"
                       "in vec2 vUV;\n"
                       "out vec4 FragColor;\n"
                       "void main() { FragColor = vec4(vUV, 0.5, 1.0); }\n";

// A pixel centre sits at (pixel + 0.5) / size in UV. The value is scaled to 0..255 and rounded by
// adding 0.5 before truncation. For a 4-pixel row, pixel 0 gives 0.125 * 255 = 31.875, which
// becomes 32.
uint8_t expectedUv(int pixel, int size) {
    return static_cast<uint8_t>((pixel + 0.5) / size * 255.0 + 0.5);
}

TEST_F(QuadTest, CoversTheViewportWithUvFromTheLowerLeft) {
    GLuint program = linkProgram(defaultVertexSource, kShowUv, "uv");
    ASSERT_NE(program, 0u);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.glUseProgram(program);
    drawFullscreenQuad();
    gl.glUseProgram(0);

    // Starting at -1 means a query that writes nothing fails the check. drawFullscreenQuad must
    // leave no vertex array bound.
    GLint vertexArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_EQ(vertexArray, 0);

    // The first and last columns and rows catch a quad that stops short of the viewport edge. The
    // middle samples catch wrong interpolation.
    const int xs[] = {0, 1, kGlTestWidth / 2, kGlTestWidth - 1};
    const int ys[] = {0, kGlTestHeight / 3, kGlTestHeight - 1};
    for (int y : ys) {
        for (int x : xs) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Blue is the shader's constant 0.5 scaled to 255, which rounds to 128.
            test::Rgba expected{expectedUv(x, kGlTestWidth), expectedUv(y, kGlTestHeight), 128,
                                255};
            // Green follows y, so readPixel counts y up from the bottom, as GL window coordinates
            // do.
            EXPECT_TRUE(test::near(test::readPixel(x, y), expected));
        }
    }
    gl.glDeleteProgram(program);
}

TEST_F(QuadTest, ReleaseIsSafeTwiceAndZeroes) {
    FullscreenQuad quad;
    ASSERT_TRUE(createFullscreenQuad(quad));
    EXPECT_NE(quad.vertexArray, 0u);
    EXPECT_NE(quad.buffer, 0u);
    releaseFullscreenQuad(quad);
    EXPECT_EQ(quad.vertexArray, 0u);
    EXPECT_EQ(quad.buffer, 0u);
    releaseFullscreenQuad(quad);
}

// The default framebuffer: the lower-left quadrant red, the rest blue.
void drawQuadrants() {
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor box, in window coordinates with the origin at the lower left, limits the second
    // clear to the lower-left quadrant.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kGlTestWidth / 2, kGlTestHeight / 2);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Disabling the scissor test again keeps later clears in the test from being clipped to the
    // quadrant.
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(QuadTest, ReadbackIsTopRowFirstAndSurvivesAPngRoundTrip) {
    drawQuadrants();
    std::vector<uint8_t> rgb;
    readFramebufferRgb(kGlTestWidth, kGlTestHeight, rgb);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(kGlTestWidth * kGlTestHeight * 3));
    // Row 0 is the top of the frame here, so row r is GL y = height - 1 - r.
    auto at = [&](int x, int row) {
        const uint8_t* p = rgb.data() + (row * kGlTestWidth + x) * 3;
        return std::vector<uint8_t>{p[0], p[1], p[2]};
    };
    const std::vector<uint8_t> red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_EQ(at(0, 0), blue) << "row 0 is the top of the frame";
    EXPECT_EQ(at(0, kGlTestHeight - 1), red);
    // These three probes check the red corner from both sides. With a height of 8, row 4 is y = 3,
    // inside the scissor box, and row 3 is y = 4, outside it.
    EXPECT_EQ(at(kGlTestWidth / 2 - 1, kGlTestHeight / 2), red);
    EXPECT_EQ(at(kGlTestWidth / 2, kGlTestHeight / 2), blue);
    EXPECT_EQ(at(kGlTestWidth / 2 - 1, kGlTestHeight / 2 - 1), blue);

    std::vector<uint8_t> rgba;
    readFramebufferRgba(kGlTestWidth, kGlTestHeight, rgba);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(kGlTestWidth * kGlTestHeight * 4));
    // Index 2 is the blue byte of the top-left pixel. Alpha is 255 because both clear colours had
    // an alpha of 1.
    EXPECT_EQ(rgba[0 + 2], 255) << "top-left is blue";
    EXPECT_EQ(rgba[3], 255);

    const std::string path = ::testing::TempDir() + "velmora_readback_frame.png";
    ASSERT_TRUE(writePngRgb(path, kGlTestWidth, kGlTestHeight, rgb));
    DecodedImage decoded = decodeImageFile(path);
    // The file is removed before any ASSERT can end the test, so a failed check never leaves it
    // behind.
    remove(path.c_str());
    ASSERT_EQ(decoded.width, kGlTestWidth);
    ASSERT_EQ(decoded.height, kGlTestHeight);
    // Decoded pictures are bottom row first, like the framebuffer itself.
    for (int y = 0; y < kGlTestHeight; ++y) {
        for (int x = 0; x < kGlTestWidth; ++x) {
            // Decoded row 0 is matched with readback row height - 1, its bottom row.
            const uint8_t* src = rgb.data() + ((kGlTestHeight - 1 - y) * kGlTestWidth + x) * 3;
            const uint8_t* dst = decoded.pixels.data() + (y * kGlTestWidth + x) * 4;
            // ASSERT stops at the first bad pixel instead of reporting thousands. Alpha must be
            // 255 because the written file carried RGB only.
            ASSERT_TRUE(src[0] == dst[0] && src[1] == dst[1] && src[2] == dst[2] && dst[3] == 255)
                << "pixel " << x << "," << y;
        }
    }
}

} // namespace
} // namespace velmora
