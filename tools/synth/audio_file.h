// Writes a rendered stereo buffer to disk: Ogg Vorbis through libvorbisenc for the show, and
// 16-bit PCM WAV for inspecting a render with other tools.
// The Ogg stream gets a fixed serial number, so the same samples always give the same file.
// Does not: resample or change levels (samples outside [-1, 1] are clamped).
#pragma once

#include <string>

#include "dsp.h"

namespace synth {

// quality: libvorbis's VBR scale, -0.1 .. 1.0 (0.4 is roughly 128 kbit/s for music).
bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, float quality,
                    const std::string& title);
bool writeWav(const std::string& path, const StereoBuffer& audio);

} // namespace synth
