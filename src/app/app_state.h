// The one process-wide record shared by start-up, the window's event handling and the
// main loop. Renderers read the client size from it; nothing else is global.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

// The left mouse button as shaders see it through iMouse (see mouseUniform in loop_rules.h).
struct MouseInput {
    float x = 0.0f; // the pointer, in pixels of the drawable from its bottom left, while held
    float y = 0.0f;
    float pressX = 0.0f; // where the button last went down
    float pressY = 0.0f;
    bool held = false;
    bool pressedThisFrame = false; // went down since the last frame was drawn
};

// The keys as shaders see them through "#keyboard": 256 x 3 texels, rows in GL order (row 0
// held, row 1 pressed on this frame, row 2 toggled by each press), 255 for yes.
struct KeyboardInput {
    std::array<uint8_t, 256 * 3> texels{};
    bool changed = false; // texels differ from what was last uploaded
};

struct AppState {
    bool running = false;
    std::string exitReason; // the first reason recorded wins
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    bool cursorHidden = false;
    int32_t pendingSceneStep = 0; // -1, 0 or +1
    float pendingSeek = 0.0f;     // seconds, accumulated by Up/Down
    bool pendingHome = false;     // seek to the start of the visual range
    bool pendingPause = false;    // toggle pause; two presses before a frame cancel out
    bool pendingReload = false;   // rebuild the show from its files
    int32_t pendingFrameStep = 0; // frames to step while paused: +1 forward, -1 back
    bool pendingLoopA = false;    // loop section: A at the current time
    bool pendingLoopB = false;    // loop section: B at the current time
    bool pendingLoopClear = false;
    bool pendingScreenshot = false;
    bool pendingTimeBar = false; // show or hide the time bar; two presses before a frame cancel out
    bool pendingSeekTo = false;  // seek to seekTo (a click on the time bar)
    float seekTo = 0.0f;
    MouseInput mouse;
    KeyboardInput keyboard;
};

// Stops the loop; only the first reason is kept.
void requestExit(AppState& state, const char* reason);

} // namespace velmora
