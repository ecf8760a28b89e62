// Rendering tests against a real GL 3.3 core context (offscreen, Mesa's software rasteriser).
//
// Usage: link velmora_test_support, #include "support/gl_test_context.h" and derive the test
// fixture from GlTest:
//
//     class BlitTest : public velmora::test::GlTest {};
//     TEST_F(BlitTest, CopiesTheTexture) {
//         velmora::RenderTarget target = velmora::createRenderTarget(8, 8);
//         ... draw into it ...
//         velmora::test::Rgba p = velmora::test::readTargetPixel(target, 2, 3);
//         EXPECT_TRUE(velmora::test::near(p, {255, 0, 0, 255}));
//         velmora::releaseRenderTarget(target);
//     }
//
// The first GlTest of a process creates the context (kGlTestWidth x kGlTestHeight default
// framebuffer), loads the GL entry table into velmora::gl and builds the shared full-screen quad;
// later tests reuse them. When no context can be made the test FAILS (it is never skipped).
// SetUp resets the state tests tend to leave behind (framebuffer 0 bound, full viewport, no
// program, blending and depth test off, texture unit 0, pending GL errors cleared); TearDown fails
// the test when a GL error is pending.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/gl_api.h"
#include "gpu/texture.h"
#include "platform/window.h"

namespace velmora::test {

// Deliberately not square, so swapped width and height show.
constexpr int32_t kGlTestWidth = 160;
constexpr int32_t kGlTestHeight = 120;

// The process's context; null with `error` set when it cannot be made.
PlayerWindow* acquireGlTestContext(std::string& error);

class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Equal within `tolerance` per channel.
bool near(const Rgba& actual, const Rgba& expected, int tolerance = 2);
// gtest prints pixels as "(r, g, b, a)".
void PrintTo(const Rgba& pixel, std::ostream* os);

// One pixel of the framebuffer bound for reading; (0, 0) is the lower-left corner.
Rgba readPixel(int32_t x, int32_t y);
// One pixel of a render target (binds its framebuffer for the read, then framebuffer 0).
Rgba readTargetPixel(const RenderTarget& target, int32_t x, int32_t y);

// A w x h RGBA8 texture from `pixels` (row 0 at the bottom, 4 bytes per pixel), nearest
// filtering and clamp to edge. The caller deletes it with glDeleteTextures.
GLuint makeTexture(int32_t width, int32_t height, const std::vector<uint8_t>& pixels);

// Runs `fn` and returns what it printed on standard output.
template <typename Fn> std::string captureStdout(Fn&& fn) {
    ::testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

} // namespace velmora::test
