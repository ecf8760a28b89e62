/*
 * Tests image textures and render targets from gpu/texture.h against a live GL context.
 * ImageTextureTest writes a 2 x 3 RGBA PNG into a fresh temporary directory before each test and
 * releases every cached image texture afterwards, so each test starts with an empty cache. Its
 * tests cover upload orientation and sampling parameters, caching keyed on the path string, and
 * failures that warn each time without being cached. RenderTargetTest covers createRenderTarget's
 * complete framebuffer and texture of the requested size, release that zeroes the record and can
 * repeat, and ensureRenderTarget keeping, replacing or rebuilding a target.
 */
#include "gpu/texture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/fullscreen_quad.h"
#include "gpu/shader.h"
#include "platform/image_io.h"
#include "support/gl_test_context.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

std::string makeTempDir() {
    return test::makeTempDir("texture");
}

// A 2 x 3 picture (top row first, as files store it) with straight alpha.
const uint8_t kPicture[] = {
    255, 0,   0,   255, 0,  255, 0,  128, // top row
    0,   0,   255, 255, 10, 20,  30, 0,   //
    200, 100, 50,  64,  1,  2,   3,  255, // bottom row
};

class ImageTextureTest : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        // If the base setup failed, for example with no context, the test stops before writing any
        // file.
        if (HasFatalFailure()) return;
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        picture = dir + "/logo.png";
        std::vector<uint8_t> pixels(std::begin(kPicture), std::end(kPicture));
        // The alpha values of 128, 0 and 64 let the test see that colours are stored unchanged.
        // Premultiplying would turn the pixel 10, 20, 30, 0 into zeros.
        ASSERT_TRUE(writePngRgba(picture, 2, 3, pixels));
    }
    void TearDown() override {
        // Cached textures are released before the base teardown, while the context still exists.
        releaseImageTextures();
        test::GlTest::TearDown();
    }
    std::string dir;
    std::string picture;
};

TEST_F(ImageTextureTest, UploadsBottomRowFirstWithStraightAlpha) {
    ChannelTexture loaded;
    std::string out = test::captureStdout([&] { loaded = loadImageTexture(picture); });
    // A successful load prints one line with the path as given and the size as width x height.
    EXPECT_EQ(out, "  [TEX] " + picture + " (2x3)\n");
    ASSERT_NE(loaded.texture, 0u);
    EXPECT_EQ(loaded.width, 2);
    EXPECT_EQ(loaded.height, 3);
    EXPECT_EQ(loaded.path, picture);

    glBindTexture(GL_TEXTURE_2D, loaded.texture);
    GLint width = 0, height = 0, minFilter = 0, wrapS = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);

    std::vector<uint8_t> texels(2 * 3 * 4);
    // Texel row 0 is the first row uploaded. Matching it with file row 2 - row shows that the file
    // was flipped: texel row 0 holds bytes 16..23, the file's bottom row.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Each row is 8 bytes: 2 pixels of 4 bytes each.
        const uint8_t* fileRow = kPicture + (2 - row) * 8;
        EXPECT_EQ(std::vector<uint8_t>(texels.begin() + row * 8, texels.begin() + row * 8 + 8),
                  std::vector<uint8_t>(fileRow, fileRow + 8));
    }
}

TEST_F(ImageTextureTest, CachesByThePathStringAsWritten) {
    ChannelTexture first, again, otherSpelling;
    std::string out = test::captureStdout([&] {
        first = loadImageTexture(picture);
        again = loadImageTexture(picture);
        // The same file spelled with "/./" is a different cache key, so it is loaded into a second
        // texture.
        otherSpelling = loadImageTexture(dir + "/./logo.png");
    });
    ASSERT_NE(first.texture, 0u);
    EXPECT_EQ(again.texture, first.texture);
    EXPECT_EQ(again.width, 2);
    // The cached record keeps the path of its first load.
    EXPECT_EQ(again.path, picture);
    EXPECT_NE(otherSpelling.texture, 0u);
    EXPECT_NE(otherSpelling.texture, first.texture);
    // Only real loads print a line, so the repeated load is silent.
    EXPECT_EQ(out, "  [TEX] " + picture + " (2x3)\n" + "  [TEX] " + dir + "/./logo.png (2x3)\n");

    releaseImageTextures();
    // Releasing deletes every cached texture, whichever path loaded it.
    EXPECT_EQ(glIsTexture(first.texture), GL_FALSE);
    EXPECT_EQ(glIsTexture(otherSpelling.texture), GL_FALSE);
    // The emptied cache loads afresh.
    out = test::captureStdout([&] { EXPECT_NE(loadImageTexture(picture).texture, 0u); });
    EXPECT_EQ(out, "  [TEX] " + picture + " (2x3)\n");
}

