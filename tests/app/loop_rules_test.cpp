#include "app/loop_rules.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/command_line.h"

namespace velmora {
namespace {

TimelineEntry entry(float start, float duration) {
    TimelineEntry e;
    e.start = start;
    e.duration = duration;
    return e;
}

TEST(LoopRules, VisualRange) {
    VisualRange r = computeVisualRange({entry(2, 10), entry(1, 3), entry(5, 20)});
    EXPECT_FLOAT_EQ(r.start, 1);
    EXPECT_FLOAT_EQ(r.end, 25);
    EXPECT_FLOAT_EQ(r.duration, 24);

    // All durations zero or negative: the show has no length.
    r = computeVisualRange({entry(3, 0), entry(4, -1)});
    EXPECT_FLOAT_EQ(r.start, 3);
    EXPECT_FLOAT_EQ(r.end, 3);
    EXPECT_FLOAT_EQ(r.duration, 0);

    r = computeVisualRange({});
    EXPECT_FLOAT_EQ(r.start, 0);
    EXPECT_FLOAT_EQ(r.duration, 0);
}

TEST(LoopRules, SeeksClampInsideTheRange) {
    const VisualRange r{0.0f, 60.0f, 60.0f};
    struct Case {
        float requested, expected;
    } cases[] = {{65.0f, 59.999f}, {-7.0f, 0.0f}, {30.0f, 30.0f}, {59.999f, 59.999f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_FLOAT_EQ(clampSeekTime(c.requested, r), c.expected);
    }
    // Without length, every seek lands on the start.
    const VisualRange empty{4.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(clampSeekTime(100.0f, empty), 4.0f);
    EXPECT_FLOAT_EQ(clampSeekTime(-100.0f, empty), 4.0f);
}

TEST(LoopRules, EndWrapAndRenderTime) {
    const VisualRange r{2.0f, 12.0f, 10.0f};
    EXPECT_EQ(decideEnd(11.99f, r, false), EndAction::None);
    EXPECT_EQ(decideEnd(12.0f, r, false), EndAction::Stop);
    EXPECT_EQ(decideEnd(12.5f, r, true), EndAction::Wrap);
    EXPECT_EQ(decideEnd(1e9f, VisualRange{0, 0, 0}, false), EndAction::None);
    EXPECT_NEAR(wrapTime(12.5f, r), 2.5f, 1e-5f);
    EXPECT_NEAR(wrapTime(25.0f, r), 5.0f, 1e-5f);

    RenderTiming held = renderTiming(12.3f, 0.016f, r);
    EXPECT_FLOAT_EQ(held.renderTime, 11.999f);
    EXPECT_FLOAT_EQ(held.dt, 0.0f);
    RenderTiming normal = renderTiming(5.0f, 0.016f, r);
    EXPECT_FLOAT_EQ(normal.renderTime, 5.0f);
    EXPECT_FLOAT_EQ(normal.dt, 0.016f);
}

TEST(LoopRules, FrameStepIsCapped) {
    EXPECT_FLOAT_EQ(cappedFrameStep(2.0f), 0.1f);
    EXPECT_FLOAT_EQ(cappedFrameStep(0.016f), 0.016f);
}

WindowEvent key(KeyCode code) {
    WindowEvent e;
    e.kind = WindowEventKind::Key;
    e.key = code;
    return e;
}

// The window's events count from its top left, iMouse from the bottom left: x, y here are
// iMouse's, in a window 100 pixels high.
constexpr int32_t kPointerWindowHeight = 100;
WindowEvent pointer(WindowEventKind kind, int32_t x, int32_t y) {
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = kPointerWindowHeight - 1 - y;
    return e;
}

// Frame by frame: the events of the frame, then the iMouse its passes see.
TEST(LoopRules, PointerBecomesIMouseFrameByFrame) {
    using K = WindowEventKind;
    struct Frame {
        std::vector<WindowEvent> events;
        float mouse[4];
    };
    const Frame frames[] = {
        {{pointer(K::MouseMove, 5, 6)}, {0, 0, 0, 0}},        // moving without the button: nothing
        {{pointer(K::MouseDown, 10, 20)}, {10, 20, 10, 20}},  // w positive on the press's frame
        {{pointer(K::MouseMove, 15, 25)}, {15, 25, 10, -20}}, // dragging
        {{pointer(K::MouseUp, 16, 26)}, {15, 25, -10, -20}},  // released: xy kept, z negative
        {{pointer(K::MouseMove, 40, 40)}, {15, 25, -10, -20}},
        // A click within one frame: down and up both seen.
        {{pointer(K::MouseDown, 30, 31), pointer(K::MouseUp, 30, 31)}, {30, 31, -30, 31}},
        {{}, {30, 31, -30, -31}},
    };
    AppState s;
    s.clientHeight = kPointerWindowHeight;
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        SCOPED_TRACE(i);
        for (const WindowEvent& e : frames[i].events) applyWindowEvent(s, e);
        float mouse[4] = {-1, -1, -1, -1};
        mouseUniform(s.mouse, mouse);
        s.mouse.pressedThisFrame = false;
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(mouse[c], frames[i].mouse[c]) << c;
    }
}

WindowEvent shaderKey(WindowEventKind kind, int32_t code) {
    WindowEvent e;
    e.kind = kind;
    e.code = code;
    return e;
}

// Frame by frame: the key events of the frame, then the three rows of one key's column (held,
// pressed on this frame, toggled) as the frame's texture holds them.
TEST(LoopRules, KeysBecomeTheKeyboardTextureFrameByFrame) {
    using K = WindowEventKind;
    struct Frame {
        std::vector<WindowEvent> events;
        uint8_t held, pressed, toggled;
        bool uploaded; // the texture changes this frame
    };
    const Frame frames[] = {
        {{}, 0, 0, 0, false},
        {{shaderKey(K::ShaderKeyDown, 65)}, 255, 255, 255, true},
        {{}, 255, 0, 255, true},                                // row 1 cleared: one more upload
        {{shaderKey(K::ShaderKeyDown, 65)}, 255, 0, 255, true}, // still held: no new press
        {{shaderKey(K::ShaderKeyUp, 65)}, 0, 0, 255, true},
        {{}, 0, 0, 255, false},
        // Pressed and released within one frame, as a scripted key is.
        {{shaderKey(K::ShaderKeyDown, 65), shaderKey(K::ShaderKeyUp, 65)}, 0, 255, 0, true},
        {{shaderKey(K::ShaderKeyDown, 0), shaderKey(K::ShaderKeyDown, 256)}, 0, 0, 0, true},
    };
    AppState s;
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        SCOPED_TRACE(i);
        for (const WindowEvent& e : frames[i].events) applyWindowEvent(s, e);
        EXPECT_EQ(s.keyboard.changed, frames[i].uploaded);
        EXPECT_EQ(s.keyboard.texels[65], frames[i].held);
        EXPECT_EQ(s.keyboard.texels[256 + 65], frames[i].pressed);
        EXPECT_EQ(s.keyboard.texels[512 + 65], frames[i].toggled);
        if (s.keyboard.changed) endKeyboardFrame(s.keyboard);
    }
    // Nothing but column 65 was ever touched.
    for (size_t i = 0; i < s.keyboard.texels.size(); ++i) {
        if (i % 256 != 65) {
            EXPECT_EQ(s.keyboard.texels[i], 0) << i;
        }
    }
}

// --game-keys keeps every key but Escape from the player's actions; what the shaders see of the
// keys, the mouse and the window's own events pass either way.
TEST(LoopRules, GameKeysLeaveTheKeysToTheShaders) {
    using K = WindowEventKind;
    const struct {
        WindowEvent event;
        bool withGameKeys;
    } cases[] = {
        {key(KeyCode::Space), false},
        {key(KeyCode::Right), false},
        {key(KeyCode::Up), false},
        {key(KeyCode::R), false},
        {key(KeyCode::Tab), false},
        {key(KeyCode::F12), false},
        {key(KeyCode::Period), false},
        {key(KeyCode::Escape), true},
        {shaderKey(K::ShaderKeyDown, 32), true},
        {shaderKey(K::ShaderKeyUp, 32), true},
        {pointer(K::MouseDown, 1, 2), true},
        {pointer(K::MouseMove, 1, 2), true},
        {pointer(K::MouseUp, 1, 2), true},
        {shaderKey(K::Close, 0), true},
        {shaderKey(K::Quit, 0), true},
        {shaderKey(K::Resized, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event.kind) * 100 + static_cast<int>(c.event.key));
        EXPECT_TRUE(reachesPlayer(c.event, false));
        EXPECT_EQ(reachesPlayer(c.event, true), c.withGameKeys);
    }
    // Through the state: Space and Up held back, Escape still quits, "#keyboard" still fills.
    AppState s;
    s.running = true;
    for (const WindowEvent& e : {shaderKey(K::ShaderKeyDown, 32), key(KeyCode::Space),
                                 key(KeyCode::Up), key(KeyCode::Escape)})
        if (reachesPlayer(e, true)) applyWindowEvent(s, e);
    EXPECT_FALSE(s.pendingPause);
    EXPECT_FLOAT_EQ(s.pendingSeek, 0.0f);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.keyboard.texels[32], 255);
}

TEST(LoopRules, WindowEventsReachTheState) {
    AppState s;
    s.running = true;
    for (int i = 0; i < 3; ++i) applyWindowEvent(s, key(KeyCode::Up));
    EXPECT_FLOAT_EQ(s.pendingSeek, 30.0f);
    for (int i = 0; i < 3; ++i) applyWindowEvent(s, key(KeyCode::Down));
    EXPECT_FLOAT_EQ(s.pendingSeek, 0.0f);
    applyWindowEvent(s, key(KeyCode::Right));
    applyWindowEvent(s, key(KeyCode::Right)); // a repeat does not accumulate
    EXPECT_EQ(s.pendingSceneStep, 1);
    applyWindowEvent(s, key(KeyCode::Left));
    EXPECT_EQ(s.pendingSceneStep, -1);

    WindowEvent resize;
    resize.kind = WindowEventKind::Resized;
    resize.width = 640;
    resize.height = 360;
    applyWindowEvent(s, resize);
    EXPECT_EQ(s.clientWidth, 640);
    EXPECT_EQ(s.clientHeight, 360);
    EXPECT_TRUE(s.running);

    // Escape, then the quit that follows it: the first reason stays.
    applyWindowEvent(s, key(KeyCode::Escape));
    WindowEvent quit;
    quit.kind = WindowEventKind::Quit;
    applyWindowEvent(s, quit);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.exitReason, "ESC");

