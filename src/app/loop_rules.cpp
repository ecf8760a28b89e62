/*
 * Pure decisions for the main loop. Each takes the timeline's visual range, a clock value or
 * option structs and returns a time, a frame count or an end action. Only applyWindowEvent,
 * stepExportClock and endKeyboardFrame change what they are given. applyWindowEvent turns window
 * events into pending requests on AppState for the loop to consume. It also keeps the keyboard
 * texture's three rows of 256 texels: held, pressed on this frame, and toggled.
 */
#include "app/loop_rules.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/command_line.h"

namespace velmora {

namespace {

// Each Up or Down press moves the pending seek by this many seconds; presses before the next frame
// add up.
constexpr float kSeekStep = 10.0f;
// Seeks stop this far before the end, so decideEnd (t >= end) never fires on a seek alone.
constexpr float kEndMargin = 0.001f;
constexpr float kEmptyShowExportSeconds = 10.0f;

} // namespace

// The clamp keeps at least one frame and stays inside int32. For example, 2.5 s at 24 fps gives
// ceil(60 - 0.0001) = 60, and zero or negative seconds give 1.
int32_t exportFramesFor(float seconds, int32_t fps) {
    // The small margin keeps 1.0 s at 60 fps at 60 frames despite float rounding.
    double frames = std::ceil(static_cast<double>(seconds) * fps - 1e-4);
    return static_cast<int32_t>(std::clamp(frames, 1.0, 2.0e9));
}

// An empty timeline gives all zeros. One entry at 5 of duration 3 gives start 5, end 8, duration
// 3.
VisualRange computeVisualRange(const std::vector<TimelineEntry>& entries) {
    VisualRange range;
    if (entries.empty()) return range;
    range.start = entries.front().start;
    for (const TimelineEntry& e : entries) {
        range.start = std::min(range.start, e.start);
        range.end = std::max(range.end, e.start + e.duration);
    }
    // One entry at 5 of duration 0 gives start 5 and end 5, so duration 0: a show without length.
    range.duration = range.end - range.start > 0.0f ? range.end - range.start : 0.0f;
    return range;
}

float seekUpperBound(const VisualRange& range) {
    float hi = range.end - kEndMargin;
    // A range shorter than the margin falls back to its start, so the bound never goes below
    // start.
    return hi > range.start ? hi : range.start;
}

float clampSeekTime(float t, const VisualRange& range) {
    float hi = seekUpperBound(range);
    if (t > hi) return hi;
    if (t < range.start) return range.start;
    return t;
}

float cappedFrameStep(float elapsed) {
    return std::min(elapsed, kMaxFrameStep);
}

EndAction decideEnd(float t, const VisualRange& range, bool loop) {
    // The negated comparisons make a NaN duration or t count as no end.
    if (!(range.duration > 0.0f) || !(t >= range.end)) return EndAction::None;
    return loop ? EndAction::Wrap : EndAction::Stop;
}

float wrapTime(float t, const VisualRange& range) {
    // A t before the start counts as the start. Start 2, duration 10, t 13.5 gives fmod(11.5, 10)
    // + 2 = 3.5. The loop calls this only after decideEnd said Wrap, when duration is positive.
    return std::fmod(std::max(t - range.start, 0.0f), range.duration) + range.start;
}

double exportClockTime(const ExportClock& clock) {
    return static_cast<double>(clock.base) +
           static_cast<double>(clock.steps) / static_cast<double>(clock.fps);
}

float stepExportClock(ExportClock& clock, float t, bool advance) {
    // Compared as float, the clock's own value. Base 0, fps 60, steps 59 gives 59/60, and one more
    // step gives exactly 1.0 rather than a sum of rounded steps.
    if (static_cast<float>(exportClockTime(clock)) != t) {
        clock.base = t;
        clock.steps = 0;
    }
    if (advance) ++clock.steps;
    return static_cast<float>(exportClockTime(clock));
}

EndAction decideExportEnd(const ExportClock& clock, float t, const VisualRange& range, bool loop) {
    // Looping and length-less shows end by the playing rule.
    if (loop || !(range.duration > 0.0f)) return decideEnd(t, range, loop);
    // Where the step to t began; a t set by a seek or a wrap has no step behind it.
    const bool stepped = clock.steps > 0 && static_cast<float>(exportClockTime(clock)) == t;
    // The start of the step that reached t. With end 1.0 at 60 fps from 0, step 60 lands on 1.0
    // but began at 59/60 and is drawn; step 61 begins at 1.0 and stops, giving 60 frames.
    const double from =
        stepped ? static_cast<double>(clock.base) + static_cast<double>(clock.steps - 1) / clock.fps
                : static_cast<double>(t);
    return from >= static_cast<double>(range.end) ? EndAction::Stop : EndAction::None;
}

RenderTiming renderTiming(float t, float dt, const VisualRange& range) {
    RenderTiming timing{t, dt};
    // Only a range with length holds the time. A t past the end is drawn at seekUpperBound with dt
    // 0, so passes do not advance beyond the held frame; a t exactly at the end keeps its dt.
    if (range.start < range.end) {
        timing.renderTime = std::min(t, seekUpperBound(range));
        if (t > range.end) timing.dt = 0.0f;
    }
    return timing;
}

void applyWindowEvent(AppState& state, const WindowEvent& event) {
    switch (event.kind) {
    case WindowEventKind::Close:
        requestExit(state, "WM_CLOSE");
        return;
    case WindowEventKind::Quit:
        requestExit(state, "WM_QUIT");
        return;
    case WindowEventKind::Resized:
        state.clientWidth = event.width;
        state.clientHeight = event.height;
        return;
    case WindowEventKind::MouseDown:
        state.mouse.held = true;
        state.mouse.pressedThisFrame = true;
        // iMouse counts from the bottom left, as gl_FragCoord does; the window from the top left.
        state.mouse.x = state.mouse.pressX = static_cast<float>(event.x);
        // With a 720-pixel-high client, a press at window y 0 becomes y 719.
        state.mouse.y = state.mouse.pressY = static_cast<float>(state.clientHeight - 1 - event.y);
        return;
    case WindowEventKind::MouseUp:
        state.mouse.held = false;
        return;
    case WindowEventKind::MouseMove:
        if (state.mouse.held) {
            state.mouse.x = static_cast<float>(event.x);
            state.mouse.y = static_cast<float>(state.clientHeight - 1 - event.y);
        }
        return;
    case WindowEventKind::ShaderKeyDown:
    case WindowEventKind::ShaderKeyUp: {
        // Codes outside 1..255 are ignored. Row 0 (index code) holds held state, row 1 (256 +
        // code) pressed on this frame, row 2 (512 + code) the toggle.
        if (event.code <= 0 || event.code > 255) return;
        auto& texels = state.keyboard.texels;
        const size_t column = static_cast<size_t>(event.code);
        const bool down = event.kind == WindowEventKind::ShaderKeyDown;
        // Only a fresh press of a key not already down marks row 1 and flips row 2, so
        // auto-repeated downs toggle nothing.
        if (down && texels[column] == 0) {
            texels[256 + column] = 255;
            texels[512 + column] = texels[512 + column] == 0 ? 255 : 0;
        }
        texels[column] = down ? 255 : 0;
        // Marks the texture for upload on the next frame.
        state.keyboard.changed = true;
        return;
    }
    case WindowEventKind::Key:
        break;
    }
    switch (event.key) {
    case KeyCode::Right:
        // Set rather than added, so repeated presses before a frame still step one scene.
        state.pendingSceneStep = 1;
        break;
    case KeyCode::Left:
        state.pendingSceneStep = -1;
        break;
    case KeyCode::Up:
        state.pendingSeek += kSeekStep;
        break;
    case KeyCode::Down:
        state.pendingSeek -= kSeekStep;
        break;
    case KeyCode::Escape:
        requestExit(state, "ESC");
        break;
    // Holding these keys down must not toggle or reload at the key-repeat rate.
    case KeyCode::Space:
        if (!event.repeat) state.pendingPause = !state.pendingPause;
        break;
    case KeyCode::R:
        if (!event.repeat) state.pendingReload = true;
        break;
    case KeyCode::Home:
        state.pendingHome = true;
        break;
    case KeyCode::Period:
        state.pendingFrameStep = 1;
        break;
    case KeyCode::Comma:
        state.pendingFrameStep = -1;
        break;
    case KeyCode::LeftBracket:
        state.pendingLoopA = true;
        break;
    case KeyCode::RightBracket:
        state.pendingLoopB = true;
        break;
    case KeyCode::Backslash:
        state.pendingLoopClear = true;
        break;
    case KeyCode::F12:
        if (!event.repeat) state.pendingScreenshot = true;
        break;
    case KeyCode::Tab:
        if (!event.repeat) state.pendingTimeBar = !state.pendingTimeBar;
        break;
    }
}

bool reachesPlayer(const WindowEvent& event, bool gameKeys) {
    // Only a non-Escape Key event is held back, and only with gameKeys on.
    return !gameKeys || event.kind != WindowEventKind::Key || event.key == KeyCode::Escape;
}

bool findSceneSpan(const std::vector<TimelineEntry>& entries, const std::string& name,
                   const VisualRange& range, float& start, float& end) {
    bool found = false;
    if (name == "*") return false;
    for (const TimelineEntry& entry : entries) {
        if (entry.scene != name) continue;
        // An entry of zero or negative duration runs to the range's end.
        const float entryEnd = entry.duration > 0.0f ? entry.start + entry.duration : range.end;
        start = found ? std::min(start, entry.start) : entry.start;
        end = found ? std::max(end, entryEnd) : entryEnd;
        found = true;
    }
    return found;
}

bool loopSectionActive(const LoopSection& section) {
    return section.hasA && section.hasB && section.a < section.b;
}

LoopSection loopSectionWithA(LoopSection section, float t) {
    section.hasA = true;
    section.a = t;
    // The negated comparison also drops a B equal to the new A.
    if (section.hasB && !(section.b > t)) section.hasB = false;
    return section;
}

LoopSection loopSectionWithB(LoopSection section, float t, const VisualRange& range) {
    section.hasB = true;
    section.b = t;
    // Without an A before t, A becomes range.start. ] at 12 with no A on a range from 0 gives
    // 0..12. A t at or before range.start leaves the section inactive.
    if (!section.hasA || !(section.a < t)) {
        section.hasA = true;
        section.a = range.start;
    }
    return section;
}

bool loopSectionWraps(const LoopSection& section, float t) {
    return loopSectionActive(section) && t >= section.b;
}

bool exportStartsPastEnd(const ExportOptions& options, const VisualRange& range) {
    return options.hasStart && range.duration > 0.0f && options.start >= range.end;
}

int32_t exportFrameBound(const ExportOptions& options, const VisualRange& range, bool loop) {
    // Priority: explicit frames, then duration, then 10 s for a length-less show, then one pass of
    // a looping show; otherwise 0.
    if (options.frames > 0) return options.frames;
    if (options.duration > 0.0f) return exportFramesFor(options.duration, options.fps);
    if (!(range.duration > 0.0f)) return exportFramesFor(kEmptyShowExportSeconds, options.fps);
    return loop ? exportFramesFor(range.duration, options.fps) : 0;
}

void mouseUniform(const MouseInput& mouse, float out[4]) {
    // The press position is never negative, so its sign can carry the button's state; a press
    // at 0 stays 0 either way, as on the site.
    out[0] = mouse.x;
    out[1] = mouse.y;
    out[2] = mouse.held ? mouse.pressX : -mouse.pressX;
    // w is positive only on the frame of the press, because prepareShowInputs clears
    // pressedThisFrame after reading it.
    out[3] = mouse.pressedThisFrame ? mouse.pressY : -mouse.pressY;
}

void endKeyboardFrame(KeyboardInput& keyboard) {
    bool pressed = false;
    // Clears row 1. changed stays true only when something was cleared, so the cleared row is
    // uploaded on the next frame.
    for (size_t i = 256; i < 512; ++i) {
        pressed = pressed || keyboard.texels[i] != 0;
        keyboard.texels[i] = 0;
    }
    keyboard.changed = pressed;
}

} // namespace velmora
