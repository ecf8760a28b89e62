/*
 * Walks a list of effect specs in build order and collects, without duplicates, every picture path
 * their builds will load, plus whether any of them binds the music channel. effectInputs seeds a
 * PictureList with the fallback path and hands each spec to addEffect at depth 0. addEffect
 * recurses into chain, blend and timeline_blend children through deriveChildSpec, adds the
 * colour-font atlas of text effects, then adds the channel pictures. The fallback picture is added
 * at most once, at the first effect whose channel 0 and image path are both empty, so it sits
 * where a build would first ask for it.
 */
#include "effects/effect_pictures.h"

#include <algorithm>

#include "effects/catalogue.h"
#include "effects/shader_sources.h"
#include "resources/locator.h"
#include "text/color_font.h"
#include "text/kinetic_text.h"
#include "text/text_panel.h"

namespace velmora {

namespace {

// Composites refuse deeper nests long before this.
constexpr int kMaxDepth = 64;

// The result being built, with the fallback path and whether it has been placed; fallbackListed
// stops later effects from adding the fallback again.
struct PictureList {
    EffectInputs inputs;
    std::string fallbackImage;
    bool fallbackListed = false;
};

// A linear search keeps first-seen order, so the list follows the order in which builds first ask
// for each file; adding "a.png", "b.png", "a.png" leaves [a.png, b.png], and empty paths are
// dropped.
void add(PictureList& list, const std::string& path) {
    std::vector<std::string>& paths = list.inputs.pictures;
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
}

// No resolved description path means no atlas. Otherwise the description file is read and parsed,
// its texture name is taken, and the atlas path is resolved against the description's own path.
void addColorFontAtlas(PictureList& list, const std::string& baseDir, const std::string& font) {
    const std::string json = resolveColorFontPath(baseDir, font);
    if (json.empty()) return;
    ColorFont description;
    const std::string texture =
        readColorFontDescription(parseJson(readTextFile(json)), description);
    if (!texture.empty()) add(list, resolveColorFontAtlasPath(baseDir, json, texture));
}

void addEffect(PictureList& list, const EffectSpec& spec, int depth) {
    // The depth cap ends runaway recursion, and CPU-only types contribute nothing, as their loader
    // skips them.
    if (depth > kMaxDepth || isCpuOnlyType(spec.type)) return;
    const std::string type = lowercaseType(spec.type);
    const JsonValue& params = spec.params;
    if (type == "chain" || type == "blend") {
        // chain pairs "source" with "postProcess" and blend pairs it with "target"; the suffix
        // names the second child for deriveChildSpec.
        const char* const second = type == "chain" ? "postProcess" : "target";
        const char* const suffix = type == "chain" ? "post" : "target";
        const JsonValue& source = jsonGet(params, "source");
        const JsonValue& other = jsonGet(params, second);
        // The builder makes both children only when both are objects.
        if (source.type != JsonType::Object || other.type != JsonType::Object) return;
        addEffect(list, deriveChildSpec(source, spec, "source"), depth + 1);
        addEffect(list, deriveChildSpec(other, spec, suffix), depth + 1);
        return;
    }
    if (type == "timeline_blend") {
        const JsonValue& steps = jsonGet(params, "steps");
        for (size_t i = 0; i < steps.array.size(); ++i) {
            const JsonValue& effect = jsonGet(steps.array[i], "effect");
            // The suffix counts every entry of steps, so the third step is "step2" even when the
            // second has no effect object.
            const std::string suffix = "step" + std::to_string(i);
            if (effect.type == JsonType::Object)
                addEffect(list, deriveChildSpec(effect, spec, suffix.c_str()), depth + 1);
        }
        return;
    }
    if (type == "kinetictext")
        addColorFontAtlas(list, spec.baseDir, parseKineticTextParams(params).fontPath);
    if (type == "lowerthird" || type == "creditroll")
        addColorFontAtlas(list, spec.baseDir,
                          parseTextPanelParams(params, type == "creditroll").fontPath);
    // Channel 0 falls back to the image path when empty; the music channel name sets the flag
    // instead of adding a path.
    for (size_t i = 0; i < spec.channels.size(); ++i) {
        const std::string& path =
            (i == 0 && spec.channels[0].empty()) ? spec.imagePath : spec.channels[i];
        if (path == kMusicChannelName)
            list.inputs.music = true;
        else
            add(list, path);
    }
    // The fallback stands in for an empty channel 0 of a program that samples one.
    const bool emptyChannel0 = spec.channels[0].empty() && spec.imagePath.empty();
    // The first qualifying effect places the fallback, so it follows that effect's own pictures in
    // the list.
    if (emptyChannel0 && !list.fallbackListed) {
        add(list, list.fallbackImage);
        list.fallbackListed = true;
    }
}

} // namespace

EffectInputs effectInputs(const std::vector<EffectSpec>& entries,
                          const std::string& fallbackImage) {
    PictureList list;
    list.fallbackImage = fallbackImage;
    for (const EffectSpec& spec : entries) addEffect(list, spec, 0);
    return list.inputs;
}

} // namespace velmora
