#include <cmath>
#include <cstdio>
#include <string>

#include "app/player_state.h"
#include "platform/clock.h"
#include "platform/stop_request.h"

namespace velmora {

namespace {

// Frames a pre-roll may step through (about 19 hours at 60 fps): past that the render starts
// from the clocks a seek sets, as it would without a pre-roll, rather than spend hours on it.
constexpr double kMaxPreRollFrames = 4194304.0;

// How close to the frame grid of a render from the show's start a start must be to continue
// that render's clock, in frames.
constexpr double kOnGrid = 1e-3;

bool hasFeedback(const EffectInstance& instance) {
    if (instance.hasBuffer) return true;
    for (const EffectInstance& child : instance.composite.children)
        if (hasFeedback(child)) return true;
    return false;
}

bool anyActive(const EntryList& run, float t) {
    for (const LoadedEntry* item : run)
        if (isEntryActive(item->entry, t)) return true;
    return false;
}

} // namespace

float preRollExport(Player& p, float start) {
    const int32_t fps = p.exporter.options.fps;
    const double frames = (static_cast<double>(start) - p.range.start) * fps;
    const double whole = std::floor(frames + kOnGrid);
    if (!(whole >= 1.0)) {
        resyncEntryClocks(p.timeline, start);
        return start;
    }
    if (whole > kMaxPreRollFrames) {
        std::printf("[WARN] --start %.3fs is %.0f frames into the show, more than a pre-roll "
                    "steps through; feedback effects begin from empty buffers\n",
                    start, whole);
        resyncEntryClocks(p.timeline, start);
        return start;
    }
    const int64_t count = static_cast<int64_t>(whole);
    const float last = static_cast<float>(exportClockTime(ExportClock{p.range.start, count, fps}));
    // Every feedback entry that begins by the last frame stepped through and goes on after the
    // start: what its buffers hold then is what it drew from its own start on.
    EntryList run;
    for (LoadedEntry& item : p.timeline) {
        const TimelineEntry& e = item.entry;
        const bool ended = e.duration > 0.0f && e.start + e.duration <= start;
        if (hasFeedback(item.instance) && e.start <= last && !ended) run.push_back(&item);
    }
    const uint64_t began = clockTicks();
    const float dt = exportFrameStep(p.exporter);
    ExportClock clock{p.range.start, 0, fps};
    float t = p.range.start;
    for (int64_t k = 0; k < count && !stopRequested(); ++k) {
        t = stepExportClock(clock, t, true);
        const RenderTiming timing = renderTiming(t, dt, p.range);
        // The analysis of the music costs; only passes that run read it.
        if (anyActive(run, timing.renderTime)) prepareShowInputs(p, timing.renderTime, timing.dt);
        preRollNativeFrame(p.frame, p.timeline, run, timing.renderTime, timing.dt,
                           p.state.clientWidth, p.state.clientHeight);
    }
    if (!run.empty()) {
        std::string steps;
        for (const LoadedEntry* item : run) {
            if (!steps.empty()) steps += ", ";
            steps += item->entry.id + " " + std::to_string(item->instance.frame) + " steps";
        }
        std::printf("[EXPORT] pre-roll to %.3fs at %d fps: %s (%.2fs)\n", start, fps, steps.c_str(),
                    clockSeconds(began, clockTicks()));
    }
    // On the grid the render goes on with the whole render's clock, so its frames fall on the
    // same instants; elsewhere it counts its frames from the start as before.
    if (std::fabs(frames - whole) <= kOnGrid) {
        p.exportClock = clock;
        return t;
    }
    p.exportClock = ExportClock{start, 0, fps};
    return start;
}

} // namespace velmora
