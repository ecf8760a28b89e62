/*
 * Keeps one offscreen GL context per process for the rendering tests and gives each test a known
 * GL state. acquireGlTestContext makes the window, loads the GL entry points and builds the shared
 * quad on its first call only, then returns the same window or the same error to every later
 * caller. GlTest's SetUp fails when there is no context, then resets bindings and state; TearDown
 * fails on a pending GL error. The pixel helpers read through glReadPixels from whichever
 * framebuffer is bound.
 */
#include "support/gl_test_context.h"

#include <cstdlib>

#include "gpu/fullscreen_quad.h"

namespace velmora::test {

namespace {

// attempted makes setup run once per process even after a failure, so every later test reports the
// same error without retrying.
struct ContextState {
    bool attempted = false;
    bool ready = false;
    std::string error;
    PlayerWindow window;
};

ContextState& contextState() {
    static ContextState state;
    return state;
}

// glGetError returns one error flag per call, so it is called until none is left.
void clearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

} // namespace

PlayerWindow* acquireGlTestContext(std::string& error) {
    ContextState& state = contextState();
    if (!state.attempted) {
        state.attempted = true;
        // Each step runs only when the one before succeeded, and the first failure sets the error
        // kept for the process.
        if (!createOffscreenWindow(kGlTestWidth, kGlTestHeight, state.window, state.error)) {
            state.error = "cannot create the offscreen GL context: " + state.error;
        } else if (!loadGlFunctions(glProcAddress)) {
            state.error = "OpenGL 3.3 entry points missing";
        } else if (!createFullscreenQuad(sharedFullscreenQuad())) {
            state.error = "cannot create the full-screen quad";
        } else {
            state.ready = true;
        }
    }
    error = state.error;
    return state.ready ? &state.window : nullptr;
}

void GlTest::SetUp() {
    std::string error;
    ASSERT_NE(acquireGlTestContext(error), nullptr) << error;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glUseProgram(0);
    gl.glActiveTexture(GL_TEXTURE0);
    glViewport(0, 0, kGlTestWidth, kGlTestHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    clearGlErrors();
}

void GlTest::TearDown() {
    std::string error;
    if (acquireGlTestContext(error) == nullptr) return;
    // A test that left an error behind fails here; the flags are then cleared so the next test
    // starts without them.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error is pending";
    clearGlErrors();
}

bool near(const Rgba& actual, const Rgba& expected, int tolerance) {
    auto close = [tolerance](uint8_t a, uint8_t b) { return abs(int{a} - int{b}) <= tolerance; };
    return close(actual.r, expected.r) && close(actual.g, expected.g) &&
           close(actual.b, expected.b) && close(actual.a, expected.a);
}

void PrintTo(const Rgba& pixel, std::ostream* os) {
    *os << "(" << int{pixel.r} << ", " << int{pixel.g} << ", " << int{pixel.b} << ", "
        << int{pixel.a} << ")";
}

Rgba readPixel(int32_t x, int32_t y) {
    uint8_t bytes[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return Rgba{bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba readTargetPixel(const RenderTarget& target, int32_t x, int32_t y) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    Rgba pixel = readPixel(x, y);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixel;
}

GLuint makeTexture(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    return createRgbaTexture(pixels.data(), width, height, GL_NEAREST);
}

} // namespace velmora::test
