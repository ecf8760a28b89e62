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

struct PictureList {
    std::vector<std::string> paths;
    std::string fallbackImage;
    bool fallbackListed = false;
};

// What channel i binds: its own name, or for an empty channel 0 the effect's image.
const std::string& channelSource(const EffectSpec& spec, size_t i) {
    return (i == 0 && spec.channels[0].empty()) ? spec.imagePath : spec.channels[i];
}

void add(PictureList& list, const std::string& path) {
    if (!path.empty() && std::find(list.paths.begin(), list.paths.end(), path) == list.paths.end())
        list.paths.push_back(path);
}

void addColorFontAtlas(PictureList& list, const std::string& baseDir, const std::string& font) {
    const std::string json = resolveColorFontPath(baseDir, font);
    if (json.empty()) return;
    ColorFont description;
    const std::string texture =
        readColorFontDescription(parseJson(readTextFile(json)), description);
    if (!texture.empty()) add(list, resolveColorFontAtlasPath(baseDir, json, texture));
}

// Calls visit(spec) for every effect the build of `spec` makes that draws with a program of its
// own: composites are walked into their children, in build order; CPU-only types are skipped.
template <typename Visit> void visitDrawnEffects(const EffectSpec& spec, int depth, Visit& visit) {
    if (depth > kMaxDepth || isCpuOnlyType(spec.type)) return;
    const std::string type = lowercaseType(spec.type);
    const JsonValue& params = spec.params;
    if (type == "chain" || type == "blend") {
        const char* const second = type == "chain" ? "postProcess" : "target";
        const char* const suffix = type == "chain" ? "post" : "target";
        const JsonValue& source = jsonGet(params, "source");
        const JsonValue& other = jsonGet(params, second);
        // The builder makes both children only when both are objects.
        if (source.type != JsonType::Object || other.type != JsonType::Object) return;
        visitDrawnEffects(deriveChildSpec(source, spec, "source"), depth + 1, visit);
        visitDrawnEffects(deriveChildSpec(other, spec, suffix), depth + 1, visit);
        return;
    }
    if (type == "timeline_blend") {
        const JsonValue& steps = jsonGet(params, "steps");
        for (size_t i = 0; i < steps.array.size(); ++i) {
            const JsonValue& effect = jsonGet(steps.array[i], "effect");
            const std::string suffix = "step" + std::to_string(i);
            if (effect.type == JsonType::Object)
                visitDrawnEffects(deriveChildSpec(effect, spec, suffix.c_str()), depth + 1, visit);
        }
        return;
    }
    visit(spec, type);
}

void addPictures(PictureList& list, const EffectSpec& spec, const std::string& type) {
    const JsonValue& params = spec.params;
    if (type == "kinetictext")
        addColorFontAtlas(list, spec.baseDir, parseKineticTextParams(params).fontPath);
    if (type == "lowerthird" || type == "creditroll")
        addColorFontAtlas(list, spec.baseDir,
                          parseTextPanelParams(params, type == "creditroll").fontPath);
    for (size_t i = 0; i < spec.channels.size(); ++i) {
        const std::string& path = channelSource(spec, i);
        if (path != kMusicChannelName) add(list, path);
    }
    // The fallback stands in for an empty channel 0 of a program that samples one.
    const bool emptyChannel0 = spec.channels[0].empty() && spec.imagePath.empty();
    if (emptyChannel0 && !list.fallbackListed) {
        add(list, list.fallbackImage);
        list.fallbackListed = true;
    }
}

} // namespace

std::vector<std::string> effectPictures(const std::vector<EffectSpec>& entries,
                                        const std::string& fallbackImage) {
    PictureList list;
    list.fallbackImage = fallbackImage;
    auto visit = [&list](const EffectSpec& spec, const std::string& type) {
        addPictures(list, spec, type);
    };
    for (const EffectSpec& spec : entries) visitDrawnEffects(spec, 0, visit);
    return list.paths;
}

bool effectsReadMusic(const std::vector<EffectSpec>& entries) {
    bool reads = false;
    auto visit = [&reads](const EffectSpec& spec, const std::string&) {
        for (size_t i = 0; i < spec.channels.size(); ++i) {
            reads = reads || channelSource(spec, i) == kMusicChannelName;
        }
    };
    for (const EffectSpec& spec : entries) visitDrawnEffects(spec, 0, visit);
    return reads;
}

} // namespace velmora