    AppState closed;
    WindowEvent close;
    close.kind = WindowEventKind::Close;
    applyWindowEvent(closed, close);
    EXPECT_EQ(closed.exitReason, "WM_CLOSE");
}

TEST(LoopRules, PauseReloadAndHomeKeys) {
    struct Case {
        const char* what;
        std::vector<std::pair<KeyCode, bool>> presses; // key, auto-repeat
        bool pause;
        bool reload;
        bool home;
    };
    const Case cases[] = {
        {"space toggles", {{KeyCode::Space, false}}, true, false, false},
        {"two presses cancel",
         {{KeyCode::Space, false}, {KeyCode::Space, false}},
         false,
         false,
         false},
        {"held space toggles once",
         {{KeyCode::Space, false}, {KeyCode::Space, true}},
         true,
         false,
         false},
        {"r reloads", {{KeyCode::R, false}, {KeyCode::R, false}}, false, true, false},
        {"held r is one reload", {{KeyCode::R, true}}, false, false, false},
        {"home", {{KeyCode::Home, false}}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState s;
        s.running = true;
        for (const auto& press : c.presses) {
            WindowEvent e = key(press.first);
            e.repeat = press.second;
            applyWindowEvent(s, e);
        }
        EXPECT_EQ(s.pendingPause, c.pause);
        EXPECT_EQ(s.pendingReload, c.reload);
        EXPECT_EQ(s.pendingHome, c.home);
        EXPECT_TRUE(s.running);
        EXPECT_EQ(s.pendingSceneStep, 0);
        EXPECT_FLOAT_EQ(s.pendingSeek, 0.0f);
    }
}

TEST(LoopRules, LoopSectionsFromTheKeys) {
    const VisualRange range{1.0f, 30.0f, 29.0f};
    struct Case {
        const char* what;
        std::vector<std::pair<char, float>> marks; // '[' or ']' at a time
        bool active;
        float a;
        float b;
    };
    const Case cases[] = {
        {"A then B", {{'[', 4.0f}, {']', 8.0f}}, true, 4.0f, 8.0f},
        {"A alone waits for B", {{'[', 4.0f}}, false, 4.0f, 0.0f},
        {"B alone loops from the start of the range", {{']', 8.0f}}, true, 1.0f, 8.0f},
        {"B before A starts from the range", {{'[', 9.0f}, {']', 8.0f}}, true, 1.0f, 8.0f},
        {"A past B drops B", {{'[', 4.0f}, {']', 8.0f}, {'[', 8.0f}}, false, 8.0f, 0.0f},
        {"A moved inside", {{'[', 4.0f}, {']', 8.0f}, {'[', 6.0f}}, true, 6.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopSection s;
        for (const auto& mark : c.marks)
            s = mark.first == '[' ? loopSectionWithA(s, mark.second)
                                  : loopSectionWithB(s, mark.second, range);
        EXPECT_EQ(loopSectionActive(s), c.active);
        EXPECT_FLOAT_EQ(s.a, c.a);
        if (c.active) {
            EXPECT_FLOAT_EQ(s.b, c.b);
            EXPECT_FALSE(loopSectionWraps(s, c.b - 0.01f));
            EXPECT_TRUE(loopSectionWraps(s, c.b));
        } else {
            EXPECT_FALSE(loopSectionWraps(s, 1.0e6f));
        }
    }
}

TEST(LoopRules, SceneSpans) {
    auto inScene = [](const char* scene, float start, float duration) {
        TimelineEntry e = entry(start, duration);
        e.scene = scene;
        return e;
    };
    const std::vector<TimelineEntry> entries = {inScene("intro", 0, 4), inScene("cables", 6, 3),
                                                inScene("cables", 4, 2), inScene("outro", 9, 0)};
    const VisualRange range{0.0f, 12.0f, 12.0f};
    float start = -1.0f, end = -1.0f;
    ASSERT_TRUE(findSceneSpan(entries, "cables", range, start, end));
    EXPECT_FLOAT_EQ(start, 4.0f);
    EXPECT_FLOAT_EQ(end, 9.0f);
    // An entry that never ends keeps its scene on to the end of the range.
    ASSERT_TRUE(findSceneSpan(entries, "outro", range, start, end));
    EXPECT_FLOAT_EQ(start, 9.0f);
    EXPECT_FLOAT_EQ(end, 12.0f);
    EXPECT_FALSE(findSceneSpan(entries, "Cables", range, start, end));
}

TEST(LoopRules, ExportBound) {
    ExportOptions ex;
    ex.fps = 60;
    const VisualRange show{0.0f, 2.5f, 2.5f};
    EXPECT_EQ(exportFrameBound(ex, show, false), 0);  // ends with the show
    EXPECT_EQ(exportFrameBound(ex, show, true), 150); // one pass
    EXPECT_EQ(exportFrameBound(ex, VisualRange{}, true), 600);
    EXPECT_EQ(exportFrameBound(ex, VisualRange{}, false), 600);
    ex.duration = 1.0f;
    EXPECT_EQ(exportFrameBound(ex, show, false), 60);
    ex.duration = 0.0f;
    ex.frames = 7;
    EXPECT_EQ(exportFrameBound(ex, show, true), 7);
}

// The export clock against the loop's own decisions: stepping frame after frame from a start
// until decideExportEnd stops gives ceil(length * fps) frames at any rate, and frame N is at
// start + (N + 1) / fps to the last bit, however many frames came before.
TEST(LoopRules, ExportClockCountsFramesExactly) {
    struct Case {
        float start;
        float end;
        int32_t fps;
        int32_t frames;
    } cases[] = {
        {0.0f, 3.0f, 1, 3},    {0.0f, 3.0f, 2, 6},       {0.0f, 3.0f, 4, 12},
        {0.0f, 3.0f, 5, 15},   {0.0f, 3.0f, 8, 24},      {0.0f, 3.0f, 16, 48},
        {0.0f, 3.0f, 24, 72},  {0.0f, 3.0f, 25, 75},     {0.0f, 3.0f, 30, 90},
        {0.0f, 3.0f, 60, 180}, {0.0f, 3.0f, 64, 192},    {0.0f, 3.0f, 120, 360},
        {0.0f, 3.0f, 7, 21},   {0.0f, 100.0f, 60, 6000}, {1.0f, 3.0f, 4, 8},
        {0.0f, 2.95f, 10, 30}, // a last part frame is held at the end
        {0.5f, 3.0f, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end << " s at " << c.fps);
        const VisualRange range{0.0f, c.end, c.end};
        ExportClock clock{c.start, 0, c.fps};
        float t = c.start;
        int32_t frames = 0;
        for (; frames < 100000; ++frames) {
            t = stepExportClock(clock, t, true);
            if (decideExportEnd(clock, t, range, false) == EndAction::Stop) break;
            ASSERT_EQ(t, static_cast<float>(c.start + (frames + 1.0) / c.fps)) << frames;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(LoopRules, ExportClockFollowsSeeksPausesAndWraps) {
    const VisualRange range{0.0f, 2.0f, 2.0f};
    ExportClock clock{0.0f, 0, 20};
    float t = 0.0f;
    for (int i = 0; i < 10; ++i) t = stepExportClock(clock, t, true);
    EXPECT_EQ(t, 0.5f);
    // Paused: no step, the same time.
    EXPECT_EQ(stepExportClock(clock, t, false), 0.5f);
    // A seek moves t: the clock counts on from there.
    t = 1.7f;
    t = stepExportClock(clock, t, true);
    EXPECT_EQ(t, static_cast<float>(1.7f + 1.0 / 20));
    EXPECT_EQ(decideExportEnd(clock, t, range, false), EndAction::None);
    // A seek clamped just before the end never ends the show by itself.
    EXPECT_EQ(decideExportEnd(clock, 1.999f, range, false), EndAction::None);
    // A looping show wraps where playing wraps: at the end itself.
    ExportClock loop{1.9f, 0, 10};
    EXPECT_EQ(decideExportEnd(loop, stepExportClock(loop, 1.9f, true), range, true),
              EndAction::Wrap);
}

TEST(LoopRules, ExportStartPastTheEnd) {
    const VisualRange show{1.0f, 3.0f, 2.0f};
    struct Case {
        bool hasStart;
        float start;
        VisualRange range;
        bool past;
    } cases[] = {
        {true, 3.0f, show, true},    {true, 7.5f, show, true},
        {true, 2.999f, show, false}, {true, 0.0f, show, false},
        {false, 0.0f, show, false},  {true, 5.0f, VisualRange{}, false}, // no length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ExportOptions ex;
        ex.hasStart = c.hasStart;
        ex.start = c.start;
        EXPECT_EQ(exportStartsPastEnd(ex, c.range), c.past);
    }
}

} // namespace
} // namespace velmora
