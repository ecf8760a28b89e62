/*
 * Draws one picture over the frame with texture coordinates scaled and offset by a fit mode, and
 * blits textures through one program shared across the process. computeImageFit turns the
 * picture's and frame's aspect ratios into an ImageFit, which drawImageLayer sends as uUvScale and
 * uUvOffset before binding texture unit 0 and drawing a full-screen quad. blitTexture acquires its
 * program on its first successful call, claims it on every call and draws with identity
 * coordinates. releaseBlitProgram hands the program back to the cache.
 */
#include "effects/image_layer.h"

#include <algorithm>

#include "effects/shader_sources.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/program_cache.h"
#include "gpu/shader.h"
#include "gpu/uniforms.h"

namespace velmora {

namespace {

// 0 means not built yet; blitUser is the handle passed with it to acquireProgram, claimProgram and
// releaseSharedProgram.
GLuint blitProgram = 0;
uint32_t blitUser = 0;

float aspectOf(int32_t width, int32_t height) {
    // A height below 1 gives aspect 1 and avoids dividing by zero; a width of 0 gives aspect 0.
    return height < 1 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
}

// A zero divisor only comes from a degenerate size (a width of 0 or less); a ratio of 0 keeps
// every value finite then.
float ratio(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

void bindPictureAndDraw(GLuint program, GLuint texture) {
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Both sampler names are pointed at unit 0, so a shader reading either name sees the picture.
    setSampler(program, "uTex", 0);
    setSampler(program, "iChannel0", 0);
    drawFullscreenQuad();
}

} // namespace

std::string imageFitMode(const JsonValue& params) {
    if (params.type != JsonType::Object) return "stretch";
    return lowercaseType(jsonString(jsonGet(params, "fit"), "stretch"));
}

ImageFit computeImageFit(std::string_view fitMode, int32_t imageWidth, int32_t imageHeight,
                         int32_t frameWidth, int32_t frameHeight) {
    float imageAspect = aspectOf(imageWidth, imageHeight);
    float viewAspect = aspectOf(frameWidth, frameHeight);
    ImageFit fit;
    // Contain with an image wider than the view: image 2.0 and view 1.0 give ratio 0.5, scaleY 2
    // and offsetY -0.5, so vUV.y from 0.25 to 0.75 maps onto 0..1, and the rest falls outside the
    // picture as bars. The 0.0001 floor caps the scale at 10000 when the ratio is 0.
    if (fitMode == "contain" || fitMode == "fit") {
        if (imageAspect > viewAspect) {
            fit.scaleY = 1.0f / std::max(ratio(viewAspect, imageAspect), 0.0001f);
            fit.offsetY = (1.0f - fit.scaleY) * 0.5f;
        } else {
            fit.scaleX = 1.0f / std::max(ratio(imageAspect, viewAspect), 0.0001f);
            fit.offsetX = (1.0f - fit.scaleX) * 0.5f;
        }
    } else if (fitMode == "cover" || fitMode == "fill") {
        if (imageAspect > viewAspect) {
            fit.scaleX = ratio(viewAspect, imageAspect);
            fit.offsetX = (1.0f - fit.scaleX) * 0.5f;
        } else {
            fit.scaleY = ratio(imageAspect, viewAspect);
            fit.offsetY = (1.0f - fit.scaleY) * 0.5f;
        }
    }
    return fit;
}

void drawImageLayer(const EffectInstance& instance, int32_t width, int32_t height,
                    const InputTexture* input) {
    GLuint texture = instance.channels[0].texture;
    int32_t pictureWidth = instance.channels[0].width;
    int32_t pictureHeight = instance.channels[0].height;
    // Channel 0 wins; the input texture is used only when channel 0 has none.
    if (texture == 0 && input && input->texture != 0) {
        texture = input->texture;
        pictureWidth = input->width;
        pictureHeight = input->height;
    }
    if (texture == 0) {
        gl.glUseProgram(0);
        return;
    }
    ImageFit fit = computeImageFit(instance.fitMode, pictureWidth, pictureHeight, width, height);
    setUniformVec2(instance.program, "uUvScale", fit.scaleX, fit.scaleY);
    setUniformVec2(instance.program, "uUvOffset", fit.offsetX, fit.offsetY);
    bindPictureAndDraw(instance.program, texture);
}

void blitTexture(GLuint texture, int32_t, int32_t, float alpha) {
    if (texture == 0) return;
    // If acquisition fails, nothing is drawn and the next call tries again.
    if (blitProgram == 0) {
        blitProgram =
            acquireProgram(defaultVertexSource, imageFragmentSource, "chain_blit_image", blitUser);
        if (blitProgram == 0) return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    // Claimed on every call, not only at creation.
    claimProgram(blitProgram, blitUser);
    gl.glUseProgram(blitProgram);
    setUniformFloat(blitProgram, "uAlpha", alpha);
    setUniformVec2(blitProgram, "uUvScale", 1.0f, 1.0f);
    setUniformVec2(blitProgram, "uUvOffset", 0.0f, 0.0f);
    bindPictureAndDraw(blitProgram, texture);
    gl.glUseProgram(0);
}

void releaseBlitProgram() {
    releaseSharedProgram(blitProgram, blitUser);
}

} // namespace velmora
