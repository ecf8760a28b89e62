// Turns the song into one 44.1 kHz stereo loop: every part on its own circular track, the
// kick ducking bass, pads and arpeggio, a shared echo and reverb, and a master bus that levels
// and limits the sum to a peak of -1 dBFS.
// Echo, reverb and the master's level follower run over the loop twice and keep the second
// pass, so the tails of the last bar sound at the start and the file loops without a seam.
// Does not: encode or write files.
#pragma once

#include <cstdint>

#include "dsp.h"
#include "score.h"

namespace synth {

// The loop's exact length: kBars bars at kBeatsPerMinute.
int64_t songFrames();
int64_t frameOfStep(double step);

// Prints one line per part with its peak and RMS level (dBFS, before the master bus).
StereoBuffer renderSong(const Song& song);

} // namespace synth
