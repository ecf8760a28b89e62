// The colour syntax shared by the text overlays: a JSON array [r, g, b] or [r, g, b, a], or an
// object {"r", "g", "b", "a"}, read over a default colour so that every component the value does
// not give keeps its default. Components above 1 mark the 0..255 scale: then all four are divided
// by 255 (the default alpha included, so write an explicit alpha of 255 for an opaque colour).
//
// Does not: accept hexadecimal or named colours, or clamp anything.
#pragma once

#include "config/json.h"

namespace velmora {

struct ColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// The colour read from value over defaults; a value of any other kind gives the defaults.
ColorValue readColorValue(const JsonValue& value, const ColorValue& defaults);
// The colour of params[key] over defaults (a missing key gives the defaults).
ColorValue readColorParam(const JsonValue& params, const char* key, const ColorValue& defaults);

} // namespace velmora
