// Cost of the "#music" channel and of params tracks per frame: one frame's analysis while the
// music plays on (one new transform per 1/60 s), the worst case right after a seek (every step
// of the smoothing span transformed afresh), and a track's evaluation. Each reports
// "allocs/frame", counted by a global operator new; the per-frame path must report 0.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "audio/music_analysis.h"
#include "config/json.h"
#include "effects/param_tracks.h"

#include "allocation_count.h"

namespace {

using namespace velmora;

constexpr int32_t kRate = 44100;

// Thirty seconds of a chord, so every frame has something to transform.
std::vector<float> music() {
    std::vector<float> samples(static_cast<size_t>(kRate) * 30 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float v = static_cast<float>(0.2 * std::sin(2 * M_PI * 220 * t) +
                                           0.1 * std::sin(2 * M_PI * 1375 * t));
        samples[i * 2] = v;
        samples[i * 2 + 1] = -v;
    }
    return samples;
}

void countAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_MusicFramePlaying(benchmark::State& state) {
    const std::vector<float> samples = music();
    const MusicSamples view{samples.data(), samples.size() / 2, kRate};
    MusicAnalyser analyser;
    initMusicAnalyser(analyser);
    std::array<uint8_t, 2 * kMusicBins> texels{};
    double t = 1.0;
    analyseMusic(analyser, view, t, texels.data());
    const long long before = allocationCount();
    for (auto _ : state) {
        t += 1.0 / 60.0;
        if (t > 29.0) t = 1.0;
        analyseMusic(analyser, view, t, texels.data());
        benchmark::DoNotOptimize(texels.data());
    }
    countAllocations(state, before);
    releaseMusicAnalyser(analyser);
}
BENCHMARK(BM_MusicFramePlaying)->Unit(benchmark::kMicrosecond);

void BM_MusicFrameAfterSeek(benchmark::State& state) {
    const std::vector<float> samples = music();
    const MusicSamples view{samples.data(), samples.size() / 2, kRate};
    MusicAnalyser analyser;
    initMusicAnalyser(analyser);
    std::array<uint8_t, 2 * kMusicBins> texels{};
    double t = 1.0;
    const long long before = allocationCount();
    for (auto _ : state) {
        t += 10.0;
        if (t > 29.0) t -= 28.0;
        analyseMusic(analyser, view, t, texels.data());
        benchmark::DoNotOptimize(texels.data());
    }
    countAllocations(state, before);
    releaseMusicAnalyser(analyser);
}
BENCHMARK(BM_MusicFrameAfterSeek)->Unit(benchmark::kMicrosecond);

void BM_TrackEvaluation(benchmark::State& state) {
    ParamTrack track;
    std::string error;
    readParamTrack(parseJson(R"({"keys": [[0, [0, 0, 0]], [1, [1, 2, 3]], [2, [0, 1, 0]],
                                         [4, [3, 3, 3]], [8, [0, 0, 0]]], "ease": "smooth"})"),
                   BeatGrid{}, track, error);
    float out[4] = {};
    float t = 0.0f;
    const long long before = allocationCount();
    for (auto _ : state) {
        t = t > 9.0f ? 0.0f : t + 0.01f;
        evaluateParamTrack(track, t, out);
        benchmark::DoNotOptimize(out);
    }
    countAllocations(state, before);
}
BENCHMARK(BM_TrackEvaluation);

} // namespace

BENCHMARK_MAIN();
