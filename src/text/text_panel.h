// The shared layer of the two broadcast overlays, the lower third and the credit roll: their one
// parameter record, their vertex format, and the building blocks that fill a vertex list with
// solid rectangles and glyph quads of a colour font, all in pixels from the viewport's top-left
// corner with y growing downwards.
//
// Everything here is CPU work over plain data; lower_third.h and credit_roll.h lay out the two
// overlays and lower_third.h also owns the GL side.
// Does not: load fonts, touch GL, or keep state between frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "text/color_font.h"
#include "text/color_value.h"
#include "text/text_params.h"

namespace velmora {

struct CreditEntry {
    std::string role;
    std::string name;
    std::string subtitle;
};

struct TextPanelParams {
    bool creditRoll = false;

    // Both overlays (the defaults below are the lower third's; the credit roll's differ).
    std::string fontPath = "assets/fonts/color/demo_amber_32.json";
    float x = 0.06f;
    float y = 0.74f;
    float width = 0.58f;
    float height = 0.16f;
    float padding = 18.0f;
    float alpha = 1.0f;
    float tracking = -0.5f;
    std::string anchor = "left";
    ColorValue panelColor{0.02f, 0.025f, 0.035f, 0.72f};
    ColorValue accentColor{0.1f, 0.9f, 1.0f, 0.95f};
    ColorValue lineColor{0.5f, 0.9f, 1.0f, 0.45f};
    ColorValue textTint{1.0f, 1.0f, 1.0f, 1.0f};

    // Lower third.
    std::string title = "SIGNAL OPERATOR";
    std::string subtitle = "NODE 07 / UNSTABLE CHANNEL";
    std::string label = "LIVE";
    float titleScale = 1.55f;
    float subtitleScale = 0.95f;
    float subtitleLineSpacing = 1.08f;
    float labelScale = 0.75f;
    float accentWidth = 8.0f;
    float enterDuration = 0.55f;
    std::string enter = "slide-left";
    bool showLine = true;
    ColorValue labelColor{0.1f, 0.9f, 1.0f, 0.24f};

    // Credit roll.
    std::string mode = "scroll";
    std::string header = "CREDITS";
    std::string align = "columns";
    bool panelEnabled = true;
    bool showHeader = true;
    bool showLines = true;
    float headerScale = 0.9f;
    float roleScale = 0.82f;
    float nameScale = 1.25f;
    float creditSubtitleScale = 0.72f; // read from "subtitleScale" as well
    float lineSpacing = 0.9f;
    float rowSpacing = 18.0f;
    float roleColumnWidth = 0.28f;
    float scrollSpeed = 54.0f;
    float blockDuration = 2.4f;
    float fadeDuration = 0.35f;
    ColorValue headerTint{0.45f, 0.95f, 1.0f, 1.0f};
    ColorValue roleTint{0.45f, 0.9f, 1.0f, 0.86f};
    ColorValue nameTint{0.92f, 1.0f, 1.0f, 1.0f};
    ColorValue subtitleTint{0.64f, 0.86f, 1.0f, 0.78f};
    std::vector<CreditEntry> entries;
};

// Reads the overlay's params. A params value that is not an object keeps every default and
// leaves the credit entries empty; otherwise an empty entry list gets two default entries.
TextPanelParams parseTextPanelParams(const JsonValue& params, bool creditRoll);

// One vertex of the overlays: 40 bytes, attribute 0 = (x, y), 1 = (u, v), 2 = alpha,
// 3 = (r, g, b, a), 4 = mode (0 solid colour, 1 glyph sampled from the font texture).
struct PanelVertex {
    float x = 0.0f, y = 0.0f;
    float u = 0.0f, v = 0.0f;
    float alpha = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
    float mode = 0.0f;
};
static_assert(sizeof(PanelVertex) == 40, "the vertex layout is shared with the shaders");

struct PanelRect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

// A placement value in pixels: value x extent when 0 <= value <= 1, else the value itself.
float panelPixels(float value, float extent);
// The panel rectangle in a W x H viewport, anchored by "center", "right" or the left edge.
PanelRect placePanel(const TextPanelParams& params, float viewportW, float viewportH);

// The font's line height for line steps: max(lineAdvance, cellHeight, 1).
float panelLineHeight(const ColorFont& font);

// Appends a solid rectangle (six vertices) when w > 0, h > 0 and alpha > 0.
void pushPanelQuad(std::vector<PanelVertex>& out, float x, float y, float w, float h,
                   const ColorValue& color, float alpha);

// Width of the widest line at `scale`; bytes the font lacks are skipped.
float measurePanelText(const ColorFont& font, const TextPanelParams& params,
                       const std::string& text, float scale);

// Appends the glyph quads of a text with its top-left at (x, y). A positive lineSpacing scales
// the cell height per line; otherwise lines step by the line height and the params' lineSpacing.
void drawPanelText(std::vector<PanelVertex>& out, const ColorFont& font,
                   const TextPanelParams& params, const std::string& text, float x, float y,
                   float scale, const ColorValue& tint, float alpha, float lineSpacing);

} // namespace velmora