TEST_F(ImageTextureTest, FailuresWarnEveryTimeAndAreNotCached) {
    const std::string garbage = dir + "/garbage.png";
    FILE* file = fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("not a picture at all", file);
    fclose(file);

    // Three ways to fail are tried: content that is not an image, a file that does not exist, and
    // a directory.
    const std::string paths[] = {garbage, dir + "/missing.png", dir};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Each path is tried twice. The warning on both attempts shows that a failure is not
        // cached.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ChannelTexture loaded;
            std::string out = test::captureStdout([&] { loaded = loadImageTexture(path); });
            EXPECT_EQ(out, "  [WARN] Texture load failed: " + path + "\n");
            EXPECT_EQ(loaded.texture, 0u);
            // The path is kept in the record even when loading fails.
            EXPECT_EQ(loaded.path, path);
        }
    }

    ChannelTexture empty;
    // An empty path gives an all-zero record and prints no warning.
    std::string out = test::captureStdout([&] { empty = loadImageTexture(""); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(empty.texture, 0u);
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.path.empty());
}

TEST_F(ImageTextureTest, OnePixelPicture) {
    const std::string dot = dir + "/dot.png";
    // The 1 x 1 image checks that a single 4-byte row uploads byte for byte, alpha included.
    ASSERT_TRUE(writePngRgba(dot, 1, 1, {9, 8, 7, 6}));
    ChannelTexture loaded;
    test::captureStdout([&] { loaded = loadImageTexture(dot); });
    ASSERT_NE(loaded.texture, 0u);
    EXPECT_EQ(loaded.width, 1);
    EXPECT_EQ(loaded.height, 1);
    uint8_t texel[4] = {};
    glBindTexture(GL_TEXTURE_2D, loaded.texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
}

// --- render targets ---------------------------------------------------------------------------

class RenderTargetTest : public test::GlTest {};

// fill leaves the viewport at the target's size and rebinds framebuffer 0.
void fill(const RenderTarget& target, float r, float g, float b) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// This leaves the queried texture bound.
GLint textureSize(GLuint texture, GLenum which) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
    return value;
}

TEST_F(RenderTargetTest, CreatesACompleteColourTarget) {
    RenderTarget target = createRenderTarget(24, 10);
    ASSERT_NE(target.framebuffer, 0u);
    ASSERT_NE(target.texture, 0u);
    EXPECT_EQ(target.width, 24);
    EXPECT_EQ(target.height, 10);
    EXPECT_EQ(textureSize(target.texture, GL_TEXTURE_WIDTH), 24);
    EXPECT_EQ(textureSize(target.texture, GL_TEXTURE_HEIGHT), 10);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // createRenderTarget rebinds the default framebuffer before it returns.
    EXPECT_EQ(bound, 0) << "framebuffer 0 is bound again";

    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fill(target, 0.0f, 1.0f, 0.0f);
    // The far corner, pixel 23, 9, shows that the whole 24 x 10 texture was cleared.
    EXPECT_TRUE(test::near(test::readTargetPixel(target, 23, 9), {0, 255, 0, 255}));

    releaseRenderTarget(target);
    EXPECT_EQ(target.framebuffer, 0u);
    EXPECT_EQ(target.texture, 0u);
    EXPECT_EQ(target.width, 0);
    // A second release on the zeroed record must do nothing harmful.
    releaseRenderTarget(target);
}

TEST_F(RenderTargetTest, EnsureKeepsAMatchingTargetAndReplacesAnotherSize) {
    RenderTarget target;
    ensureRenderTarget(target, 16, 8);
    ASSERT_NE(target.framebuffer, 0u);
    ASSERT_NE(target.texture, 0u);
    fill(target, 1.0f, 0.0f, 0.0f);
    // This copy keeps the old names to compare against after each ensure call.
    const RenderTarget before = target;

    ensureRenderTarget(target, 16, 8);
    EXPECT_EQ(target.framebuffer, before.framebuffer);
    EXPECT_EQ(target.texture, before.texture);
    // The same size keeps the objects, so the red fill is still there.
    EXPECT_TRUE(test::near(test::readTargetPixel(target, 5, 5), {255, 0, 0, 255}))
        << "an unchanged size keeps the contents";

    ensureRenderTarget(target, 8, 16);
    EXPECT_EQ(target.width, 8);
    EXPECT_EQ(target.height, 16);
    EXPECT_NE(target.framebuffer, before.framebuffer);
    EXPECT_NE(target.texture, before.texture);
    // Resizing deletes the old texture, not just its use by this record.
    EXPECT_EQ(glIsTexture(before.texture), GL_FALSE);
    EXPECT_EQ(textureSize(target.texture, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(textureSize(target.texture, GL_TEXTURE_HEIGHT), 16);
    fill(target, 0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(test::near(test::readTargetPixel(target, 7, 15), {0, 0, 255, 255}));

    // A record that lost its texture is rebuilt whole, even at its own size.
    glDeleteTextures(1, &target.texture);
    // A texture of 0 with a framebuffer still set triggers a full rebuild, even at the same size.
    target.texture = 0;
    ensureRenderTarget(target, 8, 16);
    EXPECT_NE(target.framebuffer, 0u);
    EXPECT_NE(target.texture, 0u);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Releasing here deletes the rebuilt objects before the fixture tears down.
    releaseRenderTarget(target);
}

} // namespace
} // namespace velmora
