/*
 * Checks a parsed show document against the key tables and appends positioned diagnostics: unknown
 * keys with a suggested spelling, values of the wrong kind, duplicate keys, entries and steps that
 * are not objects, and timeline problems. checkConfigDocument walks the top level, "globals",
 * "audio", "assets", "transitions", the top-level entries and each scene's entries, then runs
 * checkTimeline over the whole show. Each value is paired with a JsonPositions tree of the same
 * shape: items[i] gives the position of member or element i, and keyAt[i] gives the position of
 * member i's key. Every finding goes through one Checker, so diagnostics come out in the order of
 * the walk.
 */
#include "config/config_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "config/config_keys.h"
#include "config/effect_spec.h"

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Types

constexpr size_t kMaxSuggestedNameLength = 64;
// More scenes than this and checkTimeline offers no "did you mean" for transition names at all.
constexpr size_t kMaxSuggestionCandidates = 256;

// Holds references only, so it must not outlive the file name or the output vector; report appends
// and never sorts or removes.
struct Checker {
    const std::string& file;
    std::vector<Diagnostic>& out;

    void report(JsonPos at, Severity severity, const std::string& message) {
        out.push_back(Diagnostic{file, at, severity, message});
    }
};

// The span of one scene across all its enabled entries: the earliest start and the latest start +
// duration. It is endless when any of its entries has a duration of 0 or less. firstEntry is the
// position of the first entry met, and the overlap warning points there.
struct SceneSpan {
    std::string name;
    float start = 0.0f;
    float end = 0.0f;
    bool endless = false;
    JsonPos firstEntry;
};

// ---------------------------------------------------------------------------------------------
// Internal helpers

