/*
 * Holds the static tables behind the key lookups: arrays of ConfigKey grouped into KeySections,
 * one row of kSections per SectionId, and kBuiltins pairing each lowercased built-in type with its
 * params section. The public functions only index or scan these arrays, so every pointer and
 * reference they return points into storage that lives for the whole program. keySection depends
 * on kSections being in SectionId order. findKey searches a section's own rows and then follows
 * its `also` pointer, which is how a blend's params take in the transition params without
 * repeating them.
 */
#include "config/config_keys.h"

#include <iterator>

namespace velmora {

namespace {

using K = KeyKind;

// ---------------------------------------------------------------------------------------------
// Sections of the file

const ConfigKey kTop[] = {
    {"$schema", K::String, "",
     "the JSON Schema editors check the file against; not read by the player"},
    {"schemaVersion", K::String, "", "\"native-runtime/v1\" (exactly) selects the timeline form"},
    {"globals", K::Object, "", "window size, full screen and looping"},
    {"assets", K::Object, "{}",
     "aliases: \"name\": \"path\"; a path written @name means that path"},
    {"audio", K::Object, "", "the music"},
    {"fallbackImage", K::String, "\"assets/images/Logo.png\"",
     "picture used where an image is missing"},
    {"imagePath", K::String, "", "older name of fallbackImage, read when that is absent"},
    {"entries", K::Array, "", "the timeline (timeline form)"},
    {"scenes", K::Array, "", "scenes played one after another (older form)"},
    {"transitions", K::Object, "{}", "per scene name: how that scene hands over to the next"},
};

// Default texts are JSON, so numbers and booleans appear bare. "1280" is the number 1280, while ""
// states no default at all.
const ConfigKey kGlobals[] = {
    {"width", K::Integer, "1280", "window width; fractions are truncated"},
    {"height", K::Integer, "720", "window height; fractions are truncated"},
    {"fullscreen", K::Bool, "false", "play full screen at the desktop's size"},
    {"loop", K::Bool, "true", "wrap around at the end of the show instead of stopping"},
};

// "bpm" has no stated default. The empty text means the table fixes no value, not that the default
// is an empty string.
const ConfigKey kAudio[] = {
    {"path", K::String, "", "the music file; empty or absent plays silently"},
    {"volume", K::Number, "1.0", "clamped to 0...1 by the player"},
    {"startOffset", K::Number, "0.0", "seconds into the music at the start of the show"},
    {"bpm", K::Number, "", "the music's tempo, for params tracks given in beats"},
    {"beatOffset", K::Number, "0.0", "seconds of the music at which beat 0 falls"},
};

// A default of "\"\"" is the JSON empty string, which is a stated value. That differs from "",
// which means no stated default.
const ConfigKey kEntry[] = {
    {"id", K::String, "\"\"", "name of the entry, used in the log"},
    {"type", K::String, "\"\"", "effect type: finds the shaders, or names a built-in kind"},
    {"scene", K::String, "\"\"",
     "scene name; \"*\" for an overlay over the whole show, in no scene"},
    {"start", K::Number, "0", "start time in seconds"},
    {"duration", K::Number, "5", "seconds; a duration of 0 or less never ends"},
    {"delay", K::Number, "0", "seconds"},
    {"overlay", K::Bool, "false", "drawn blended over the base effect"},
    {"layer", K::Integer, "0", "overlay order; truncated to a whole number"},
    {"enabled", K::Bool, "true", "false drops the entry"},
    {"params", K::Object, "", "the effect's own settings, passed to the effect as they are"},
};

// The table records only that "entries" is an array. No KeySection pointer here describes the
// shape of its elements.
const ConfigKey kScene[] = {
    {"id", K::String, "\"\"", "scene name"},
    {"enabled", K::Bool, "true", "false drops the scene"},
    {"entries", K::Array, "", "the scene's entries, played together from the scene's start"},
};

// The keys a transition's "params" object may hold are not nested here. They form the
// TransitionParams section of their own.
const ConfigKey kTransition[] = {
    {"type", K::String, "\"fade\"", "transition name: fade, wipe, dots, burning, ..."},
    {"duration", K::Number, "0", "seconds; 0 takes the whole overlap"},
    {"params", K::Object, "", "settings of the transition shader (softness, noiseScale, ...)"},
};

// The channel rows match the channelAliases lists in effect_spec.cpp, which is what the reader
// actually consults. An alias added there without a row here is unknown to findKey. This section
// is built with VELMORA_OPEN_SECTION, so its uniformsToo flag is set.
const ConfigKey kCommonParams[] = {
    {"alpha", K::NumberTrack, "1", "opacity of the effect"},
    {"timeScale", K::Number, "1", "speed of the effect's clock"},
    {"blendMode", K::String, "\"alpha\"", "how an overlay is laid over: \"alpha\" or \"additive\""},
    {"bufferFormat", K::String, "\"rgba8\"",
     "buffer pass targets: \"rgba8\", \"rgba16f\" or \"rgba32f\" (\"rgba32f\" with bound "
     "channels)"},
    {"channels", K::Object, "",
     "the passes' channels, shaped as channels.json; overrides its channels one by one"},
    {"image", K::String, "", "picture of input channel 0"},
    {"imagePath", K::String, "", "picture of input channel 0"},
    {"texture", K::String, "", "picture of input channel 0"},
    {"channel0", K::String, "", "picture of input channel 0"},
    {"iChannel0", K::String, "", "picture of input channel 0"},
    {"uTex", K::String, "", "picture of input channel 0"},
    {"uTexture", K::String, "", "picture of input channel 0"},
    {"uBackground", K::String, "", "picture of input channel 0"},
    {"uTexA", K::String, "", "picture of input channel 0"},
    {"channel1", K::String, "", "picture of input channel 1"},
    {"iChannel1", K::String, "", "picture of input channel 1"},
    {"uTexB", K::String, "", "picture of input channel 1"},
    {"channel2", K::String, "", "picture of input channel 2"},
    {"iChannel2", K::String, "", "picture of input channel 2"},
    {"channel3", K::String, "", "picture of input channel 3"},
    {"iChannel3", K::String, "", "picture of input channel 3"},
};

// Both "start" and its older name "startTime" have rows. A file using either name finds a key.
const ConfigKey kTimelineStep[] = {
    {"start", K::Number, "0", "seconds into the entry"},
    {"startTime", K::Number, "0", "older name of start"},
    {"duration", K::Number, "1", "seconds"},
    {"effect", K::Effect, "", "the effect shown"},
};

// Each element of a creditroll's "entries" array is checked against these three rows.
const ConfigKey kCreditEntry[] = {
    {"role", K::String, "\"\"", "left column (\\n starts a line)"},
    {"name", K::String, "\"\"", "right column"},
    {"subtitle", K::String, "\"\"", "smaller line under the name"},
};

// A child lists only "type" and "params". deriveChildSpec takes the child's start, duration, layer
// and scene from the parent entry.
const ConfigKey kChildEffect[] = {
    {"type", K::String, "\"\"", "effect type"},
    {"params", K::Object, "", "the effect's settings; @ aliases are not resolved here"},
};

// Every row here is a NumberTrack, so each may be a plain number or a keyed track. The same
// section serves a transition's params and, through `also`, a blend's params.
const ConfigKey kTransitionParams[] = {
    {"startDelay", K::NumberTrack, "0", "seconds before the mix starts moving"},
    {"softness", K::NumberTrack, "", "width of the soft edge"},
    {"bands", K::NumberTrack, "", "number of bands or curtains"},
    {"rotation", K::NumberTrack, "", "angle of a wipe in degrees"},
    {"rotationDeg", K::NumberTrack, "", "older name of rotation"},
    {"blockSize", K::NumberTrack, "", "pixel block size"},
    {"blockSizePx", K::NumberTrack, "", "older name of blockSize"},
    {"noiseScale", K::NumberTrack, "", "size of the noise"},
    {"noiseSpeed", K::NumberTrack, "", "speed of the noise"},
    {"noiseThreshold", K::NumberTrack, "", "threshold of the noise"},
    {"waveAmplitude", K::NumberTrack, "", "height of the waves"},
    {"dotFrequency", K::NumberTrack, "", "number of dots"},
    {"dotPower", K::NumberTrack, "", "shape of the dots"},
};

// ---------------------------------------------------------------------------------------------
// Params of the built-in kinds

const ConfigKey kImage[] = {
    {"fit", K::String, "\"stretch\"", "\"stretch\", \"contain\" or \"cover\""},
};

// Colour defaults are written as four-component JSON arrays, [r, g, b, a].
const ConfigKey kBitmapText[] = {
    {"text", K::String, "\"HELLO\"", "the text"},
    {"textPosX", K::Number, "50", "pixels from the left"},
    {"textPosY", K::Number, "50", "pixels from the top"},
    {"scale", K::Number, "8", "pixels per font pixel"},
    {"spacing", K::Number, "1", "space between characters"},
    {"lineSpacing", K::Number, "1.2", "space between lines"},
    {"textColor", K::Color, "[1, 1, 1, 1]", "colour of the text"},
    {"bgColor", K::Color, "[0, 0, 0, 0]", "colour behind the text"},
};

// Most defaults here are empty, meaning the table states no fixed value. Only the two on/off
// switches state false.
const ConfigKey kKineticText[] = {
    {"text", K::String, "", "the text; \\n starts a line"},
    {"fontPath", K::String, "", "a colour font description (JSON)"},
    {"x", K::Number, "", "horizontal place: a fraction of the frame, or pixels above 1"},
    {"y", K::Number, "", "top of the block: a fraction of the frame, or pixels above 1"},
    {"positionX", K::Number, "", "longer name of x"},
    {"positionY", K::Number, "", "longer name of y"},
    {"position", K::Array, "", "[x, y]"},
    {"scale", K::Number, "", "size of the font"},
    {"tracking", K::Number, "", "extra pixels between characters"},
    {"lineSpacing", K::Number, "", "line height in lines"},
    {"align", K::String, "", "\"left\", \"center\" or \"right\""},
    {"animation", K::String, "", "\"wave\", \"typeon\", \"punch\", \"scramble\" or \"explode\""},
    {"revealMode", K::String, "", "\"character\", \"word\" or \"none\""},
    {"stagger", K::Number, "", "seconds between characters"},
    {"writeSpeed", K::Number, "", "characters per second"},
    {"waveAmount", K::Number, "", "height of the wave"},
    {"waveSpeed", K::Number, "", "speed of the wave"},
    {"punchAmount", K::Number, "", "size of the punch"},
    {"punchDecay", K::Number, "", "how fast the punch settles"},
    {"scrambleDuration", K::Number, "", "seconds a character scrambles"},
    {"scrambleRate", K::Number, "", "scrambled glyphs per second"},
    {"explodeAmount", K::Number, "", "how far characters fly"},
    {"explodeSpeed", K::Number, "", "speed of the explosion"},
    {"explodeSpin", K::Number, "", "spin of the characters"},
    {"explodeFade", K::Number, "", "fade while exploding, 0...1"},
    {"outlineGlowEnabled", K::Bool, "false", "draw a glow round the glyphs"},
    {"outlineGlowColor", K::Color, "", "colour of the glow"},
    {"outlineGlowIntensity", K::Number, "", "strength of the glow"},
    {"outlineGlowRadius", K::Number, "", "radius of the glow"},
    {"glitchEnabled", K::Bool, "false", "glitch the text"},
    {"glitchStyle", K::String, "", "\"digital\", \"vhs\" or \"corrupt\""},
    {"glitchAmount", K::Number, "", "strength of the glitch"},
    {"glitchRate", K::Number, "", "glitches per second"},
    {"glitchJitter", K::Number, "", "jitter of the glitch"},
    {"glitchFlicker", K::Number, "", "flicker of the glitch"},
};

// The lower third and the credit roll share one panel and one reader.
const ConfigKey kPanel[] = {
    {"fontPath", K::String, "", "a colour font description (JSON)"},
    {"x", K::Number, "", "left edge: a fraction of the frame, or pixels above 1"},
    {"y", K::Number, "", "top edge: a fraction of the frame, or pixels above 1"},
    {"width", K::Number, "", "panel width: a fraction of the frame, or pixels above 1"},
    {"height", K::Number, "", "panel height: a fraction of the frame, or pixels above 1"},
    {"padding", K::Number, "", "pixels inside the panel"},
    {"tracking", K::Number, "", "extra pixels between characters"},
    {"anchor", K::String, "", "which corner x and y place"},
    {"panelColor", K::Color, "", "colour of the panel"},
    {"accentColor", K::Color, "", "colour of the accent bar"},
    {"lineColor", K::Color, "", "colour of the line"},
    {"textTint", K::Color, "", "colour of the text"},
    {"title", K::String, "", "lower third: the title"},
    {"subtitle", K::String, "", "lower third: the line under the title"},
    {"label", K::String, "", "lower third: the small label"},
    {"titleScale", K::Number, "", "size of the title"},
    {"subtitleScale", K::Number, "", "size of the subtitle"},
    {"subtitleLineSpacing", K::Number, "", "line height of the subtitle"},
    {"labelScale", K::Number, "", "size of the label"},
    {"labelColor", K::Color, "", "colour of the label"},
    {"accentWidth", K::Number, "", "width of the accent bar"},
    {"enter", K::String, "", "\"slide-left\", \"slide-right\" or \"none\""},
    {"enterDuration", K::Number, "", "seconds of the entrance"},
    {"showLine", K::Bool, "", "draw the line"},
    {"mode", K::String, "", "credit roll: \"scroll\" or \"blocks\""},
    {"header", K::String, "", "credit roll: the heading"},
    {"entries", K::Array, "", "credit roll: rows of {\"role\", \"name\", \"subtitle\"}"},
    {"align", K::String, "", "credit roll: \"columns\" or \"center\""},
    {"panelEnabled", K::Bool, "true", "draw the panel"},
    {"showPanel", K::Bool, "true", "older name of panelEnabled"},
    {"showHeader", K::Bool, "", "draw the heading"},
    {"showLines", K::Bool, "", "draw the lines"},
    {"headerScale", K::Number, "", "size of the heading"},
    {"roleScale", K::Number, "", "size of the roles"},
    {"nameScale", K::Number, "", "size of the names"},
    {"lineSpacing", K::Number, "", "line height"},
    {"rowSpacing", K::Number, "", "pixels between rows"},
    {"roleColumnWidth", K::Number, "", "width of the role column"},
    {"scrollSpeed", K::Number, "", "pixels per second"},
    {"blockDuration", K::Number, "", "seconds per row in \"blocks\" mode"},
    {"fadeDuration", K::Number, "", "seconds of the fades"},
    {"headerTint", K::Color, "", "colour of the heading"},
    {"roleTint", K::Color, "", "colour of the roles"},
    {"nameTint", K::Color, "", "colour of the names"},
    {"subtitleTint", K::Color, "", "colour of the subtitles"},
};

// Unlike the panel and kinetic text tables, nearly every row here states its default. A "height"
// of 0 is a real value that follows the shape.
const ConfigKey kShapeText[] = {
    {"svgPath", K::String, "\"assets/logos/demo_shape_text.svg\"", "the SVG file"},
    {"x", K::Number, "0.5", "horizontal place: a fraction of the frame, or pixels above 1"},
    {"y", K::Number, "0.45", "vertical place: a fraction of the frame, or pixels above 1"},
    {"width", K::Number, "0.58", "width: a fraction of the frame, or pixels above 1"},
    {"height", K::Number, "0", "height; 0 follows the shape"},
    {"anchor", K::String, "\"center\"", "which point x and y place"},
    {"rotation", K::Number, "0", "degrees"},
    {"animation", K::String, "\"pulse\"", "\"pulse\", \"reveal\" or \"wave\""},
    {"glow", K::Number, "1", "strength of the glow"},
    {"edge", K::Number, "1", "strength of the edge"},
    {"fillColor", K::Color, "", "colour of the shape"},
    {"glowColor", K::Color, "", "colour of the glow"},
    {"pulseAmount", K::Number, "0.06", "size of the pulse"},
    {"pulseSpeed", K::Number, "2", "speed of the pulse"},
    {"waveAmount", K::Number, "0", "height of the wave"},
    {"waveSpeed", K::Number, "3", "speed of the wave"},
    {"scanSpeed", K::Number, "4", "speed of the scan line"},
    {"revealSpeed", K::Number, "1.2", "speed of the reveal"},
    {"rasterWidth", K::Integer, "1024", "width of the mask"},
    {"rasterHeight", K::Integer, "512", "height of the mask"},
};

// The mix's transition settings ("softness", "bands", ...) are not repeated here. The blend row of
// kBuiltins links them in through `also`.
const ConfigKey kBlend[] = {
    {"source", K::Effect, "", "the effect mixed from"},
    {"target", K::Effect, "", "the effect mixed to"},
    {"mixMode", K::String, "\"fade\"", "a transition name"},
    {"startTime", K::Number, "0", "seconds before the mix starts"},
    {"blendDuration", K::Number, "", "length of the mix; default: the rest of the entry"},
};

// Each element of "steps" is checked against the TimelineStep section.
const ConfigKey kTimelineBlend[] = {
    {"steps", K::Array, "", "{\"start\", \"duration\", \"effect\"}, shown in turn"},
    {"loop", K::Bool, "true", "repeat the steps"},
};

// Both children are Effect values: {"type", "params"} objects.
const ConfigKey kChain[] = {
    {"source", K::Effect, "", "drawn off-screen first"},
    {"postProcess", K::Effect, "", "drawn over it, reading it on iChannel0"},
};

// This section is opened in kBuiltins, so keys other than these two are passed on to the shader's
// uniforms.
const ConfigKey kGlitch[] = {
    {"style", K::String, "", "picks glitch/Glitch<Style>.frag"},
    {"startDelay", K::Number, "0", "seconds the input is shown untouched"},
};

// Builds a KeySection aggregate whose count comes from std::size of the array itself, so a row
// added to a table is counted automatically. std::size rejects a pointer at compile time.
// uniformsToo is false and `also` keeps its nullptr default.
#define VELMORA_SECTION(name, text, keys)                                                          \
    KeySection {                                                                                   \
        name, text, keys, std::size(keys), false                                                   \
    }
// Same as above but sets uniformsToo, for params whose unlisted members go on to shader uniforms.
#define VELMORA_OPEN_SECTION(name, text, keys)                                                     \
    KeySection {                                                                                   \
        name, text, keys, std::size(keys), true                                                    \
    }

// The rows must stay in SectionId order because keySection indexes this array by the enum's value.
// Swapping two rows still compiles but returns the wrong section.
const KeySection kSections[] = {
    VELMORA_SECTION("top", "A Velmora show", kTop),
    VELMORA_SECTION("globals", "Window settings", kGlobals),
    VELMORA_SECTION("audio", "The music", kAudio),
    VELMORA_SECTION("entry", "One effect on the timeline", kEntry),
    VELMORA_SECTION("scene", "A scene of the older form", kScene),
    VELMORA_SECTION("transition", "How a scene hands over to the next", kTransition),
    VELMORA_OPEN_SECTION("params", "Settings every effect reads", kCommonParams),
    VELMORA_SECTION("step", "One step of a timeline_blend", kTimelineStep),
    VELMORA_SECTION("credit", "One row of a credit roll", kCreditEntry),
    VELMORA_SECTION("effect", "A child effect of a composite", kChildEffect),
    VELMORA_SECTION("transitionParams", "Settings of a transition's mix", kTransitionParams),
};
// Catches only a mismatch in count. Adding a SectionId without a row here, or a row without an id,
// fails the build, but the order is not checked.
static_assert(std::size(kSections) == static_cast<size_t>(SectionId::Count),
              "one section per SectionId");

// One built-in effect kind: its lowercase type name and the section its params are checked
// against.
struct BuiltinKind {
    const char* type;
    KeySection params;
};

// lowerthird and creditroll share kPanel under different section names. The blend row is written
// out in full to set `also` to the TransitionParams element of kSections, which is defined above
// with static storage. Row order is the order builtinKindName exposes.
const BuiltinKind kBuiltins[] = {
    {"image", VELMORA_SECTION("params:image", "A picture over the whole frame", kImage)},
    {"bitmaptext",
     VELMORA_SECTION("params:bitmaptext", "Text in the 5 x 7 bitmap font", kBitmapText)},
    {"kinetictext",
     VELMORA_SECTION("params:kinetictext", "Animated text in a colour font", kKineticText)},
    {"lowerthird", VELMORA_SECTION("params:lowerthird", "A caption panel", kPanel)},
    {"creditroll", VELMORA_SECTION("params:creditroll", "Rolling or blocked credits", kPanel)},
    {"shapetext", VELMORA_SECTION("params:shapetext", "An SVG logo drawn glowing", kShapeText)},
    {"blend",
     {"params:blend", "Two effects mixed by a transition", kBlend, std::size(kBlend), false,
      &kSections[static_cast<size_t>(SectionId::TransitionParams)]}},
    {"timeline_blend",
     VELMORA_SECTION("params:timeline_blend", "Effects shown in turn", kTimelineBlend)},
    {"chain", VELMORA_SECTION("params:chain", "An effect post-processed by another", kChain)},
    {"glitch", VELMORA_OPEN_SECTION("params:glitch", "A glitch over channel 0", kGlitch)},
};

#undef VELMORA_SECTION
#undef VELMORA_OPEN_SECTION

} // namespace

// No bounds check. SectionId::Count is not a valid argument, since it indexes one past the last
// row.
const KeySection& keySection(SectionId id) {
    return kSections[static_cast<size_t>(id)];
}

// Ten kinds, from "image" to "glitch", in table order.
size_t builtinKindCount() {
    return std::size(kBuiltins);
}

// The index must be below builtinKindCount(). It is not checked.
const char* builtinKindName(size_t index) {
    return kBuiltins[index].type;
}

// Same index rule as builtinKindName.
const KeySection& builtinKindParams(size_t index) {
    return kBuiltins[index].params;
}

// Compares exactly and case-sensitively, so "Image" returns nullptr. The caller must lowercase
// first. A miss means a shader effect.
const KeySection* builtinParamsFor(const std::string& lowercaseType) {
    for (const BuiltinKind& kind : kBuiltins)
        if (lowercaseType == kind.type) return &kind.params;
    return nullptr;
}

// A section's own rows shadow same-named rows of `also`. For a blend, "startTime" is found in
// kBlend. "softness" is not among kBlend's five rows, so the search recurses into TransitionParams
// and returns its NumberTrack row. The lookup is case-sensitive.
const ConfigKey* findKey(const KeySection& section, const std::string& name) {
    for (size_t i = 0; i < section.count; ++i)
        if (name == section.keys[i].name) return &section.keys[i];
    return section.also != nullptr ? findKey(*section.also, name) : nullptr;
}

// No default label, so the compiler can warn when a new KeyKind lacks a case. Any, and any value
// outside the enumerators, falls through to "any".
const char* keyKindName(KeyKind kind) {
    switch (kind) {
    case K::Number:
        return "number";
    case K::NumberTrack:
        return "number or track";
    case K::Integer:
        return "integer";
    case K::Bool:
        return "boolean";
    case K::String:
        return "string";
    case K::Object:
        return "object";
    case K::Array:
        return "array";
    case K::Color:
        return "colour";
    case K::Effect:
        return "effect object";
    case K::Any:
        break;
    }
    return "any";
}

} // namespace velmora
