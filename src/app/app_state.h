// The one process-wide record shared by start-up, the window's event handling and the
// main loop. Renderers read the client size from it; nothing else is global.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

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
};

// Stops the loop; only the first reason is kept.
void requestExit(AppState& state, const char* reason);

} // namespace velmora
