// The show's music laid under an export, frame by frame: the samples that play while each video
// frame is on screen, with the music started, re-positioned and stopped exactly where the
// player positions it (start, seeks, loop wraps), at the player's volume.
//
// Frame k covers samples [k * rate / fps, (k + 1) * rate / fps) of the output, so the track is
// exactly as long as the frames and never drifts. A cue applies from the next frame on.
//
// Does not: decode (see music_decoder.h), encode, or own the decoded music; it only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/music_decoder.h"

namespace velmora {

struct MusicTrack {
    const DecodedMusic* music = nullptr; // not owned; nullptr: silence throughout
    float gain = 1.0f;                   // the player's volume, in the mixer's 1/128 steps
    float startOffset = 0.0f;            // seconds of music before timeline time 0
    int32_t fps = 60;
    bool playing = false;
    int64_t cursor = 0; // next stereo sample of the music to play
    int64_t frame = 0;  // next video frame whose samples are made
};

// A track over `music` (nullptr for silence) with the player's volume in [0, 1].
MusicTrack makeMusicTrack(const DecodedMusic* music, float volume, float startOffset, int32_t fps);

// Plays the music from timeline time t (music position max(startOffset + t, 0)), as the
// player's playFrom does: a position at or past the end leaves it stopped, silent. A cue at
// infinity stops it, as a pause stops the player's music.
void cueMusicTrack(MusicTrack& track, float t);

// First output sample of video frame `frame`.
int64_t frameSampleStart(int64_t frame, int32_t fps, int32_t rate);

// Replaces `out` with the interleaved stereo samples of the next frame and advances by one frame.
// `out` keeps its capacity, so a reserved buffer is never reallocated.
void nextMusicBlock(MusicTrack& track, int32_t rate, std::vector<float>& out);

} // namespace velmora
