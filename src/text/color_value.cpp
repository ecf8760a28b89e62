#include "text/color_value.h"

namespace velmora {

namespace {

// jsonFloat saturates numbers beyond float range instead of converting them out of range.
void takeNumber(const JsonValue& value, float& component) {
    component = jsonFloat(value, component);
}

} // namespace

ColorValue readColorValue(const JsonValue& value, const ColorValue& defaults) {
    ColorValue color = defaults;
    if (value.type == JsonType::Array && value.array.size() >= 3) {
        takeNumber(value.array[0], color.r);
        takeNumber(value.array[1], color.g);
        takeNumber(value.array[2], color.b);
        if (value.array.size() >= 4) takeNumber(value.array[3], color.a);
    } else if (value.type == JsonType::Object) {
        takeNumber(jsonGet(value, "r"), color.r);
        takeNumber(jsonGet(value, "g"), color.g);
        takeNumber(jsonGet(value, "b"), color.b);
        takeNumber(jsonGet(value, "a"), color.a);
    }
    // Applies to the defaults too, whatever the source: one rule for every colour field.
    if (color.r > 1.0f || color.g > 1.0f || color.b > 1.0f || color.a > 1.0f) {
        color.r /= 255.0f;
        color.g /= 255.0f;
        color.b /= 255.0f;
        color.a /= 255.0f;
    }
    return color;
}

ColorValue readColorParam(const JsonValue& params, const char* key, const ColorValue& defaults) {
    return readColorValue(jsonGet(params, key), defaults);
}

} // namespace velmora
