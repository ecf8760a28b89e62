/*
 * Parses the effect's JSON into clamped, lower-cased params, rasterises the configured SVG once
 * into a coverage mask, and uploads it as a texture next to a unit-quad vertex store. Each frame,
 * shapeTextFrame turns the params, the mask size and the time into placement and animation values
 * without touching GL, and drawShapeText sends them as uniforms and draws the six quad vertices.
 * setupShapeText must have succeeded before anything is drawn, since drawing stops while
 * maskTexture is 0. releaseShapeText frees the texture and the store that setup created.
 */
#include "text/shape_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "gpu/texture.h"
#include "gpu/uniforms.h"
#include "resources/locator.h"
#include "text/text_params.h"

namespace velmora {

namespace {

// The unit square as two triangles, texture coordinates equal to positions: (x, y, u, v).
constexpr float kUnitQuad[24] = {0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 0,
                                 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};

std::string readLowered(const JsonValue& params, const char* key, const std::string& fallback) {
    std::string value = jsonString(jsonGet(params, key), fallback.c_str());
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which are negative
    // as plain char.
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return value;
}

int32_t readRasterSide(const JsonValue& params, const char* key, int32_t fallback) {
    // The requested raster side is clamped here into kSvgRasterMin..kSvgRasterMax, so a huge or
    // negative JSON value never reaches the rasteriser.
    return std::clamp(jsonInt(jsonGet(params, key), fallback), kSvgRasterMin, kSvgRasterMax);
}

} // namespace

ShapeTextParams parseShapeTextParams(const JsonValue& params) {
    ShapeTextParams p;
    // Any value that is not an object, including null or an array, returns the header defaults
    // untouched.
    if (params.type != JsonType::Object) return p;
    p.svgPath = jsonString(jsonGet(params, "svgPath"), p.svgPath.c_str());
    p.x = readFloatParam(params, "x", p.x);
    p.y = readFloatParam(params, "y", p.y);
    // The width stays above zero so the aspect-derived height in shapeTextFrame never collapses. A
    // height of 0 is kept as the signal to derive it from the mask.
    p.width = atLeast(readFloatParam(params, "width", p.width), 0.001f);
    p.height = atLeast(readFloatParam(params, "height", p.height), 0.0f);
    p.anchor = readLowered(params, "anchor", p.anchor);
    p.rotation = readFloatParam(params, "rotation", p.rotation);
    p.alpha = std::clamp(readFloatParam(params, "alpha", p.alpha), 0.0f, 1.0f);
    p.blendMode = readLowered(params, "blendMode", p.blendMode);
    p.animation = readLowered(params, "animation", p.animation);
    p.glow = atLeast(readFloatParam(params, "glow", p.glow), 0.0f);
    p.edge = atLeast(readFloatParam(params, "edge", p.edge), 0.0f);
    p.pulseAmount = atLeast(readFloatParam(params, "pulseAmount", p.pulseAmount), 0.0f);
    p.pulseSpeed = atLeast(readFloatParam(params, "pulseSpeed", p.pulseSpeed), 0.0f);
    p.waveAmount = atLeast(readFloatParam(params, "waveAmount", p.waveAmount), 0.0f);
    p.waveSpeed = atLeast(readFloatParam(params, "waveSpeed", p.waveSpeed), 0.0f);
    p.scanSpeed = atLeast(readFloatParam(params, "scanSpeed", p.scanSpeed), 0.0f);
    p.revealSpeed = atLeast(readFloatParam(params, "revealSpeed", p.revealSpeed), 0.0f);
    p.rasterWidth = readRasterSide(params, "rasterWidth", p.rasterWidth);
    p.rasterHeight = readRasterSide(params, "rasterHeight", p.rasterHeight);
    p.fillColor = readColorParam(params, "fillColor", p.fillColor);
    p.glowColor = readColorParam(params, "glowColor", p.glowColor);
    return p;
}

std::string findSvgFile(const std::string& baseDir, const std::string& svgPath) {
    return findTextAssetFile(baseDir, svgPath);
}

// Each of the three failure exits logs a tagged message and returns false before the mask is used,
// so the caller can disable the effect.
bool rasterizeSvgShape(const ShapeTextParams& params, const std::string& baseDir,
                       int32_t rasterWidth, int32_t rasterHeight, SvgMask& mask) {
    const std::string path = findSvgFile(baseDir, params.svgPath);
    if (path.empty()) {
        printf("[SHAPETEXT] SVG not found: %s\n", params.svgPath.c_str());
        return false;
    }
    const std::string text = readTextFile(path);
    if (text.empty()) {
        printf("[SHAPETEXT] SVG is empty or cannot be read: %s\n", path.c_str());
        return false;
    }
    if (!rasterizeSvgText(text, rasterWidth, rasterHeight, mask)) {
        printf("[SHAPETEXT] SVG has no supported paths: %s\n", path.c_str());
        return false;
    }
    printf("[SHAPETEXT] Rasterized %s (%dx%d, %d contours)\n", path.c_str(), mask.width,
           mask.height, mask.contourCount);
    return true;
}

ShapeTextFrame shapeTextFrame(const ShapeTextState& state, float t, float viewW, float viewH) {
    const ShapeTextParams& p = state.params;
    ShapeTextFrame frame;
    // A value from 0 to 1 inclusive is a fraction of the view, and anything else is pixels. For
    // example, width 0.58 on a 1920-wide view gives 1113.6, height 0 with maskAspect 2 gives
    // 556.8, and x 0.5 gives 960.
    float w = (p.width >= 0.0f && p.width <= 1.0f) ? p.width * viewW : p.width;
    float h = 0.0f;
    if (p.height > 0.0f) {
        h = p.height <= 1.0f ? p.height * viewH : p.height;
    } else {
        h = w / std::max(state.maskAspect, 0.001f);
    }
    float x = (p.x >= 0.0f && p.x <= 1.0f) ? p.x * viewW : p.x;
    float y = (p.y >= 0.0f && p.y <= 1.0f) ? p.y * viewH : p.y;
    // Any anchor other than "center" or "right" leaves (x, y) as the top-left corner. "right"
    // moves only x. In the example above, "center" gives x = 960 - 556.8 = 403.2.
    if (p.anchor == "center") {
        x -= w * 0.5f;
        y -= h * 0.5f;
    } else if (p.anchor == "right") {
        x -= w;
    }
    // The pulse scales the rectangle about its centre.
    const float s =
        p.animation == "pulse" ? 1.0f + std::sin(t * p.pulseSpeed) * p.pulseAmount : 1.0f;
    // Shifting by half of the size change keeps the centre fixed. For example, with s = 1.06 and w
    // = 1000, x moves left by 30 and w becomes 1060.
    x += (1.0f - s) * w * 0.5f;
    y += (1.0f - s) * h * 0.5f;
    w *= s;
    h *= s;
    frame.rectX = x;
    frame.rectY = y;
    frame.rectW = w;
    frame.rectH = h;
    frame.rotation = p.rotation * 3.1415927f / 180.0f;
    // Reveal ramps from 0 at t = 0 to the 1.08 cap at t = 1.08 / revealSpeed, which is 0.9 s at
    // the default 1.2. Negative t clamps to 0, and every other animation sends the cap.
    frame.reveal = p.animation == "reveal" ? std::clamp(t * p.revealSpeed, 0.0f, 1.08f) : 1.08f;
    frame.waveAmount = p.animation == "wave" ? p.waveAmount : 0.0f;
    // Clamping the size to at least 1 avoids dividing by zero on a state whose mask was never
    // made.
    frame.texelW = 1.0f / static_cast<float>(std::max(state.maskWidth, 1));
    frame.texelH = 1.0f / static_cast<float>(std::max(state.maskHeight, 1));
    // Any blend mode other than "alpha" draws additively.
    frame.alphaBlend = p.blendMode == "alpha";
    return frame;
}

bool setupShapeText(ShapeTextState& state, const JsonValue& params, const std::string& baseDir) {
    // The params are replaced even when rasterising then fails.
    state.params = parseShapeTextParams(params);
    SvgMask mask;
    if (!rasterizeSvgShape(state.params, baseDir, state.params.rasterWidth,
                           state.params.rasterHeight, mask))
        return false;
    // The mask's size can differ from the requested raster size, because the rasteriser fits the
    // height to the drawing's aspect. Aspect and texel size are therefore taken from the mask.
    state.maskWidth = mask.width;
    state.maskHeight = mask.height;
    state.maskAspect =
        static_cast<float>(mask.width) / static_cast<float>(std::max(mask.height, 1));
    state.maskTexture = createRgbaTexture(mask.pixels.data(), mask.width, mask.height, GL_LINEAR);

    // The stride of four floats matches kUnitQuad's (x, y, u, v) layout: two floats of position,
    // then two of texture coordinate.
    createVertexStore(state.vertexStore, kUnitQuad, sizeof(kUnitQuad), GL_STATIC_DRAW,
                      4 * sizeof(float), {{0, 2, 0}, {1, 2, 2 * sizeof(float)}});
    return true;
}

void drawShapeText(ShapeTextState& state, GLuint program, float time, int32_t width,
                   int32_t height) {
    // The time is stored before the early return, so it advances even when nothing can be drawn.
    state.time = time;
    if (program == 0 || state.maskTexture == 0) return;
    const ShapeTextParams& p = state.params;
    // Placed in layout pixels; iResolution below maps them onto the whole render.
    const float w = layoutExtent(width, state.textScale);
    // Placement is computed in layout pixels, so fractional params refer to the layout size rather
    // than to the render size.
    const float h = layoutExtent(height, state.textScale);
    const ShapeTextFrame frame = shapeTextFrame(state, time, w, h);

    glEnable(GL_BLEND);
    // With GL_ONE as the destination factor, colour adds to what is already there. "alpha" uses
    // the usual over-blend.
    glBlendFunc(GL_SRC_ALPHA, frame.alphaBlend ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    gl.glUseProgram(program);
    setUniformVec2(program, "iResolution", w, h);
    setUniformVec4(program, "uRect", frame.rectX, frame.rectY, frame.rectW, frame.rectH);
    setUniformFloat(program, "uRotation", frame.rotation);
    setUniformFloat(program, "uTime", time);
    setUniformVec4(program, "uFillColor", p.fillColor.r, p.fillColor.g, p.fillColor.b,
                   p.fillColor.a);
    setUniformVec4(program, "uGlowColor", p.glowColor.r, p.glowColor.g, p.glowColor.b,
                   p.glowColor.a);
    setUniformFloat(program, "uAlpha", p.alpha);
    setUniformFloat(program, "uGlow", p.glow);
    setUniformFloat(program, "uEdge", p.edge);
    setUniformFloat(program, "uReveal", frame.reveal);
    setUniformFloat(program, "uWaveAmount", frame.waveAmount);
    setUniformFloat(program, "uWaveSpeed", p.waveSpeed);
    setUniformFloat(program, "uScanSpeed", p.scanSpeed);
    setUniformVec2(program, "uTexelSize", frame.texelW, frame.texelH);
    // The sampler unit 0 set here must match the texture unit activated next.
    setUniformInt(program, "uMask", 0);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.maskTexture);
    // Six vertices are the two triangles of kUnitQuad.
    drawVertexStore(state.vertexStore, 6);
    gl.glUseProgram(0);
}

void releaseShapeText(ShapeTextState& state) {
    releaseTexture(state.maskTexture);
    releaseVertexStore(state.vertexStore);
}

} // namespace velmora
