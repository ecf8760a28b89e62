/*
 * Parses keyframe tracks out of JSON params and evaluates them every frame. readParamTrack checks
 * keys, ease, unit and repeat and fills a ParamTrack whose times and values are flat arrays,
 * converting beat times to seconds through the BeatGrid. readParamTracks runs it over each member
 * that isParamTrack accepts, prints rejects and records each track's member index, which the
 * uniform binding relies on. evaluateParamTrack wraps the time by the repeat, finds the
 * surrounding keys by binary search and mixes them through blendKeys, reading only the prepared
 * vectors.
 */
#include "effects/param_tracks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "effects/param_uniforms.h"

namespace velmora {

namespace {

// One key's value: its kind, component count and components.
bool readKeyValue(const JsonValue& value, TrackKind& kind, int32_t& components, float out[4]) {
    // A number gives one component, an array of 2 to 4 numbers a vector, and a string that parses
    // as a hex colour four rgba components; any other value fails.
    switch (value.type) {
    case JsonType::Number:
        kind = TrackKind::Number;
        components = 1;
        out[0] = jsonFloat(value, 0.0f);
        return true;
    case JsonType::Array: {
        const size_t n = value.array.size();
        // A one-element array is refused because a single value is written as a plain number.
        if (n < 2 || n > 4) return false;
        for (size_t i = 0; i < n; ++i) {
            if (value.array[i].type != JsonType::Number) return false;
            out[i] = jsonFloat(value.array[i], 0.0f);
        }
        kind = TrackKind::Vector;
        components = static_cast<int32_t>(n);
        return true;
    }
    case JsonType::String: {
        ColorValue c;
        if (!parseHexColor(value.string, c)) return false;
        kind = TrackKind::Color;
        components = 4;
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
        return true;
    }
    default:
        return false;
    }
}

// In the order of TrackEase.
constexpr const char* kEaseNames[] = {"linear", "smooth", "step"};

bool readEase(const JsonValue& track, TrackEase& ease) {
    const JsonValue& value = jsonGet(track, "ease");
    // A missing ease keeps the caller's default (Linear after readParamTrack's reset); names match
    // case-sensitively.
    if (value.type == JsonType::Null) return true;
    if (value.type != JsonType::String) return false;
    for (size_t i = 0; i < std::size(kEaseNames); ++i) {
        if (value.string != kEaseNames[i]) continue;
        ease = static_cast<TrackEase>(i);
        return true;
    }
    return false;
}

// The repeat in seconds, 0 when there is none; false when one is given but is not a finite
// number above 0 (in seconds too, once beats are placed).
bool readRepeat(const JsonValue& track, const BeatGrid& beats, bool inBeats, float& repeat) {
    repeat = 0.0f;
    const JsonValue& value = jsonGet(track, "repeat");
    if (value.type == JsonType::Null) return true;
    if (value.type != JsonType::Number || !std::isfinite(value.number) || !(value.number > 0.0))
        return false;
    // 2 beats at 120 bpm is 2 * 60 / 120 = 1 second. No beatOffset is added, because a repeat is a
    // length and not a position; a double too large for float becomes infinite and is refused
    // below.
    const double seconds = inBeats ? value.number * 60.0 / beats.bpm : value.number;
    const float period = static_cast<float>(seconds);
    if (!std::isfinite(period) || !(period > 0.0f)) return false;
    repeat = period;
    return true;
}

// The values of keys a and b mixed by u (clamped to [0, 1]) through the track's ease.
void blendKeys(const ParamTrack& track, size_t a, size_t b, float u, float out[4]) {
    const size_t c = static_cast<size_t>(track.components);
    u = std::clamp(u, 0.0f, 1.0f);
    // Smoothstep: u = 0.25 becomes 0.0625 * 2.5 = 0.15625.
    if (track.ease == TrackEase::Smooth) u = u * u * (3.0f - 2.0f * u);
    for (size_t i = 0; i < c; ++i) {
        const float from = track.values[a * c + i];
        const float to = track.values[b * c + i];
        out[i] = from + (to - from) * u;
    }
}

} // namespace

std::vector<std::string> trackEaseNames() {
    return std::vector<std::string>(std::begin(kEaseNames), std::end(kEaseNames));
}

std::vector<std::string> trackUnitNames() {
    return {"seconds", "beats"};
}

bool isParamTrack(const JsonValue& value) {
    return value.type == JsonType::Object && jsonHas(value, "keys");
}

bool readParamTrack(const JsonValue& value, const BeatGrid& beats, ParamTrack& out,
                    std::string& error, std::string* warning) {
    // Reset so fields from an earlier use of `out` do not carry over.
    out = ParamTrack{};
    if (warning != nullptr) warning->clear();
    const JsonValue& keys = jsonGet(value, "keys");
    if (keys.type != JsonType::Array || keys.array.empty()) {
        error = "keys must be a non-empty array of [time, value]";
        return false;
    }
    if (!readEase(value, out.ease)) {
        error = "ease must be \"linear\", \"smooth\" or \"step\"";
        return false;
    }
    const JsonValue& unit = jsonGet(value, "unit");
    if (unit.type != JsonType::Null) {
        const bool known =
            unit.type == JsonType::String && (unit.string == "seconds" || unit.string == "beats");
        if (!known) {
            error = "unit must be \"seconds\" or \"beats\"";
            return false;
        }
        // Only "unit" sets the music clock; a missing unit means seconds.
        out.musicClock = unit.string == "beats";
    }
    // Checked before any key is read, because every beat time is divided by bpm.
    if (out.musicClock && !(beats.bpm > 0.0f)) {
        error = "times in beats need a positive \"bpm\" in the audio section";
        return false;
    }

    out.times.reserve(keys.array.size());
    for (size_t i = 0; i < keys.array.size(); ++i) {
        const JsonValue& key = keys.array[i];
        if (key.type != JsonType::Array || key.array.size() != 2 ||
            key.array[0].type != JsonType::Number) {
            error = "key " + std::to_string(i) + " is not [time, value]";
            return false;
        }
        float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        TrackKind kind = TrackKind::Number;
        int32_t components = 0;
        if (!readKeyValue(key.array[1], kind, components, v)) {
            error =
                "key " + std::to_string(i) + " has no number, array of 2 to 4 numbers or colour";
            return false;
        }
        // The first key fixes kind and count for all the others: [0, 1] followed by [1, [0, 0]]
        // fails at key 1.
        if (i == 0) {
            out.kind = kind;
            out.components = components;
        } else if (kind != out.kind || components != out.components) {
            error = "key " + std::to_string(i) + " is of another kind than key 0";
            return false;
        }
        float t = jsonFloat(key.array[0], 0.0f);
        // At 120 bpm with beatOffset 0.5, beat 4 lands at 0.5 + 4 * 0.5 = 2.5 seconds.
        if (out.musicClock) t = beats.beatOffset + t * 60.0f / beats.bpm;
        // Equal times are allowed and make a jump; an earlier time fails, and so does a NaN time,
        // as it fails the comparison.
        if (!out.times.empty() && !(t >= out.times.back())) {
            error = "key " + std::to_string(i) + " is out of order";
            return false;
        }
        out.times.push_back(t);
        out.values.insert(out.values.end(), v, v + components);
    }
    // A bad repeat never fails the read: readRepeat has already set repeat to 0, so the keys play
    // once.
    if (!readRepeat(value, beats, out.musicClock, out.repeat) && warning != nullptr)
        *warning = "repeat must be a number above 0; the keys play once";
    return true;
}

ParamTracks readParamTracks(const JsonValue& params, const BeatGrid& beats) {
    ParamTracks tracks;
    if (params.type != JsonType::Object) return tracks;
    for (size_t i = 0; i < params.object.size(); ++i) {
        const JsonMember& member = params.object[i];
        if (!isParamTrack(member.value)) continue;
        ParamTrack track;
        std::string error;
        std::string warning;
        if (!readParamTrack(member.value, beats, track, error, &warning)) {
            std::printf("    [WARN] Param track \"%s\" ignored: %s\n", member.key.c_str(),
                        error.c_str());
            continue;
        }
        if (!warning.empty())
            std::printf("    [WARN] Param track \"%s\": %s\n", member.key.c_str(), warning.c_str());
        track.key = member.key;
        // The index among all params members, not among tracks; bindParamUniforms matches tracks
        // to members by it.
        track.member = i;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void evaluateParamTrack(const ParamTrack& track, float time, float out[4]) {
    const size_t n = track.times.size();
    // An empty track leaves `out` as it is.
    if (n == 0) return;
    const size_t c = static_cast<size_t>(track.components);
    // Before the first key nothing repeats: the first value holds, as on a track that plays once.
    if (track.repeat > 0.0f && time > track.times[0]) {
        const float first = track.times[0];
        time = first + std::fmod(time - first, track.repeat);
        // Past the last key the track heads for the first key of the next repeat, as the keys
        // written out again would.
        if (time > track.times[n - 1] && track.ease != TrackEase::Step) {
            const float span = first + track.repeat - track.times[n - 1];
            blendKeys(track, n - 1, 0, span > 0.0f ? (time - track.times[n - 1]) / span : 1.0f,
                      out);
            return;
        }
    }
    // The first key after `time`; keys at equal times jump at that time.
    const size_t next = static_cast<size_t>(
        std::upper_bound(track.times.begin(), track.times.end(), time) - track.times.begin());
    // next 0 means before the first key, next n at or after the last key; both hold one key's
    // value, as does step ease.
    if (next == 0 || next == n || track.ease == TrackEase::Step) {
        const size_t key = next == 0 ? 0 : next - 1;
        for (size_t i = 0; i < c; ++i) out[i] = track.values[key * c + i];
        return;
    }
    const size_t prev = next - 1;
    const float span = track.times[next] - track.times[prev];
    blendKeys(track, prev, next, span > 0.0f ? (time - track.times[prev]) / span : 1.0f, out);
}

// A linear search returning the first track with that key.
const ParamTrack* findParamTrack(const ParamTracks& tracks, std::string_view key) {
    for (const ParamTrack& track : tracks) {
        if (track.key == key) return &track;
    }
    return nullptr;
}

} // namespace velmora
