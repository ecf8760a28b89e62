// The "shapetext" effect: a logo or lettering drawn as vector outlines in an SVG file, rasterised
// once when the effect is created into a coverage mask texture, then drawn every frame as one
// textured quad whose shader colours, glows, outlines and animates it ("pulse", "reveal",
// "wave"). The state record is owned by the effect instance.
//
// Does not: watch the file, re-rasterise, or compile the program (the effect instance does).
// Ownership: the state owns its mask texture, vertex array and buffer; releaseShapeText frees
// them exactly once.
#pragma once

#include <cstdint>
#include <string>

#include "config/json.h"
#include "gpu/gl_api.h"
#include "gpu/vertex_store.h"
#include "text/color_value.h"
#include "text/svg_raster.h"

namespace velmora {

struct ShapeTextParams {
    std::string svgPath = "assets/logos/demo_shape_text.svg";
    float x = 0.5f;
    float y = 0.45f;
    float width = 0.58f;
    float height = 0.0f;           // 0: from the mask's aspect
    std::string anchor = "center"; // lower-cased
    float rotation = 0.0f;         // degrees
    float alpha = 1.0f;
    std::string blendMode = "additive"; // lower-cased; "alpha" blends normally
    std::string animation = "pulse";    // lower-cased: "pulse", "reveal", "wave" or none
    float glow = 1.0f;
    float edge = 1.0f;
    float pulseAmount = 0.06f;
    float pulseSpeed = 2.0f;
    float waveAmount = 0.0f;
    float waveSpeed = 3.0f;
    float scanSpeed = 4.0f;
    float revealSpeed = 1.2f;
    int32_t rasterWidth = 1024;
    int32_t rasterHeight = 512;
    ColorValue fillColor{0.95f, 1.0f, 1.0f, 1.0f};
    ColorValue glowColor{0.1f, 0.88f, 1.0f, 0.85f};
};

// Reads the params; a value that is not an object keeps every default.
ShapeTextParams parseShapeTextParams(const JsonValue& params);

// The SVG file for a configured path: baseDir/path, the DemoSceneResources root, then the path
// as given; an absolute path only as itself. "" when none exists.
std::string findSvgFile(const std::string& baseDir, const std::string& svgPath);

// Finds, reads and rasterises the params' SVG. Logs "[SHAPETEXT] SVG not found: ...",
// "[SHAPETEXT] SVG has no supported paths: ..." or, on success, "[SHAPETEXT] Rasterized ...".
// An empty file fails without a message.
bool rasterizeSvgShape(const ShapeTextParams& params, const std::string& baseDir,
                       int32_t rasterWidth, int32_t rasterHeight, SvgMask& mask);

struct ShapeTextState {
    ShapeTextParams params;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    float maskAspect = 1.0f;
    GLuint maskTexture = 0;
    VertexStore vertexStore;
    float time = 0.0f;      // local time of the last frame, seconds
    float textScale = 1.0f; // render pixels per layout pixel
};

// The per-frame values of the shader, computed without GL.
struct ShapeTextFrame {
    float rectX = 0.0f, rectY = 0.0f, rectW = 0.0f, rectH = 0.0f; // pixels, y downwards
    float rotation = 0.0f;                                        // radians
    float reveal = 1.08f;
    float waveAmount = 0.0f;
    float texelW = 1.0f, texelH = 1.0f;
    bool alphaBlend = false; // normal blending instead of additive
};

ShapeTextFrame shapeTextFrame(const ShapeTextState& state, float t, float viewW, float viewH);

// Parses the params, rasterises the SVG and creates the mask texture and the quad. False when
// the SVG is missing, empty or has no usable outline: nothing is left to release then, and the
// caller disables the effect.
bool setupShapeText(ShapeTextState& state, const JsonValue& params, const std::string& baseDir);

// Stores t and draws the quad with `program` into a width x height viewport, setting its own
// blend function. Nothing when the program or the mask is missing. Leaves no vertex array or
// program bound.
void drawShapeText(ShapeTextState& state, GLuint program, float time, int32_t width,
                   int32_t height);

// Frees the mask texture, the vertex array and the buffer; safe on a default or released state.
void releaseShapeText(ShapeTextState& state);

} // namespace velmora
