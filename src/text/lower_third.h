// The broadcast overlays "lowerthird" and "creditroll": one state record, owned by the effect
// instance, holding the parsed params, the instance's own colour font and a dynamic vertex
// buffer. Every frame the whole vertex list (panels, rules and glyphs, in drawing order) is
// rebuilt from the local time and drawn in one call; the overlays have no other state.
//
// The lower third is a translucent panel with an accent bar, rules, a boxed label, a title and a
// subtitle that slides and fades in; the credit roll's layout lives in credit_roll.h.
// Does not: compile the program (the effect instance does) or set the layer's blend state (the
// overlays always blend normally and set that themselves).
// Ownership: the state owns its font texture, vertex array and buffer; releaseLowerThird frees
// them exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "gpu/gl_api.h"
#include "gpu/vertex_store.h"
#include "text/color_font.h"
#include "text/text_panel.h"

namespace velmora {

struct LowerThirdState {
    TextPanelParams params; // params.creditRoll selects the credit roll
    ColorFont font;
    VertexStore vertexStore;
    std::vector<PanelVertex> vertices;
    float time = 0.0f;      // local time of the last frame, seconds
    float duration = 5.0f;  // the entry's duration, seconds
    float textScale = 1.0f; // render pixels per layout pixel
};

// Rebuilds `out` with the lower third at local time t in a W x H viewport (keeps capacity).
void buildLowerThird(const TextPanelParams& params, const ColorFont& font, float t, float viewportW,
                     float viewportH, std::vector<PanelVertex>& out);

// Parses the params, loads the font (which logs its own "[KTEXT]" lines on failure) and creates
// the vertex array and buffer. False when the font cannot be loaded: nothing is left to release
// then, and the caller disables the effect.
bool setupLowerThird(LowerThirdState& state, const JsonValue& params, bool creditRoll,
                     float duration, const std::string& baseDir);

// Stores t and D, rebuilds the overlay for a width x height viewport and draws it with
// `program`, blending normally. Nothing when the font or the program is missing or the list is
// empty. Leaves no vertex array or program bound.
void drawLowerThird(LowerThirdState& state, GLuint program, float time, float duration,
                    int32_t width, int32_t height);

// Frees the font texture, the vertex array and the buffer; safe on a default or released state.
void releaseLowerThird(LowerThirdState& state);

} // namespace velmora
