// libFuzzer entry point for the timeline and frame decisions: any bytes as a show description,
// whose entries are then played as the loop plays them, without GL: visual range, frame steps,
// scene jumps and seeks, the end of the range, base and overlay choice and the active scenes.
// The clock must stay finite whatever the description says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/loop_rules.h"
#include "config/json.h"
#include "config/player_config.h"
#include "timeline/frame_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PlayerConfig config = configFromJson(parseJson(text), "/velmora-fuzz-show");
    LoadedTimeline timeline;
    for (const TimelineEntry& entry : config.entries) timeline.push_back(LoadedEntry{{}, entry});

    const VisualRange range = computeVisualRange(config.entries);
    ExportOptions options;
    options.fps = 60;
    exportFrameBound(options, range, config.loop);

    EntryList all, overlays;
    std::vector<SceneMark> scenes;
    allEntries(timeline, all);
    float t = range.start;
    // The input's bytes, in order, choose each frame's step and key.
    for (size_t i = 0; i < size && i < 256; ++i) {
        const uint8_t b = data[i];
        float dt = cappedFrameStep(static_cast<float>(b % 16) * 0.01f);
        float tn = t + dt;
        switch (b >> 5) {
        case 1:
            tn = clampSeekTime(sceneJumpTarget(timeline, tn, (b & 1) ? 1 : -1).start, range);
            resyncEntryClocks(timeline, tn);
            break;
        case 2:
            tn = clampSeekTime(tn + ((b & 1) ? 10.0f : -10.0f), range);
            resyncEntryClocks(timeline, tn);
            break;
        default:
            break;
        }
        t = tn;
        const EndAction end = decideEnd(t, range, config.loop);
        if (end == EndAction::Stop) break;
        if (end == EndAction::Wrap) t = wrapTime(t, range);
        if (!std::isfinite(t)) std::abort();
        const RenderTiming timing = renderTiming(t, dt, range);
        selectBaseEntry(all, timing.renderTime);
        activeOverlays(all, timing.renderTime, overlays);
        activeScenes(timeline, timing.renderTime, scenes);
        for (LoadedEntry* item : overlays) advanceEntryClock(item->instance, timing.dt);
    }
    return 0;
}
