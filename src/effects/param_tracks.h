// Params members that move: a member written as {"keys": [[t, v], ...], "ease": ..., "unit": ...}
// is a track instead of a fixed value. Each key's v is what a plain member could hold (a number,
// an array of 2..4 numbers or a "#RRGGBB[AA]" colour), all keys of one kind. Times are in the
// entry's own seconds, or with "unit": "beats" in beats of the music, placed by the show's bpm
// and beatOffset. Before the first key the first value holds, after the last the last.
//
// Tracks are read once, when an effect (or a transition) is built, into records that are
// evaluated every frame without allocating. A malformed track is reported and left out.
//
// Does not: write uniforms (param_uniforms.h does), or know which uniform a key feeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/json.h"

namespace velmora {

enum class TrackEase : int32_t { Linear, Smooth, Step };
enum class TrackKind : int32_t { Number, Vector, Color };

// Where beats fall in the music: beat b at beatOffset + b * 60 / bpm seconds. bpm 0: no grid.
struct BeatGrid {
    float bpm = 0.0f;
    float beatOffset = 0.0f;
};

struct ParamTrack {
    std::string key;
    size_t member = 0; // index of the member in the params object
    TrackKind kind = TrackKind::Number;
    int32_t components = 1; // 1 for a number, 2..4 for a vector, 4 (rgba) for a colour
    TrackEase ease = TrackEase::Linear;
    bool musicClock = false;   // times are music positions (the track was given in beats)
    std::vector<float> times;  // seconds, non-decreasing
    std::vector<float> values; // `components` per key
};

using ParamTracks = std::vector<ParamTrack>;

// True for an object with a "keys" member: the value is meant as a track.
bool isParamTrack(const JsonValue& value);

// Reads one track. False with `error` set (a short phrase) when it is malformed: no keys, a key
// that is not [t, v], times out of order, values of mixed kinds, an unknown ease or unit, or
// beats without a bpm.
bool readParamTrack(const JsonValue& value, const BeatGrid& beats, ParamTrack& out,
                    std::string& error);

// Every track member of params, in member order. Each malformed one prints
// "    [WARN] Param track \"<key>\" ignored: <error>\n" and is left out.
ParamTracks readParamTracks(const JsonValue& params, const BeatGrid& beats);

// The time on the track's clock: the music position for tracks in beats, else the entry's time.
inline float trackTime(const ParamTrack& track, float entryTime, float musicTime) {
    return track.musicClock ? musicTime : entryTime;
}

// The track's value at `time` (on its own clock) into out[0..components); out[components..4)
// are left as they are.
void evaluateParamTrack(const ParamTrack& track, float time, float out[4]);

// The track of `key`, or null.
const ParamTrack* findParamTrack(const ParamTracks& tracks, std::string_view key);

} // namespace velmora
