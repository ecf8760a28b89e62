/*
 * Turns decoded music into one texture row of spectrum bytes and one of waveform bytes for a show
 * time. A real FFT over a Blackman-windowed block of the mono mix is taken per fixed time step,
 * and a ring of recent steps' magnitudes is kept in the analyser. analyseMusic smooths that ring
 * afresh on every call. initMusicAnalyser must succeed before analyseMusic, and
 * releaseMusicAnalyser frees the FFT plan.
 */
#include "audio/music_analysis.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kSmoothing = 0.8f;
constexpr float kMinDecibels = -100.0f;
constexpr float kMaxDecibels = -30.0f;
constexpr size_t kBinsInTransform = kMusicWindow / 2 + 1;

float stereoMix(float left, float right) {
    return 0.5f * (left + right);
}

// The mono mix of one frame; silence outside the music.
float monoSample(const MusicSamples& music, int64_t frame) {
    // Frames before the start or past the end read as silence, so early windows are zero-padded. A
    // channel count other than 1 is read as interleaved stereo.
    if (frame < 0 || static_cast<uint64_t>(frame) >= music.frames) return 0.0f;
    if (music.channels == 1) return music.samples[frame];
    const float* s = music.samples + static_cast<size_t>(frame) * 2;
    return stereoMix(s[0], s[1]);
}

// The first frame after the end of step `step`.
int64_t stepEndFrame(int64_t step, int32_t sampleRate) {
    // Integer arithmetic: the multiplication happens before the division, so frames are not lost
    // to rounding each step.
    return step * sampleRate / kMusicStepsPerSecond;
}

// Magnitudes (|X| / N) of the window that ends where step `step` ends.
void stepMagnitudes(MusicAnalyser& a, const MusicSamples& music, int64_t step, float* out) {
    const int64_t first = stepEndFrame(step, music.sampleRate) - kMusicWindow;
    for (int32_t i = 0; i < kMusicWindow; ++i)
        a.input[static_cast<size_t>(i)] =
            a.window[static_cast<size_t>(i)] * monoSample(music, first + i);
    // The transform buffer holds float pairs, read here as the library's complex bins.
    auto* bins = reinterpret_cast<kiss_fft_cpx*>(a.transform.data());
    kiss_fftr(static_cast<kiss_fftr_cfg>(a.plan), a.input.data(), bins);
    for (int32_t k = 0; k < kMusicBins; ++k) {
        const float re = bins[k].r;
        const float im = bins[k].i;
        // Only the first kMusicBins of the transform's bins are kept.
        out[k] = std::sqrt(re * re + im * im) / static_cast<float>(kMusicWindow);
    }
}

float* historyRow(MusicAnalyser& a, int64_t step) {
    const int64_t slot =
        ((step % kMusicSmoothingSteps) + kMusicSmoothingSteps) % kMusicSmoothingSteps;
    return a.history.data() + static_cast<size_t>(slot) * kMusicBins;
}

// Brings the history up to `step`: only the steps not held yet are transformed.
void advanceHistory(MusicAnalyser& a, const MusicSamples& music, int64_t step) {
    int64_t from = step - kMusicSmoothingSteps + 1;
    // A step equal to the newest one computes nothing. A step that moves back, or jumps forward by
    // a ring's length or more, recomputes every held step.
    if (a.hasHistory && step >= a.newestStep && step - a.newestStep < kMusicSmoothingSteps)
        from = a.newestStep + 1;
    for (int64_t s = from; s <= step; ++s) stepMagnitudes(a, music, s, historyRow(a, s));
    a.newestStep = step;
    a.hasHistory = true;
}

} // namespace

void mixDownToMono(std::vector<float>& samples) {
    const size_t frames = samples.size() / 2;
    // Frame i is written from samples 2i and 2i+1, which are never before i, so nothing unread is
    // overwritten. An odd trailing sample is dropped.
    for (size_t i = 0; i < frames; ++i) samples[i] = stereoMix(samples[2 * i], samples[2 * i + 1]);
    samples.resize(frames);
    samples.shrink_to_fit();
}

