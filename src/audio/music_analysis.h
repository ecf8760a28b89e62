// The music as shaders read it: for one music position, 512 spectrum bins and 512 waveform
// samples, one byte each, the layout of the "#music" channel (row 0 spectrum, row 1 waveform).
//
// Spectrum: a Blackman-windowed 2048-sample transform (kissfft) of the mono mix, magnitudes
// smoothed over time with a constant of 0.8, in decibels mapped from -100..-30 dB to 0..255, as
// a web browser's analyser reports them. Smoothing runs on a fixed grid of 60 steps per second
// of music and starts afresh 32 steps back (0.8^32 < 0.001), so the result depends on the music
// position alone: the same in play and export, after seeks and loop wraps.
// Waveform: the 512 samples of the mono mix up to the position, 128 for silence.
// Outside the music (before it, after it) the samples are silence.
//
// Does not: decode (the caller hands in samples), touch GL, or allocate after initMusicAnalyser.
// Ownership: the analyser owns its transform plan and buffers; releaseMusicAnalyser frees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

constexpr int32_t kMusicBins = 512;
constexpr int32_t kMusicWindow = 2048;
constexpr int32_t kMusicStepsPerSecond = 60;
constexpr int32_t kMusicSmoothingSteps = 32;

// Samples in -1..1 at `sampleRate`, interleaved stereo or, after mixDownToMono, mono; a view,
// never owned.
struct MusicSamples {
    const float* samples = nullptr;
    size_t frames = 0;
    int32_t sampleRate = 44100;
    int32_t channels = 2; // 2 or 1
};

// Replaces interleaved stereo samples by their mono mix, the only thing the analysis reads,
// and gives back the memory of the other half: a few minutes of music take tens of megabytes.
void mixDownToMono(std::vector<float>& samples);

struct MusicAnalyser {
    void* plan = nullptr;         // the real-input transform of kMusicWindow samples
    std::vector<float> window;    // Blackman coefficients
    std::vector<float> input;     // windowed mono samples of one step
    std::vector<float> transform; // kMusicWindow / 2 + 1 complex bins, re and im
    // Magnitudes of the last kMusicSmoothingSteps steps, a ring indexed by step.
    std::vector<float> history;
    std::vector<float> smoothed; // one value per bin, scratch of analyseMusic
    int64_t newestStep = 0;
    bool hasHistory = false;
};

// Makes the plan and buffers. False when the transform cannot be set up.
bool initMusicAnalyser(MusicAnalyser& analyser);
void releaseMusicAnalyser(MusicAnalyser& analyser);

// The two rows for music position `seconds` into texels[0..2 * kMusicBins).
void analyseMusic(MusicAnalyser& analyser, const MusicSamples& music, double seconds,
                  uint8_t* texels);

// One byte of the spectrum row for a smoothed magnitude (|X| / N).
uint8_t spectrumByte(float magnitude);
// One byte of the waveform row for a sample in -1..1.
uint8_t waveformByte(float sample);

} // namespace velmora