std::string lowered(const std::string& text) {
    std::string out = text;
    // The cast through unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits between two names, a swap of neighbouring letters counting as one edit (the commonest
// slip when typing fast).
size_t editDistance(const std::string& a, const std::string& b) {
    // A full (a+1) x (b+1) table of edit counts: row 0 and column 0 hold the cost of building a
    // prefix from nothing, and each cell takes the cheapest of a deletion, an insertion or a
    // change.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] != b[j - 1] ? 1 : 0;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // The swap rule: "filetr" against "filter" costs 1 here, where insertions, deletions
            // and changes alone would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

const char* jsonKindName(JsonType type) {
    switch (type) {
    case JsonType::Null:
        return "null";
    case JsonType::Bool:
        return "a boolean";
    case JsonType::Number:
        return "a number";
    case JsonType::String:
        return "a string";
    case JsonType::Array:
        return "an array";
    case JsonType::Object:
        return "an object";
    }
    // Reached only for a value outside the enum.
    return "a value";
}

// Only the JSON kind is tested, so Integer accepts 1.5 as well. A colour passes as any object, or
// as an array of at least three numbers: [1, 0, 0] passes, while [1, 0] and [1, "0", 0] fail.
bool kindMatches(KeyKind kind, const JsonValue& value) {
    switch (kind) {
    case KeyKind::Number:
    case KeyKind::Integer:
        return value.type == JsonType::Number;
    case KeyKind::NumberTrack:
        return value.type == JsonType::Number ||
               (value.type == JsonType::Object && jsonHas(value, "keys"));
    case KeyKind::Bool:
        return value.type == JsonType::Bool;
    case KeyKind::String:
        return value.type == JsonType::String;
    case KeyKind::Object:
    case KeyKind::Effect:
        return value.type == JsonType::Object;
    case KeyKind::Array:
        return value.type == JsonType::Array;
    case KeyKind::Color:
        if (value.type == JsonType::Object) return true;
        if (value.type != JsonType::Array || value.array.size() < 3) return false;
        return std::all_of(value.array.begin(), value.array.end(),
                           [](const JsonValue& v) { return v.type == JsonType::Number; });
    case KeyKind::Any:
        return true;
    }
    // A kind outside the enum is never reported.
    return true;
}

// Integer reads "a number", matching what kindMatches accepts; the unlisted kinds fall back to "a
// " followed by keyKindName.
std::string kindPhrase(KeyKind kind) {
    switch (kind) {
    case KeyKind::Integer:
        return "a number";
    case KeyKind::NumberTrack:
        return "a number or a track ({\"keys\": [[t, v], ...]})";
    case KeyKind::Color:
        return "a colour ([r, g, b, a] or {\"r\", \"g\", \"b\", \"a\"})";
    case KeyKind::Effect:
        return "an effect object";
    case KeyKind::Array:
        return "an array";
    case KeyKind::Object:
        return "an object";
    default:
        return std::string("a ") + keyKindName(kind);
    }
}

std::vector<std::string> keyNames(const KeySection& section) {
    std::vector<std::string> names;
    // Follows the `also` chain, so the names of every linked section are offered as suggestions.
    for (const KeySection* s = &section; s != nullptr; s = s->also)
        for (size_t i = 0; i < s->count; ++i) names.push_back(s->keys[i].name);
    return names;
}

std::string unknownKeyMessage(const std::string& key, const std::string& where,
                              const std::vector<std::string>& candidates) {
    std::string message = "unknown key \"" + key + "\" in " + where;
    const std::string near = closestName(key, candidates);
    if (!near.empty()) message += "; did you mean \"" + near + "\"?";
    return message;
}

// Reports a known key whose value is of another kind; true when the value is of the right kind.
bool checkKind(Checker& c, const ConfigKey& key, const JsonValue& value, JsonPos at) {
    // Builds, for example, "\"filter\" should be a string, not a number; the default \"linear\" is
    // used" for a key whose default is written. Without a default it says the value is ignored.
    if (kindMatches(key.kind, value)) return true;
    std::string message = "\"" + std::string(key.name) + "\" should be " + kindPhrase(key.kind) +
                          ", not " + jsonKindName(value.type);
    if (key.defaultJson[0] != '\0')
        message += std::string("; the default ") + key.defaultJson + " is used";
    else
        message += "; it is ignored";
    c.report(at, Severity::Error, message);
    return false;
}

// For each member of an object, the index of the first member of the same name: one pass with a
// table of the names seen, so an object of any size costs time in proportion to it.
std::vector<size_t> firstOfEachName(const JsonValue& object) {
    // The string_views point into the object's own keys, so the table is valid only while `object`
    // lives.
    std::unordered_map<std::string_view, size_t> seen;
    seen.reserve(object.object.size());
    std::vector<size_t> first(object.object.size());
    for (size_t i = 0; i < object.object.size(); ++i)
        first[i] = seen.emplace(object.object[i].key, i).first->second;
    return first;
}

// The forgiving reader keeps the first of two equal keys; a second one is always a mistake.
void checkDuplicate(Checker& c, const JsonValue& object, size_t index, size_t first,
                    const JsonPositions& where) {
    // The first occurrence itself is not reported; only later repeats get a warning.
    if (first == index) return;
    char text[64];
    std::snprintf(text, sizeof text, " (line %d) is used", where.keyAt[first].line);
    // The warning sits on the later key and names the line of the first one.
    c.report(where.keyAt[index], Severity::Warning,
             "duplicate key \"" + object.object[index].key + "\"; the first one" + text);
}

// Every member of a plain object against one section. Members of the wrong kind are reported;
// the caller descends into the ones it knows.
void checkSection(Checker& c, const JsonValue& object, const JsonPositions& where,
                  const KeySection& section, const std::string& context) {
    const std::vector<size_t> first = firstOfEachName(object);
    for (size_t i = 0; i < object.object.size(); ++i) {
        const JsonMember& member = object.object[i];
        checkDuplicate(c, object, i, first[i], where);
        const ConfigKey* key = findKey(section, member.key);
        // An unknown key is only a warning, and its value's kind is not checked.
        if (key == nullptr) {
            c.report(where.keyAt[i], Severity::Warning,
                     unknownKeyMessage(member.key, context, keyNames(section)));
            continue;
        }
        // A wrong kind is reported at the value's position, not the key's.
        checkKind(c, *key, member.value, where.items[i].at);
    }
}

// The member of an object with its positions, or nulls.
struct Member {
    const JsonValue* value = nullptr;
    const JsonPositions* where = nullptr;
};

// A linear search that returns the first match, the same member the forgiving reader keeps. A
// non-object gives two nulls.
Member member(const JsonValue& object, const JsonPositions& where, const char* key) {
    if (object.type != JsonType::Object) return {};
    for (size_t i = 0; i < object.object.size(); ++i)
        if (object.object[i].key == key) return {&object.object[i].value, &where.items[i]};
    return {};
}

bool isChannelKey(const std::string& key) {
    // True when the key is any of the names in channelAliases.
    for (const auto& aliases : channelAliases)
        for (const char* alias : aliases)
            if (key == alias) return true;
    return false;
}

// Declared ahead because checkParams and checkChild call each other for nested effects.
void checkParams(Checker& c, const std::string& type, const JsonValue& params,
                 const JsonPositions& where, bool inChild);

void checkChild(Checker& c, const JsonValue& child, const JsonPositions& where) {
    // A non-object child is not checked again here.
    if (child.type != JsonType::Object) return; // reported as a wrong kind by the caller
    checkSection(c, child, where, keySection(SectionId::ChildEffect), "a child effect");
    const std::string type = lowered(jsonString(jsonGet(child, "type"), ""));
    const Member params = member(child, where, "params");
    if (params.value != nullptr) checkParams(c, type, *params.value, *params.where, true);
}

// A step that is not an object is an error. A credit row that is not an object, by contrast, is
// skipped without a word.
void checkSteps(Checker& c, const JsonValue& steps, const JsonPositions& where) {
    for (size_t i = 0; i < steps.array.size(); ++i) {
        const JsonValue& step = steps.array[i];
        if (step.type != JsonType::Object) {
            c.report(where.items[i].at, Severity::Error,
                     std::string("a step should be an object, not ") + jsonKindName(step.type));
            continue;
        }
        checkSection(c, step, where.items[i], keySection(SectionId::TimelineStep), "a step");
        const Member effect = member(step, where.items[i], "effect");
        if (effect.value != nullptr) checkChild(c, *effect.value, *effect.where);
    }
}

void checkCredits(Checker& c, const JsonValue& entries, const JsonPositions& where) {
    for (size_t i = 0; i < entries.array.size(); ++i) {
        if (entries.array[i].type != JsonType::Object) continue;
        checkSection(c, entries.array[i], where.items[i], keySection(SectionId::CreditEntry),
                     "a credit row");
    }
}

// Each member is matched against the common params first, then against the type's own section. A
// key found in neither is reported only when the type has a section that takes no uniforms;
// otherwise it passes unreported. A non-object params value is skipped here.
void checkParams(Checker& c, const std::string& type, const JsonValue& params,
                 const JsonPositions& where, bool inChild) {
    if (params.type != JsonType::Object) return;
    const KeySection& common = keySection(SectionId::CommonParams);
    const KeySection* own = builtinParamsFor(type);
    const std::vector<size_t> first = firstOfEachName(params);
    for (size_t i = 0; i < params.object.size(); ++i) {
        const JsonMember& m = params.object[i];
        const JsonPositions& at = where.items[i];
        checkDuplicate(c, params, i, first[i], where);
        if (const ConfigKey* key = findKey(common, m.key)) {
            // A common key of the wrong kind is reported and not examined further.
            if (!checkKind(c, *key, m.value, at.at)) continue;
            // A child's paths are handed on as written (see the README's composites).
            if (inChild && isChannelKey(m.key) && !m.value.string.empty() &&
                m.value.string[0] == '@')
                c.report(at.at, Severity::Warning,
                         "\"" + m.value.string +
                             "\" is not resolved inside a composite's child; write the path");
            continue;
        }
        const ConfigKey* key = own != nullptr ? findKey(*own, m.key) : nullptr;
        if (key == nullptr) {
            if (own != nullptr && !own->uniformsToo) {
                std::vector<std::string> candidates = keyNames(*own);
                const std::vector<std::string> shared = keyNames(common);
                candidates.insert(candidates.end(), shared.begin(), shared.end());
                c.report(where.keyAt[i], Severity::Warning,
                         unknownKeyMessage(m.key, "the params of " + type, candidates));
            }
            continue; // otherwise it is offered to the shader's uniforms
        }
        // Descent into nested effects, steps and credit rows happens only once the value's kind
        // matches.
        if (!checkKind(c, *key, m.value, at.at)) continue;
        if (key->kind == KeyKind::Effect) checkChild(c, m.value, at);
        if (type == "timeline_blend" && m.key == "steps") checkSteps(c, m.value, at);
        if (type == "creditroll" && m.key == "entries") checkCredits(c, m.value, at);
    }
}

void checkEntry(Checker& c, const JsonValue& entry, const JsonPositions& where) {
    if (entry.type != JsonType::Object) {
        c.report(where.at, Severity::Error,
                 std::string("an entry should be an object, not ") + jsonKindName(entry.type));
        return;
    }
    checkSection(c, entry, where, keySection(SectionId::Entry), "an entry");
    const std::string type = lowered(jsonString(jsonGet(entry, "type"), ""));
    const Member params = member(entry, where, "params");
    if (params.value != nullptr) checkParams(c, type, *params.value, *params.where, false);
}

void checkEntryList(Checker& c, const Member& list) {
    if (list.value == nullptr || list.value->type != JsonType::Array) return;
    for (size_t i = 0; i < list.value->array.size(); ++i)
        checkEntry(c, list.value->array[i], list.where->items[i]);
}

std::string seconds(float t) {
    char text[32];
    // 12.5 prints as "12.500 s".
    std::snprintf(text, sizeof text, "%.3f s", t);
    return text;
}

// ---------------------------------------------------------------------------------------------
// The timeline

void checkTimeline(Checker& c, const JsonValue& root, const JsonPositions& where) {
    // Only the top-level entries make scene spans; entries inside "scenes" are not part of this
    // pass.
    const Member entries = member(root, where, "entries");
    if (entries.value == nullptr || entries.value->type != JsonType::Array) return;

    std::vector<SceneSpan> scenes;
    std::unordered_map<std::string, size_t> sceneIndex; // one look-up per entry, however many
    for (size_t i = 0; i < entries.value->array.size(); ++i) {
        const JsonValue& entry = entries.value->array[i];
        const JsonPositions& at = entries.where->items[i];
        // Entries that are not objects, and entries with "enabled" set to false, count toward no
        // scene. A missing "enabled" counts as true.
        if (entry.type != JsonType::Object || !jsonBool(jsonGet(entry, "enabled"), true)) continue;
        const float start = jsonFloat(jsonGet(entry, "start"), 0.0f);
        // A missing duration counts as 5 seconds.
        const float duration = jsonFloat(jsonGet(entry, "duration"), 5.0f);
        const std::string id = jsonString(jsonGet(entry, "id"), "");
        const Member d = member(entry, at, "duration");
        // The negated test also catches NaN. The warning appears only when "duration" is written,
        // since the default 5 is positive.
        if (!(duration > 0.0f) && d.value != nullptr) {
            c.report(d.where->at, Severity::Warning,
                     "entry \"" + id + "\" has a duration of 0 or less: it never ends");
        }
        const std::string scene = jsonString(jsonGet(entry, "scene"), "");
        // "*" marks an overlay over the whole show, which is no scene.
        if (scene.empty() || scene == "*") continue;
        // The first entry of a scene creates its span; later entries only widen it. The min and
        // max are therefore no-ops on the entry that created the span.
        const auto found = sceneIndex.emplace(scene, scenes.size());
        if (found.second) scenes.push_back(SceneSpan{scene, start, start + duration, false, at.at});
        SceneSpan* span = &scenes[found.first->second];
        span->start = std::min(span->start, start);
        span->end = std::max(span->end, start + duration);
        if (!(duration > 0.0f)) span->endless = true;
    }

    const JsonValue& transitions = jsonGet(root, "transitions");
    // Sorted by earliest start; stable, so scenes that start together keep the order they were
    // first met.
    std::stable_sort(scenes.begin(), scenes.end(),
                     [](const SceneSpan& a, const SceneSpan& b) { return a.start < b.start; });
    for (size_t i = 0; i + 1 < scenes.size(); ++i) {
        const SceneSpan& out = scenes[i];
        const SceneSpan& in = scenes[i + 1];
        // Only neighbours in start order are compared. With A over 0-10 and B over 8-12, B.start 8
        // < A.end 10, so the warning reads "overlap from 8.000 s". An endless scene always
        // overlaps its successor.
        const bool overlap = in.start < out.end || out.endless;
        // Transitions are keyed by the outgoing scene's name; any member of that name, whatever
        // its value, silences the warning.
        if (!overlap || jsonHas(transitions, out.name.c_str())) continue;
        c.report(in.firstEntry, Severity::Warning,
                 "scenes \"" + out.name + "\" and \"" + in.name + "\" overlap from " +
                     seconds(in.start) + " but \"transitions\" has none for \"" + out.name +
                     "\"; a plain fade is used");
    }

    const Member listed = member(root, where, "transitions");
    if (listed.value == nullptr || listed.value->type != JsonType::Object) return;
    std::vector<std::string> names;
    for (const SceneSpan& s : scenes) names.push_back(s.name);
    // Suggestions compare with every scene: past a few hundred of them, the cost would grow with
    // the square of the show, and nobody types among so many.
    if (names.size() > kMaxSuggestionCandidates) names.clear();
    for (size_t i = 0; i < listed.value->object.size(); ++i) {
        const std::string& name = listed.value->object[i].key;
        // sceneIndex holds only scenes of enabled top-level entries. A transition named after a
        // scene used only by disabled entries, or only inside "scenes", is reported too.
        if (sceneIndex.count(name) != 0) continue;
        std::string message = "transition \"" + name + "\" names no scene";
        const std::string near = closestName(name, names);
        if (!near.empty()) message += "; did you mean \"" + near + "\"?";
        c.report(listed.where->keyAt[i], Severity::Warning, message);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::string formatDiagnostic(const Diagnostic& d) {
    char place[48];
    std::snprintf(place, sizeof place, ":%d:%d: ", d.at.line, d.at.column);
    // For example "show.json:12:5: warning: duplicate key ...".
    return d.file + place + (d.severity == Severity::Error ? "error: " : "warning: ") + d.message;
}

std::string closestName(const std::string& name, const std::vector<std::string>& candidates) {
    // Slips of the keyboard happen in names of a usual length; the distance costs the product of
    // the two lengths, so longer ones are not compared at all.
    if (name.size() > kMaxSuggestedNameLength) return std::string();
    // Case is ignored in the comparison, but the candidate is returned as written.
    const std::string wanted = lowered(name);
    std::string best;
    size_t bestDistance = 0;
    for (const std::string& candidate : candidates) {
        if (candidate.size() > kMaxSuggestedNameLength) continue;
        const size_t d = editDistance(wanted, lowered(candidate));
        // On equal distances the earlier candidate wins.
        if (best.empty() || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    // The allowance is a third of the typed name's length, at least 1: "fiter" (5 letters) allows
    // 1 edit, and "transitons" (10 letters) allows 3.
    const size_t allowed = std::max<size_t>(1, name.size() / 3);
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

void checkConfigDocument(const StrictJson& doc, const std::string& file,
                         std::vector<Diagnostic>& out) {
    Checker c{file, out};
    const JsonValue& root = doc.root;
    const JsonPositions& where = doc.positions;
    // A root that is not an object gets this single error, and nothing else is checked.
    if (root.type != JsonType::Object) {
        c.report(where.at, Severity::Error,
                 std::string("a show is a JSON object, not ") + jsonKindName(root.type));
        return;
    }
    checkSection(c, root, where, keySection(SectionId::Top), "the top level");
    const struct {
        const char* key;
        SectionId section;
    } objects[] = {{"globals", SectionId::Globals}, {"audio", SectionId::Audio}};
    // These two sections are checked only when they are objects; a wrong kind was already reported
    // by the top-level checkSection.
    for (const auto& o : objects) {
        const Member m = member(root, where, o.key);
        if (m.value != nullptr && m.value->type == JsonType::Object)
            checkSection(c, *m.value, *m.where, keySection(o.section),
                         std::string("\"") + o.key + "\"");
    }
    const Member assets = member(root, where, "assets");
    if (assets.value != nullptr && assets.value->type == JsonType::Object) {
        for (size_t i = 0; i < assets.value->object.size(); ++i) {
            const JsonMember& alias = assets.value->object[i];
            // Each asset value must be a path string; only the bad ones are reported.
            if (alias.value.type != JsonType::String)
                c.report(assets.where->items[i].at, Severity::Error,
                         "asset \"" + alias.key + "\" should be a path string, not " +
                             jsonKindName(alias.value.type) + "; it is ignored");
        }
    }
    const Member transitions = member(root, where, "transitions");
    if (transitions.value != nullptr && transitions.value->type == JsonType::Object) {
        for (size_t i = 0; i < transitions.value->object.size(); ++i) {
            const JsonValue& t = transitions.value->object[i].value;
            const JsonPositions& at = transitions.where->items[i];
            // Each transition must be an object before its own keys and params are checked.
            if (t.type != JsonType::Object) {
                c.report(at.at, Severity::Error,
                         std::string("a transition should be an object, not ") +
                             jsonKindName(t.type));
                continue;
            }
            checkSection(c, t, at, keySection(SectionId::Transition), "a transition");
            const Member params = member(t, at, "params");
            if (params.value != nullptr && params.value->type == JsonType::Object)
                checkSection(c, *params.value, *params.where,
                             keySection(SectionId::TransitionParams), "the params of a transition");
        }
    }
    checkEntryList(c, member(root, where, "entries"));
    const Member scenes = member(root, where, "scenes");
    if (scenes.value != nullptr && scenes.value->type == JsonType::Array) {
        for (size_t i = 0; i < scenes.value->array.size(); ++i) {
            const JsonValue& scene = scenes.value->array[i];
            // A scene that is not an object is skipped without a report here.
            if (scene.type != JsonType::Object) continue;
            checkSection(c, scene, scenes.where->items[i], keySection(SectionId::Scene), "a scene");
            checkEntryList(c, member(scene, scenes.where->items[i], "entries"));
        }
    }
    // The timeline pass runs last, so its overlap and naming warnings follow all the key
    // diagnostics.
    checkTimeline(c, root, where);
}

} // namespace velmora
