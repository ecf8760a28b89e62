// Params members that move: a member written as {"keys": [[t, v], ...], "ease": ..., "unit": ...}
// is a track instead of a fixed value. Each key's v is what a plain member could hold (a number,
// an array of 2..4 numbers or a "#RRGGBB[AA]" colour), all keys of one kind. Times are in the
// entry's own seconds, or with "unit": "beats" in beats of the music, placed by the show's bpm
// and beatOffset. Before the first key the first value holds, after the last the last. With
// "repeat": P (in the track's unit) the keys play again every P from the first key's time, as if
// written out again and again (after the last key the value moves on to the first key's of the
// next repeat), so a pulse on every beat is three keys: [[0, 1], [0.25, 0], [1, 0]], repeat 1.
// Keys later than the first key's time + P are never reached.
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
    float repeat = 0.0f;       // seconds after which the keys play again; 0: they play once
};

using ParamTracks = std::vector<ParamTrack>;

// True for an object with a "keys" member: the value is meant as a track.
bool isParamTrack(const JsonValue& value);

// The names "ease" and "unit" take, in the order of TrackEase and of seconds, beats.
std::vector<std::string> trackEaseNames();
std::vector<std::string> trackUnitNames();

// Reads one track. False with `error` set (a short phrase) when it is malformed: no keys, a key
// that is not [t, v], times out of order, values of mixed kinds, an unknown ease or unit, or
// beats without a bpm. A "repeat" that is not a finite number above 0 leaves the track playing
// its keys once, with `warning` (when given) set to a short phrase; else `warning` is emptied.
bool readParamTrack(const JsonValue& value, const BeatGrid& beats, ParamTrack& out,
                    std::string& error, std::string* warning = nullptr);

// Every track member of params, in member order. Each malformed one prints
// "    [WARN] Param track \"<key>\" ignored: <error>\n" and is left out; one with a refused
// repeat prints "    [WARN] Param track \"<key>\": <warning>\n" and plays once.
ParamTracks readParamTracks(const JsonValue& params, const BeatGrid& beats);

// The time on the track's clock: the music position for tracks in beats, else the entry's time.
inline float trackTime(const ParamTrack& track, float entryTime, float musicTime) {
    return track.musicClock ? musicTime : entryTime;
}

// The track's value at `time` (on its own clock) into out[0..components); out[components..4)
// are left as they are. A repeating track is read at the first key's time + (time - that time)
// modulo the repeat.
void evaluateParamTrack(const ParamTrack& track, float time, float out[4]);

// The track of `key`, or null.
const ParamTrack* findParamTrack(const ParamTracks& tracks, std::string_view key);

} // namespace velmora
