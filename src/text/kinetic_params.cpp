/*
 * Turns the JSON params of the kinetic text effect into a KineticTextParams record. It starts from
 * the struct's defaults and overwrites each field only when the JSON supplies a usable value,
 * passing the current default as every reader's fallback. Numeric fields then go through a floor
 * or a [0, 1] clamp, so the layout and draw code receive values inside those ranges. The position
 * can come from either of two scalar keys or from a "position" array.
 */
#include "text/kinetic_text.h"
#include "text/text_params.h"

namespace velmora {

namespace {

// Values above 1 become 1 and values below 0 become 0, for fields used as opacities or fractions.
float unitClamp(float v) {
    if (v > 1.0f) return 1.0f;
    if (v < 0.0f) return 0.0f;
    return v;
}

// The first of the keys that holds a number, else element `index` of "position", else fallback.
float readPosition(const JsonValue& params, const char* key, const char* longKey, int32_t index,
                   float fallback) {
    // The short key wins over the long one, and both win over the array. For example,
    // {"position":[0.3,0.6],"y":0.1} gives x 0.3 and y 0.1.
    const JsonValue& direct = jsonGet(params, key);
    if (direct.type == JsonType::Number) return static_cast<float>(direct.number);
    const JsonValue& named = jsonGet(params, longKey);
    if (named.type == JsonType::Number) return static_cast<float>(named.number);
    const JsonValue& element = jsonAt(jsonGet(params, "position"), index);
    if (element.type == JsonType::Number) return static_cast<float>(element.number);
    return fallback;
}

} // namespace

KineticTextParams parseKineticTextParams(const JsonValue& params) {
    KineticTextParams p;
    // Anything other than an object, including null or an array, returns the untouched defaults.
    if (params.type != JsonType::Object) return p;

    p.text = toMultiLineText(jsonString(jsonGet(params, "text"), p.text.c_str()));
    // An empty text is replaced by a fixed one-line string, so an empty string never reaches the
    // layout.
    if (p.text.empty()) p.text = "WE ARE THE SIGNAL";
    p.fontPath = jsonString(jsonGet(params, "fontPath"), kDefaultColorFontPath);
    if (p.fontPath.empty()) p.fontPath = kDefaultColorFontPath;
    p.x = readPosition(params, "x", "positionX", 0, p.x);
    p.y = readPosition(params, "y", "positionY", 1, p.y);
    // The floors given to atLeast keep divisors and scale factors away from zero. Scale,
    // writeSpeed, punchDecay and explodeSpeed get 0.01, and lineSpacing gets 0.1.
    p.scale = atLeast(readFloatParam(params, "scale", p.scale), 0.01f);
    p.tracking = readFloatParam(params, "tracking", p.tracking);
    p.lineSpacing = atLeast(readFloatParam(params, "lineSpacing", p.lineSpacing), 0.1f);
    p.align = jsonString(jsonGet(params, "align"), p.align.c_str());
    p.alpha = unitClamp(readFloatParam(params, "alpha", p.alpha));
    p.blendMode = jsonString(jsonGet(params, "blendMode"), p.blendMode.c_str());
    p.revealMode = jsonString(jsonGet(params, "revealMode"), p.revealMode.c_str());
    p.animation = jsonString(jsonGet(params, "animation"), p.animation.c_str());
    p.stagger = atLeast(readFloatParam(params, "stagger", p.stagger), 0.0f);
    p.writeSpeed = atLeast(readFloatParam(params, "writeSpeed", p.writeSpeed), 0.01f);
    p.waveAmount = readFloatParam(params, "waveAmount", p.waveAmount);
    p.waveSpeed = readFloatParam(params, "waveSpeed", p.waveSpeed);
    p.punchAmount = atLeast(readFloatParam(params, "punchAmount", p.punchAmount), 0.0f);
    p.punchDecay = atLeast(readFloatParam(params, "punchDecay", p.punchDecay), 0.01f);
    p.scrambleDuration =
        atLeast(readFloatParam(params, "scrambleDuration", p.scrambleDuration), 0.0f);
    p.scrambleRate = atLeast(readFloatParam(params, "scrambleRate", p.scrambleRate), 1.0f);
    p.explodeAmount = atLeast(readFloatParam(params, "explodeAmount", p.explodeAmount), 0.0f);
    p.explodeSpeed = atLeast(readFloatParam(params, "explodeSpeed", p.explodeSpeed), 0.01f);
    p.explodeSpin = readFloatParam(params, "explodeSpin", p.explodeSpin);
    p.explodeFade = unitClamp(readFloatParam(params, "explodeFade", p.explodeFade));
    // The fallback here is a literal false, not the current field.
    p.outlineGlowEnabled = jsonBool(jsonGet(params, "outlineGlowEnabled"), false);
    p.outlineGlowIntensity =
        atLeast(readFloatParam(params, "outlineGlowIntensity", p.outlineGlowIntensity), 0.0f);
    p.outlineGlowRadius =
        atLeast(readFloatParam(params, "outlineGlowRadius", p.outlineGlowRadius), 0.0f);
    const JsonValue& glow = jsonGet(params, "outlineGlowColor");
    // An array shorter than three entries is ignored whole. Entries beyond the third are not read,
    // and each non-numeric entry keeps its default component.
    if (glow.type == JsonType::Array && glow.array.size() >= 3) {
        for (int32_t i = 0; i < 3; ++i) {
            p.outlineGlowColor[i] = jsonFloat(glow.array[i], p.outlineGlowColor[i]);
        }
    }
    p.glitchEnabled = jsonBool(jsonGet(params, "glitchEnabled"), false);
    p.glitchStyle = jsonString(jsonGet(params, "glitchStyle"), p.glitchStyle.c_str());
    p.glitchAmount = atLeast(readFloatParam(params, "glitchAmount", p.glitchAmount), 0.0f);
    p.glitchJitter = atLeast(readFloatParam(params, "glitchJitter", p.glitchJitter), 0.0f);
    p.glitchFlicker = unitClamp(readFloatParam(params, "glitchFlicker", p.glitchFlicker));
    // The floor of 0.1 keeps glitchRate above zero.
    p.glitchRate = atLeast(readFloatParam(params, "glitchRate", p.glitchRate), 0.1f);
    return p;
}

} // namespace velmora
