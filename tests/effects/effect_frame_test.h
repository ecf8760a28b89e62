// A fixture for drawing effect instances on the test context: instances built from a fixture
// folder, one frame drawn as the frame composition draws it (the clock advanced, buffer passes,
// main pass) into an off-screen target, and its pixels read back. Every instance and the target
// are released after the test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "config/json.h"
#include "effects/catalogue.h"
#include "effects/effect_instance.h"
#include "gpu/texture.h"
#include "support/gl_test_context.h"

namespace velmora::test {

// An effect of `type` whose shaders are in the fixture folder `folder`, ready to build.
inline EffectSpec fixtureEffectSpec(const std::string& folder, const char* type,
                                    const std::string& params) {
    EffectSpec spec;
    spec.id = type;
    spec.type = type;
    spec.baseDir = std::string(VELMORA_FIXTURES_DIR) + "/" + folder;
    spec.params = parseJson(params);
    resolveShaderPaths(spec);
    return spec;
}

class EffectFrameTest : public GlTest {
  protected:
    static constexpr int32_t W = kGlTestWidth;
    static constexpr int32_t H = kGlTestHeight;

    void TearDown() override {
        for (EffectInstance& instance : instances_) releaseEffectInstance(instance);
        releaseRenderTarget(target_);
        GlTest::TearDown();
    }

    EffectInstance& build(const EffectSpec& spec) {
        instances_.push_back(createEffectInstance(spec));
        return instances_.back();
    }

    void drawFrame(EffectInstance& instance) {
        instance.frame += 1;
        ensureRenderTarget(target_, W, H);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        glViewport(0, 0, W, H);
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (instance.hasBuffer) renderBufferPass(instance, W, H, nullptr);
        glViewport(0, 0, W, H);
        renderEffect(instance, W, H, nullptr);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    Rgba pixel(int32_t x, int32_t y) { return readTargetPixel(target_, x, y); }

    std::vector<uint8_t> allPixels() {
        std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return rgba;
    }

    RenderTarget target_;
    std::deque<EffectInstance> instances_;
};

} // namespace velmora::test
