// Rectangles and text in the player's built-in font, drawn over the finished frame: the time bar
// and the error messages of an author at work. Positions are pixels of the window from its
// top-left corner.
//
// The vertex list is built on the CPU by the append functions (pure, no GL) and drawn in one call;
// the list keeps its capacity, so a steady frame allocates nothing.
// Does not: lay anything out (the callers do), or draw into exports (the player never asks).
// Ownership: the ScreenOverlay owns its program, font texture and vertex store;
// releaseScreenOverlay frees them once and is safe to call again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gpu/gl_api.h"
#include "gpu/vertex_store.h"

namespace velmora {

using OverlayColor = std::array<float, 4>; // straight RGBA, 0..1

struct OverlayVertex {
    float x = 0.0f; // pixels from the left
    float y = 0.0f; // pixels from the top
    float u = 0.0f; // texel of the font atlas
    float v = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A filled rectangle: two triangles. Nothing for an empty one.
void appendOverlayRect(std::vector<OverlayVertex>& out, float x, float y, float width, float height,
                       const OverlayColor& color);

// The glyphs of `text` from (x, y), the top-left of its first cell, each font pixel `scale`
// pixels wide: one quad per visible glyph, spaces only advance. Characters whose cell would end
// past maxX are left out. Returns the pen's x after the last character drawn.
float appendOverlayText(std::vector<OverlayVertex>& out, std::string_view text, float x, float y,
                        float scale, const OverlayColor& color, float maxX);

struct ScreenOverlay {
    GLuint program = 0;
    GLuint font = 0; // the built-in font's glyphs side by side, and one solid block for rectangles
    GLint viewportLocation = -1;
    VertexStore store;
    std::vector<OverlayVertex> vertices; // the list being built for this frame
};

// Compiles the program and uploads the font. False when GL refuses (nothing is kept then).
bool createScreenOverlay(ScreenOverlay& overlay);

// Draws overlay.vertices, alpha-blended, over the default framebuffer's width x height.
void drawScreenOverlay(const ScreenOverlay& overlay, int32_t width, int32_t height);

void releaseScreenOverlay(ScreenOverlay& overlay);

} // namespace velmora
