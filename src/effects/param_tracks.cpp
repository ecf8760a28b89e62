#include "effects/param_tracks.h"

#include <algorithm>
#include <cstdio>

#include "effects/param_uniforms.h"

namespace velmora {

namespace {

// One key's value: its kind, component count and components.
bool readKeyValue(const JsonValue& value, TrackKind& kind, int32_t& components, float out[4]) {
    switch (value.type) {
    case JsonType::Number:
        kind = TrackKind::Number;
        components = 1;
        out[0] = jsonFloat(value, 0.0f);
        return true;
    case JsonType::Array: {
        const size_t n = value.array.size();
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

bool readEase(const JsonValue& track, TrackEase& ease) {
    const JsonValue& value = jsonGet(track, "ease");
    if (value.type == JsonType::Null) return true;
    if (value.type != JsonType::String) return false;
    if (value.string == "linear")
        ease = TrackEase::Linear;
    else if (value.string == "smooth")
        ease = TrackEase::Smooth;
    else if (value.string == "step")
        ease = TrackEase::Step;
    else
        return false;
    return true;
}

} // namespace

bool isParamTrack(const JsonValue& value) {
    return value.type == JsonType::Object && jsonHas(value, "keys");
}

bool readParamTrack(const JsonValue& value, const BeatGrid& beats, ParamTrack& out,
                    std::string& error) {
    out = ParamTrack{};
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
        out.musicClock = unit.string == "beats";
    }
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
        if (i == 0) {
            out.kind = kind;
            out.components = components;
        } else if (kind != out.kind || components != out.components) {
            error = "key " + std::to_string(i) + " is of another kind than key 0";
            return false;
        }
        float t = jsonFloat(key.array[0], 0.0f);
        if (out.musicClock) t = beats.beatOffset + t * 60.0f / beats.bpm;
        if (!out.times.empty() && !(t >= out.times.back())) {
            error = "key " + std::to_string(i) + " is out of order";
            return false;
        }
        out.times.push_back(t);
        out.values.insert(out.values.end(), v, v + components);
    }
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
        if (!readParamTrack(member.value, beats, track, error)) {
            std::printf("    [WARN] Param track \"%s\" ignored: %s\n", member.key.c_str(),
                        error.c_str());
            continue;
        }
        track.key = member.key;
        track.member = i;
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void evaluateParamTrack(const ParamTrack& track, float time, float out[4]) {
    const size_t n = track.times.size();
    if (n == 0) return;
    const size_t c = static_cast<size_t>(track.components);
    // The first key after `time`; keys at equal times jump at that time.
    const size_t next = static_cast<size_t>(
        std::upper_bound(track.times.begin(), track.times.end(), time) - track.times.begin());
    if (next == 0 || next == n || track.ease == TrackEase::Step) {
        const size_t key = next == 0 ? 0 : next - 1;
        for (size_t i = 0; i < c; ++i) out[i] = track.values[key * c + i];
        return;
    }
    const size_t prev = next - 1;
    const float span = track.times[next] - track.times[prev];
    float u = span > 0.0f ? (time - track.times[prev]) / span : 1.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    if (track.ease == TrackEase::Smooth) u = u * u * (3.0f - 2.0f * u);
    for (size_t i = 0; i < c; ++i) {
        const float a = track.values[prev * c + i];
        const float b = track.values[next * c + i];
        out[i] = a + (b - a) * u;
    }
}

const ParamTrack* findParamTrack(const ParamTracks& tracks, std::string_view key) {
    for (const ParamTrack& track : tracks) {
        if (track.key == key) return &track;
    }
    return nullptr;
}

} // namespace velmora
