// Steady-state cost of the frame decisions, as the frame makes them: on the candidates the
// timeline's index yields. The per-frame path must not allocate once its lists
// have grown: every benchmark reports "allocs/frame", counted by a global operator new.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "config/json.h"
#include "timeline/frame_index.h"
#include "timeline/frame_plan.h"
#include "timeline/play_log.h"

#include "allocation_count.h"

namespace {

using namespace velmora;

// A show of 12 scenes, each with a base and three overlays, overlapping by a second; then
// `inactive` entries of their own scenes, half over before the benchmark's time and half not yet
// started, in start order as the loader keeps them.
LoadedTimeline makeTimeline(int inactive = 0) {
    LoadedTimeline timeline;
    for (int i = 0; i < inactive / 2; ++i) {
        LoadedEntry item;
        item.entry.type = "rotozoom";
        item.entry.scene = "early" + std::to_string(i);
        item.entry.start = -1000.0f + static_cast<float>(i) * 0.01f;
        item.entry.duration = 0.005f;
        item.entry.overlay = i % 2 != 0;
        timeline.push_back(std::move(item));
    }
    for (int scene = 0; scene < 12; ++scene) {
        for (int i = 0; i < 4; ++i) {
            LoadedEntry item;
            item.entry.id = "entry" + std::to_string(scene * 4 + i);
            item.entry.type = i == 0 ? "rotozoom" : "kinetictext";
            item.entry.scene = "scene" + std::to_string(scene);
            item.entry.start = scene * 8.0f + i * 0.5f;
            item.entry.duration = 9.0f - i;
            item.entry.overlay = i != 0;
            item.entry.layer = 3 - i;
            timeline.push_back(std::move(item));
        }
    }
    for (int i = inactive / 2; i < inactive; ++i) {
        LoadedEntry item;
        item.entry.type = "rotozoom";
        item.entry.scene = "late" + std::to_string(i);
        item.entry.start = 1000.0f + static_cast<float>(i);
        item.entry.duration = 1.0f;
        item.entry.overlay = i % 2 != 0;
        timeline.push_back(std::move(item));
    }
    return timeline;
}

// The argument is the number of inactive entries beside the 48 of the show: the cost of a frame
// should not grow with entries that are not on screen.
void BM_FrameDecisions(benchmark::State& state) {
    LoadedTimeline timeline = makeTimeline(static_cast<int>(state.range(0)));
    FrameIndex index;
    buildFrameIndex(timeline, index);
    EntryList all, overlays;
    std::vector<SceneMark> scenes;
    PlayLog log;
    float t = 20.0f;
    // One frame to grow the lists and print the state once.
    frameCandidates(timeline, index, t, all);
    activeOverlays(all, t, overlays);
    activeScenesAmong(timeline, index, all, t, scenes);
    std::FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    logPlayState(log, timeline, t, selectBaseEntry(all, t), overlays);

    const long long before = allocationCount();
    for (auto _ : state) {
        t += 0.0001f; // the state stays the same: the steady state of a running scene
        frameCandidates(timeline, index, t, all);
        LoadedEntry* base = selectBaseEntry(all, t);
        activeOverlays(all, t, overlays);
        activeScenesAmong(timeline, index, all, t, scenes);
        logPlayState(log, timeline, t, base, overlays);
        for (LoadedEntry* item : overlays) advanceEntryClock(item->instance, 1.0f / 60.0f);
        benchmark::DoNotOptimize(base);
    }
    std::fclose(stdout);
    stdout = saved;
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameDecisions)->Arg(0)->Arg(100)->Arg(10000);

void BM_ParseConfig(benchmark::State& state) {
    std::string text = "{\"schemaVersion\":\"native-runtime/v1\",\"entries\":[";
    for (int i = 0; i < 200; ++i) {
        if (i) text += ",";
        text += "{\"id\":\"e" + std::to_string(i) +
                "\",\"type\":\"kinetictext\",\"start\":1.5,\"duration\":4,\"params\":"
                "{\"text\":\"HELLO WORLD\",\"color\":[1,0.5,0.25],\"glow\":true}}";
    }
    text += "]}";
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseConfig);

} // namespace

BENCHMARK_MAIN();
