/*
 * Blits a 4 x 4 texture of distinct texels through the image program onto a render target cleared
 * to magenta, then reads pixels back. The checks are that a unit uv scale reproduces each texel,
 * that uAlpha scales only alpha, and that uv outside the unit square gives transparent black.
 * SetUp builds the texture and links the program. Before each draw, blit binds the target,
 * program, texture unit 0 and the four uniforms, and TearDown releases the target, texture and
 * program.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/fullscreen_quad.h"
#include "gpu/shader.h"
#include "gpu/texture.h"
#include "gpu/uniform_cache.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

constexpr int kTexSize = 4;

// A distinct colour per texel, alpha varying, so any misplaced or blended texel shows.
Rgba texel(int x, int y) {
    // For example, texel(1, 2) is {100, 170, 170, 215}. The largest inputs, x = y = 3, give {220,
    // 240, 140, 135}, so no channel leaves 0..255.
    return Rgba{static_cast<uint8_t>(40 + 60 * x), static_cast<uint8_t>(30 + 70 * y),
                static_cast<uint8_t>(200 - 10 * (x + y)), static_cast<uint8_t>(255 - 40 * x)};
}

class BlitTest : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        // After a fatal failure in the base SetUp, no GL object is created.
        if (HasFatalFailure()) return;
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kTexSize; ++y) {
            for (int x = 0; x < kTexSize; ++x) {
                Rgba p = texel(x, y);
                // Rows go in ascending y and texels in ascending x, four bytes each, as
                // makeTexture is given them.
                pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
            }
        }
        texture = test::makeTexture(kTexSize, kTexSize, pixels);
        program = linkProgram(defaultVertexSource, imageFragmentSource, "image");
        ASSERT_NE(program, 0u);
    }
    void TearDown() override {
        releaseRenderTarget(target);
        if (texture != 0) glDeleteTextures(1, &texture);
        // The cached uniform entries of this program are dropped before its name is deleted.
        forgetProgramUniforms(program);
        if (program != 0) gl.glDeleteProgram(program);
        test::GlTest::TearDown();
    }

    // Clears the target to opaque magenta, then blits the texture over it with blending off.
    void blit(int size, float alpha, float scaleX, float scaleY, float offsetX, float offsetY) {
        ensureRenderTarget(target, size, size);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, size, size);
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(program);
        gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        const UniformInfo* tex = uniformInfo(program, "uTex");
        const UniformInfo* alphaInfo = uniformInfo(program, "uAlpha");
        const UniformInfo* scale = uniformInfo(program, "uUvScale");
        const UniformInfo* offset = uniformInfo(program, "uUvOffset");
        ASSERT_TRUE(tex && alphaInfo && scale && offset);
        // The sampler uses unit 0, matching the glActiveTexture(GL_TEXTURE0) above.
        gl.glUniform1i(tex->location, 0);
        gl.glUniform1f(alphaInfo->location, alpha);
        gl.glUniform2f(scale->location, scaleX, scaleY);
        gl.glUniform2f(offset->location, offsetX, offsetY);
        drawFullscreenQuad();
        gl.glUseProgram(0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    GLuint texture = 0;
    GLuint program = 0;
    RenderTarget target;
};

TEST_F(BlitTest, UnitScaleReproducesTheTexture) {
    blit(kTexSize, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    for (int y = 0; y < kTexSize; ++y) {
        for (int x = 0; x < kTexSize; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_TRUE(test::near(test::readTargetPixel(target, x, y), texel(x, y)));
        }
    }
}

TEST_F(BlitTest, AlphaScalesOnlyTheAlphaChannel) {
    blit(kTexSize, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f);
    for (int x = 0; x < kTexSize; ++x) {
        SCOPED_TRACE(x);
        Rgba expected = texel(x, 1);
        // Adding 0.5 rounds to the nearest value. For x = 1, alpha 215 becomes 107.5 + 0.5, which
        // gives 108.
        expected.a = static_cast<uint8_t>(expected.a * 0.5f + 0.5f);
        EXPECT_TRUE(test::near(test::readTargetPixel(target, x, 1), expected));
    }
}

// Scale 2 and offset -0.5 map the 8-pixel target to uv -0.375 .. 1.375 in steps of 0.25: the two
// outer pixels on every side fall outside the unit square, the middle four show texels 0..3.
TEST_F(BlitTest, OutsideTheUnitSquareIsTransparentBlack) {
    const int size = 8;
    blit(size, 1.0f, 2.0f, 2.0f, -0.5f, -0.5f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // Pixel 5, for instance, samples uv 0.875, inside texel 3, while pixel 6 samples
            // 1.125, outside the square.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            Rgba expected = inside ? texel(x - 2, y - 2) : Rgba{0, 0, 0, 0};
            EXPECT_TRUE(test::near(test::readTargetPixel(target, x, y), expected));
        }
    }
}

} // namespace
} // namespace velmora
