// The main loop's decisions as pure functions: the visual range of a timeline, the capped frame
// step, where seeks land, when the show ends or wraps, the time a frame is rendered at, and how
// long an export runs. The loop itself only sequences these with the platform calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/effect_spec.h"
#include "platform/window.h"

namespace velmora {

struct AppState;
struct MouseInput;
struct KeyboardInput;
struct ExportOptions;

struct VisualRange {
    float start = 0.0f;
    float end = 0.0f;
    float duration = 0.0f; // end - start when positive, else 0
};

// Smallest start and largest start + duration (the running maximum starts at 0).
VisualRange computeVisualRange(const std::vector<TimelineEntry>& entries);

// The largest time a seek may reach: just before the end, so a seek never ends the show.
float seekUpperBound(const VisualRange& range);
float clampSeekTime(float t, const VisualRange& range);

// What . and , step by while paused.
constexpr float kPausedFrameStep = 1.0f / 60.0f;

// The frame step never exceeds 0.1 s, so a stall slows the show instead of skipping it.
constexpr float kMaxFrameStep = 0.1f;
float cappedFrameStep(float elapsed);

enum class EndAction { None, Stop, Wrap };
EndAction decideEnd(float t, const VisualRange& range, bool loop);
float wrapTime(float t, const VisualRange& range);

// An export's clock: the frame steps taken since it was last set, times 1/fps, added to the time
// it was set to, worked out from the integers at every step, so no rounding adds up: frame N of a
// run from T shows T + (N + 1) / fps at any rate and any length.
struct ExportClock {
    float base = 0.0f;
    int64_t steps = 0;
    int32_t fps = 60;
};

double exportClockTime(const ExportClock& clock);

// The time one frame step on from t (no step when `advance` is false, as while paused). A t the
// clock did not give, after a seek, a wrap or a reload, sets the clock there first.
float stepExportClock(ExportClock& clock, float t, bool advance);

// decideEnd for an export at time t from stepExportClock: a frame whose step began before the
// end is still drawn, held at the end, so an export of L seconds has ceil(L * fps) frames. A
// looping show wraps as when playing.
EndAction decideExportEnd(const ExportClock& clock, float t, const VisualRange& range, bool loop);

struct RenderTiming {
    float renderTime = 0.0f;
    float dt = 0.0f;
};
// The last frame before the end is held at the end bound, with no clock advance past it.
RenderTiming renderTiming(float t, float dt, const VisualRange& range);

// A window event as it reaches the loop: keys become pending requests (Up and Down accumulate,
// a repeated Right or Left does not, Space toggles pause, auto-repeats of Space and R are
// ignored), close and quit requests stop it, resizes update the size, the left mouse button and
// the pointer move `state.mouse`.
void applyWindowEvent(AppState& state, const WindowEvent& event);

// --game-keys: whether a window event goes on to applyWindowEvent. With it, a player key other
// than Escape is the shaders' alone (its "#keyboard" event passes, the Key event does not), so
// games can use Space and the arrows; the mouse and the window's own events always pass.
bool reachesPlayer(const WindowEvent& event, bool gameKeys);

// iMouse in the shader-toy convention: xy the pointer while the button is held, kept after the
// release; zw where it went down, z positive while held and negative after the release, w
// positive only on the frame of the press. All zero before the first press.
void mouseUniform(const MouseInput& mouse, float out[4]);

// After a frame's "#keyboard" texture is uploaded: row 1 (pressed on this frame) clears, which
// is a change for the next frame when any key was pressed.
void endKeyboardFrame(KeyboardInput& keyboard);

// A section of show time played over and over: at B the show and the music jump back to A, as
// on a seek. Set by --loop, or with [ and ] at the current time while playing.
struct LoopSection {
    bool hasA = false;
    bool hasB = false;
    float a = 0.0f;
    float b = 0.0f;
};

// Both ends set, A before B.
bool loopSectionActive(const LoopSection& section);
// [ at t: A moves to t; a B at or before t is dropped.
LoopSection loopSectionWithA(LoopSection section, float t);
// ] at t: B moves to t; without an A before t, the section starts where the range does.
LoopSection loopSectionWithB(LoopSection section, float t, const VisualRange& range);
// True when the clock at t has reached the end of an active section.
bool loopSectionWraps(const LoopSection& section, float t);

// The span of the scene named `name` over the entries: its smallest start, and its largest end
// (the end of the range when one of its entries never ends). False when no entry belongs to it,
// and for "*", which names the show overlays, no scene.
bool findSceneSpan(const std::vector<TimelineEntry>& entries, const std::string& name,
                   const VisualRange& range, float& start, float& end);

// The frames that cover `seconds` of show time at fps: at least one.
int32_t exportFramesFor(float seconds, int32_t fps);

// Whether an export's --start is at or past the end of a show that has a length, where it would
// have nothing to draw.
bool exportStartsPastEnd(const ExportOptions& options, const VisualRange& range);

// How many frames an export writes before it stops by itself; 0 means no bound (a show that
// does not loop ends at its end). A show without length stops after 10 s rather than never.
int32_t exportFrameBound(const ExportOptions& options, const VisualRange& range, bool loop);

} // namespace velmora
