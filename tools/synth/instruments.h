// The voices of the theme. Each call synthesises one drum hit or one note and adds it into a
// circular stereo buffer from frame `start` (see StereoBuffer: tails wrap to the beginning).
// Every voice is built from the oscillators, envelopes and filters of dsp.h; noise comes from
// the seed passed in, so a render is exactly repeatable.
// Does not: apply the mix levels, sends or effects (render.h does).
#pragma once

#include <cstdint>

#include "dsp.h"
#include "score.h"

namespace synth {

void renderKick(StereoBuffer& out, int64_t start, float velocity);
void renderSnare(StereoBuffer& out, int64_t start, float velocity, uint32_t seed);
void renderHat(StereoBuffer& out, int64_t start, float velocity, bool open, uint32_t seed);
void renderCrash(StereoBuffer& out, int64_t start, float velocity, uint32_t seed);
// A band-passed noise sweep rising in pitch and level over `length` frames.
void renderRiser(StereoBuffer& out, int64_t start, int64_t length, float velocity, uint32_t seed);

// `gate` is how long the key is held, in seconds; the release rings on after it.
void renderBassNote(StereoBuffer& out, int64_t start, double gate, const Note& note);
void renderPadNote(StereoBuffer& out, int64_t start, double gate, const Note& note, uint32_t seed);
void renderArpNote(StereoBuffer& out, int64_t start, double gate, const Note& note);
// glideFrom: the pitch the previous, touching note held, or a negative value for none.
void renderLeadNote(StereoBuffer& out, int64_t start, double gate, const Note& note, int glideFrom,
                    float pan);

} // namespace synth
