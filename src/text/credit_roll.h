// The credit roll's layout: a panel with a header and role/name/subtitle rows that scroll
// upwards through the content band ("scroll") or show one row at a time ("blocks"), the whole
// fading in and out with the effect. A pure function of the params, the font, the local time
// and the viewport, so the same time always gives the same picture.
//
// Does not: touch GL (lower_third.h draws both overlays) or keep state between frames.
#pragma once

#include <cstdint>
#include <vector>

#include "text/text_panel.h"

namespace velmora {

// Opacity of the whole roll at time t of an effect lasting `duration` seconds (at least 0.1):
// ramps over fadeDuration at both ends; 1 throughout when fadeDuration is 0.
float creditRollFade(float t, float duration, float fadeDuration);

struct CreditBlock {
    int32_t index = 0; // the entry shown
    float fade = 1.0f; // its opacity within its block
};

// Which entry the "blocks" mode shows at time t, and how far it has faded in or out.
// blockDuration is positive (the params hold it at 0.1 or more).
CreditBlock creditBlockAt(float t, float blockDuration, float fadeDuration, int32_t entryCount);

// How far the "scroll" mode has moved: scrollSpeed x t wrapped to the cycle (0 when the cycle
// is not positive).
float creditScrollOffset(float t, float scrollSpeed, float cycle);

// Rebuilds `out` with the roll at time t (seconds) of an effect lasting `duration` seconds, in a
// viewport of W x H pixels. Keeps the list's capacity.
void buildCreditRoll(const TextPanelParams& params, const ColorFont& font, float t, float duration,
                     float viewportW, float viewportH, std::vector<PanelVertex>& out);

} // namespace velmora
