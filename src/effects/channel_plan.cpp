#include "effects/channel_plan.h"

#include <iterator>

#include "config/channel_keys.h"
#include "effects/video_channel.h"
#include "resources/locator.h"

namespace velmora {

// --- internal helpers ---------------------------------------------------------------------------

namespace {

// The name tables must match the pass count and the last enumerators, because indices found in
// them are cast straight to ChannelFilter and ChannelWrap.
static_assert(std::size(kChannelPassKeys) == kPassCount);
static_assert(std::size(kChannelBufferSources) == kBufferPassCount);
static_assert(std::size(kChannelFilterNames) == static_cast<size_t>(ChannelFilter::Mipmap) + 1);
static_assert(std::size(kChannelWrapNames) == static_cast<size_t>(ChannelWrap::Repeat) + 1);

// A name equal to one of the first four kChannelKeys gives its index, compared exactly; anything
// else gives -1.
int32_t channelIndex(const std::string& name) {
    for (int32_t i = 0; i < 4; ++i) {
        if (name == kChannelKeys[i]) return i;
    }
    return -1;
}

// Positions of a JSON value, or of nothing when the reader was given none.
struct Place {
    const JsonPositions* where = nullptr;

    JsonPos at() const { return where ? where->at : JsonPos{}; }
    JsonPos keyAt(size_t member) const {
        // A missing key position falls back to where the object itself begins.
        return where && member < where->keyAt.size() ? where->keyAt[member] : at();
    }
    Place item(size_t member) const {
        // A null Place passes on as null, so a whole subtree reads without positions.
        return Place{where && member < where->items.size() ? &where->items[member] : nullptr};
    }
};

// A value of a channel object by key, with its place; null value (and the object's place) when
// absent.
struct Field {
    const JsonValue* value;
    Place place;
};

// The first member with the key wins. An absent key gives jsonNull(), which the readers treat as
// the default, with the object's place so a problem still points somewhere.
Field fieldOf(const JsonValue& object, Place place, const char* key) {
    for (size_t i = 0; i < object.object.size(); ++i) {
        if (object.object[i].key == key) return Field{&object.object[i].value, place.item(i)};
    }
    return Field{&jsonNull(), place};
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string showPath(const std::string& text, const std::string& baseDir) {
    // Separators become native first; a relative path such as "tex/a.png" is then joined to
    // baseDir, and an absolute one is kept.
    const std::string native = toNativeSeparators(text);
    return isAbsolutePath(native) ? native : joinPath(baseDir, native);
}

// Six picture paths, +X to -Z: a cube map.
bool readCubeFaces(const JsonValue& value, const std::string& baseDir, ChannelChoice& choice,
                   std::string& problem) {
    // The size is checked first, so no face is read out of range, and the wrong count is named in
    // the problem.
    if (value.array.size() != static_cast<size_t>(kCubeFaceCount)) {
        problem = "a cube map is a list of 6 pictures, not " + std::to_string(value.array.size());
        return false;
    }
    for (int32_t face = 0; face < kCubeFaceCount; ++face) {
        const JsonValue& path = value.array[static_cast<size_t>(face)];
        if (path.type != JsonType::String || path.string.empty()) {
            problem = "cube map face " + std::to_string(face + 1) + " is not a picture path";
            return false;
        }
        // Faces are written as they pass, so a bad later face leaves earlier ones set in the local
        // choice, which readChoice then discards.
        choice.faces[static_cast<size_t>(face)] = showPath(path.string, baseDir);
    }
    choice.source = ChannelSource::CubeMap;
    // Cube faces default to no flip, overriding ChannelChoice's true; an object's vflip key can
    // still change it afterwards.
    choice.vflip = false;
    return true;
}

// The source part of a choice; false (choice untouched) when the text names nothing known.
bool readSource(Field field, const std::string& baseDir, ChannelChoice& choice,
                std::string& problem) {
    const JsonValue& value = *field.value;
    // Recorded before any check, so even a failing source has its place.
    choice.sourceAt = field.place.at();
    // A null or absent source is an empty channel, not a problem.
    if (value.type == JsonType::Null) {
        choice.source = ChannelSource::Empty;
        return true;
    }
    if (value.type == JsonType::Array) return readCubeFaces(value, baseDir, choice, problem);
    // Empty strings fail here, which also keeps text[0] below in range.
    if (value.type != JsonType::String || value.string.empty()) {
        problem = "source is not a string";
        return false;
    }
    const std::string& text = value.string;
    // A leading '#' marks a built-in source, and unknown '#' text is a problem instead of a file
    // path.
    if (text[0] == '#') {
        for (int32_t i = 0; i < kBufferPassCount; ++i) {
            if (text == kChannelBufferSources[i]) {
                choice.source = ChannelSource::Buffer;
                choice.buffer = i;
                return true;
            }
        }
        if (text == kChannelCubeSource) {
            choice.source = ChannelSource::CubeBuffer;
            return true;
        }
        if (text == kChannelMusicSource || text == kChannelKeyboardSource) {
            choice.source =
                text == kChannelMusicSource ? ChannelSource::Music : ChannelSource::Keyboard;
            return true;
        }
        problem = "unknown source " + quoted(text);
        return false;
    }
    // Anything else is a file, and isVideoPath on the resolved path picks video or picture.
    choice.path = showPath(text, baseDir);
    choice.source = isVideoPath(choice.path) ? ChannelSource::Video : ChannelSource::Picture;
    return true;
}

// One of `names` (absent: the first), as its index; -1 with `problem` set otherwise.
template <size_t N>
int32_t readName(const JsonValue& value, const char* const (&names)[N], const char* what,
                 std::string& problem) {
    // An absent (null) value picks index 0, the default; any value that is not a string is
    // compared as an empty string.
    if (value.type == JsonType::Null) return 0;
    const std::string text = value.type == JsonType::String ? value.string : std::string();
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<int32_t>(i);
    }
    problem = std::string("unknown ") + what + " " + quoted(text);
    return -1;
}

// One channel value: a source string, null, or an object with its sampler settings. On failure
// `at` is where the value that failed is written.
bool readChoice(const JsonValue& value, Place place, const std::string& baseDir, ChannelChoice& out,
                std::string& problem, JsonPos& at) {
    // Built locally and copied into out only on success, so a failing channel leaves its previous
    // choice in the plan.
    ChannelChoice choice;
    at = place.at();
    if (value.type != JsonType::Object) {
        if (!readSource(Field{&value, place}, baseDir, choice, problem)) return false;
        out = choice;
        return true;
    }
    // Keys are all checked before any value, so an unknown key is reported at the key's own
    // position even when every value is fine.
    for (size_t i = 0; i < value.object.size(); ++i) {
        const std::string& key = value.object[i].key;
        bool known = false;
        for (const ConfigKey& allowed : kChannelChoiceKeys) known = known || key == allowed.name;
        if (!known) {
            problem = "unknown key " + quoted(key);
            at = place.keyAt(i);
            return false;
        }
    }
    const Field source = fieldOf(value, place, "source");
    const Field filter = fieldOf(value, place, "filter");
    const Field wrap = fieldOf(value, place, "wrap");
    const Field vflip = fieldOf(value, place, "vflip");
    if (!readSource(source, baseDir, choice, problem)) {
        at = source.place.at();
        return false;
    }
    const int32_t filterIndex = readName(*filter.value, kChannelFilterNames, "filter", problem);
    // Wrap is read only when filter succeeded, so problem keeps the filter message and only one
    // problem is reported.
    const int32_t wrapIndex =
        filterIndex < 0 ? 0 : readName(*wrap.value, kChannelWrapNames, "wrap", problem);
    if (filterIndex < 0 || wrapIndex < 0) {
        at = (filterIndex < 0 ? filter : wrap).place.at();
        return false;
    }
    if (vflip.value->type != JsonType::Null && vflip.value->type != JsonType::Bool) {
        problem = "vflip is not true or false";
        at = vflip.place.at();
        return false;
    }
    choice.filter = static_cast<ChannelFilter>(filterIndex);
    choice.wrap = static_cast<ChannelWrap>(wrapIndex);
    // An absent vflip keeps the default readSource left: true for pictures and videos, false for
    // cube faces.
    choice.vflip = jsonBool(*vflip.value, choice.vflip);
    out = choice;
    return true;
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

int32_t channelPassIndex(std::string_view name) {
    // Exact, case-sensitive match against the pass table.
    for (int32_t i = 0; i < kPassCount; ++i) {
        if (name == kChannelPassKeys[i]) return i;
    }
    return -1;
}

const char* channelPassName(int32_t pass) {
    // The range check keeps a bad index from reading past the table.
    return pass >= 0 && pass < kPassCount ? kChannelPassKeys[pass] : "";
}

void applyChannelObject(const JsonValue& object, const JsonPositions* where,
                        const std::string& baseDir, ChannelPlan& plan,
                        std::vector<ChannelProblem>& problems) {
    const Place root{where};
    if (object.type != JsonType::Object) {
        problems.push_back({"not a JSON object", root.at()});
        return;
    }
    // The plan is bound as soon as the value is an object, even if every pass in it fails.
    plan.bound = true;
    for (size_t i = 0; i < object.object.size(); ++i) {
        const JsonMember& pass = object.object[i];
        const Place passPlace = root.item(i);
        const int32_t p = channelPassIndex(pass.key);
        // Unknown passes and passes that are not objects are reported and skipped; the remaining
        // passes still apply.
        if (p < 0) {
            problems.push_back({"unknown pass " + quoted(pass.key), root.keyAt(i)});
            continue;
        }
        if (pass.value.type != JsonType::Object) {
            problems.push_back({pass.key + " is not an object", passPlace.at()});
            continue;
        }
        for (size_t j = 0; j < pass.value.object.size(); ++j) {
            const JsonMember& channel = pass.value.object[j];
            const int32_t c = channelIndex(channel.key);
            if (c < 0) {
                problems.push_back(
                    {pass.key + ": unknown channel " + quoted(channel.key), passPlace.keyAt(j)});
                continue;
            }
            std::string problem;
            JsonPos at;
            // The plan's own choice is passed as out and replaced only on success; each failure
            // becomes one problem, prefixed with the pass and channel names.
            if (!readChoice(channel.value, passPlace.item(j), baseDir, plan.passes[p][c], problem,
                            at))
                problems.push_back({pass.key + "." + channel.key + ": " + problem, at});
        }
    }
}

} // namespace velmora
