// The "image" effect: one picture over the whole frame, fitted by a fit mode ("stretch",
// "contain"/"fit" with transparent bars, "cover"/"fill" cropped centrally), at the layer's
// opacity. Also blitTexture, the plain full-frame texture draw used by the composites and by a
// glitch effect waiting for its start delay, through one shared program built on first use.
//
// Does not: load the picture (the instance's channel 0 holds it) or set blending for the layer
// (the frame composition does; blitTexture turns blending off).
// Ownership: the shared blit program is process-wide; releaseBlitProgram frees it at exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/json.h"
#include "effects/effect_instance.h"
#include "gpu/gl_api.h"

namespace velmora {

// The texture-coordinate transform of the fit: uv = vUV * scale + offset.
struct ImageFit {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// params.fit lowercased when params is an object, else "stretch".
std::string imageFitMode(const JsonValue& params);

// The transform that fits a picture of imageWidth x imageHeight into the frame. A height below 1
// counts as aspect 1; modes other than contain/fit/cover/fill stretch. Pure.
ImageFit computeImageFit(std::string_view fitMode, int32_t imageWidth, int32_t imageHeight,
                         int32_t frameWidth, int32_t frameHeight);

// Draws an image instance whose program is in use and whose common uniforms are set: channel 0,
// else the input, fitted by the instance's fit mode. Without a picture it unbinds the program and
// draws nothing.
void drawImageLayer(const EffectInstance& instance, int32_t width, int32_t height,
                    const InputTexture* input);

// Draws `texture` over the current viewport at `alpha`, with depth test and blending disabled
// (left disabled). Texture 0 draws nothing. width and height are not needed by the draw.
void blitTexture(GLuint texture, int32_t width, int32_t height, float alpha);

// Deletes the shared blit program; the next blit builds it again.
void releaseBlitProgram();

} // namespace velmora