bool initMusicAnalyser(MusicAnalyser& analyser) {
    releaseMusicAnalyser(analyser);
    // A failed allocation leaves the analyser in its released, default state, since it was reset
    // just above.
    analyser.plan = kiss_fftr_alloc(kMusicWindow, 0, nullptr, nullptr);
    if (analyser.plan == nullptr) return false;
    analyser.window.resize(kMusicWindow);
    for (int32_t i = 0; i < kMusicWindow; ++i) {
        const double x = 2.0 * kPi * i / kMusicWindow;
        analyser.window[static_cast<size_t>(i)] =
            static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    }
    analyser.input.assign(kMusicWindow, 0.0f);
    analyser.transform.assign(kBinsInTransform * 2, 0.0f);
    analyser.history.assign(static_cast<size_t>(kMusicSmoothingSteps) * kMusicBins, 0.0f);
    analyser.smoothed.assign(kMusicBins, 0.0f);
    analyser.hasHistory = false;
    return true;
}

void releaseMusicAnalyser(MusicAnalyser& analyser) {
    if (analyser.plan != nullptr) kiss_fftr_free(analyser.plan);
    analyser = MusicAnalyser{};
}

uint8_t spectrumByte(float magnitude) {
    if (!(magnitude > 0.0f)) return 0;
    const float db = 20.0f * std::log10(magnitude);
    // Decibels from -100 to -30 map linearly onto 0 to 255. Example: magnitude 0.001 is -60 dB,
    // giving 145.7, floored to 145. Zero, negative and NaN magnitudes give 0.
    const float scaled = 255.0f / (kMaxDecibels - kMinDecibels) * (db - kMinDecibels);
    return static_cast<uint8_t>(std::clamp(std::floor(scaled), 0.0f, 255.0f));
}

uint8_t waveformByte(float sample) {
    const float scaled = 128.0f * (1.0f + sample);
    // -1 maps to 0, 0 to 128 and 0.5 to 192; 1 would give 256, which is clamped to 255.
    if (std::isnan(scaled)) return 128;
    return static_cast<uint8_t>(std::clamp(std::floor(scaled), 0.0f, 255.0f));
}

void analyseMusic(MusicAnalyser& analyser, const MusicSamples& music, double seconds,
                  uint8_t* texels) {
    const double position = std::isfinite(seconds) ? seconds : 0.0;
    // The fallback rate is used for both the step windows and the waveform, through the copied
    // view.
    const int32_t rate = music.sampleRate > 0 ? music.sampleRate : 44100;
    MusicSamples view = music;
    view.sampleRate = rate;

    const int64_t step = static_cast<int64_t>(std::floor(position * kMusicStepsPerSecond));
    advanceHistory(analyser, view, step);
    // The smoothing recurrence over the held steps, oldest first, from zero.
    float* smoothed = analyser.smoothed.data();
    // Restarting from zero over the same held steps makes the result depend only on the step, so a
    // seek and steady play give the same bytes for the same time.
    std::fill(smoothed, smoothed + kMusicBins, 0.0f);
    for (int64_t s = step - kMusicSmoothingSteps + 1; s <= step; ++s) {
        const float* row = historyRow(analyser, s);
        for (int32_t k = 0; k < kMusicBins; ++k)
            smoothed[k] = kSmoothing * smoothed[k] + (1.0f - kSmoothing) * row[k];
    }
    for (int32_t k = 0; k < kMusicBins; ++k) texels[k] = spectrumByte(smoothed[k]);

    // The waveform is the kMusicBins frames just before the time's frame, written after the
    // spectrum bytes, so `texels` must hold twice kMusicBins.
    const int64_t end = static_cast<int64_t>(std::floor(position * rate));
    for (int32_t i = 0; i < kMusicBins; ++i)
        texels[kMusicBins + i] = waveformByte(monoSample(view, end - kMusicBins + i));
}

} // namespace velmora
