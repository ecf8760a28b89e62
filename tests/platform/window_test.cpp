/*
 * Drives the SDL-backed player window through its public calls. These cover an offscreen window
 * with a current OpenGL 3 core context, and the turning of queued SDL key, window and quit events
 * into the player's event list. Resize tracking is checked too, as is a player window made under
 * the hidden-window driver named in SDL_VIDEODRIVER. WindowGuard destroys each test's window when
 * its scope ends, so destroyPlayerWindow also runs on windows a test has already destroyed.
 * Offscreen creation prints nothing, while the player window prints one client-size line.
 */
#include "platform/window.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/system.h"

namespace velmora {
namespace {

// Each test owns its window; nothing survives it.
struct WindowGuard {
    PlayerWindow window;
    // The destructor runs even when an assertion ends the test early, so the window and the video
    // subsystem are released before the next test creates its own.
    ~WindowGuard() { destroyPlayerWindow(window); }
};

TEST(WindowTest, OffscreenWindowHasACurrentContextOfTheAskedSize) {
    WindowGuard guard;
    std::string error;
    std::string out;
    ::testing::internal::CaptureStdout();
    // Standard output is captured around creation alone: an offscreen window must print nothing,
    // unlike createPlayerWindow further down.
    bool created = createOffscreenWindow(96, 64, guard.window, error);
    out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(created) << error;
    EXPECT_EQ(out, "");
    EXPECT_EQ(guard.window.clientWidth, 96);
    EXPECT_EQ(guard.window.clientHeight, 64);
    // Windows has no offscreen driver with OpenGL: a hidden window of its own driver stands in.
    EXPECT_EQ(guard.window.offscreen, !test::kWindows);
    // The driver is the one hiddenWindowDriver() names on every platform; only the offscreen flag
    // depends on the platform.
    EXPECT_EQ(guard.window.videoDriver, hiddenWindowDriver());
    // Only createPlayerWindow hides the cursor; an offscreen window leaves it shown.
    EXPECT_FALSE(guard.window.cursorHidden);
    // Creation leaves the new context current on this thread, so GL calls can follow at once.
    EXPECT_EQ(SDL_GL_GetCurrentContext(), guard.window.glContext);
    int major = 0, profile = 0;
    // SDL_GL_GetAttribute reads back the current context's attributes, which must be major version
    // 3 with the core profile.
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_CORE);
    // A GL entry point must resolve through the created context.
    EXPECT_NE(glProcAddress("glCreateShader"), nullptr);

    // Destroying clears the window and context pointers; the second call below and the guard's
    // destructor then run on an already emptied window.
    destroyPlayerWindow(guard.window);
    EXPECT_EQ(guard.window.window, nullptr);
    EXPECT_EQ(guard.window.glContext, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the video subsystem is shut down again";
    destroyPlayerWindow(guard.window);
}

// Only type, state, repeat and the key symbol are set; every other field stays zero from the
// value-initialisation. An ASSERT in this void helper leaves only the helper, not the test.
void pushKey(Uint32 type, SDL_Keycode sym, bool repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The window id lets a test aim an event at a window other than its own; the event code is
// narrowed to the byte SDL stores it in.
void pushWindowEvent(Uint32 windowId, SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = static_cast<Uint8>(what);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(WindowTest, PumpTurnsSdlEventsIntoPlayerEvents) {
    WindowGuard guard;
    std::string error;
    ASSERT_TRUE(createOffscreenWindow(32, 32, guard.window, error)) << error;
    std::vector<WindowEvent> events;
    pumpWindowEvents(guard.window, events); // whatever creating the window queued

    // Close is also sent to id + 1, which is not this window, and that event must be dropped, as
    // must the focus loss.
    const Uint32 id = SDL_GetWindowID(guard.window.window);
    pushKey(SDL_KEYDOWN, SDLK_RIGHT, false);
    pushKey(SDL_KEYDOWN, SDLK_a, false);
    pushKey(SDL_KEYDOWN, SDLK_LEFT, false);
    pushKey(SDL_KEYDOWN, SDLK_UP, false);
    pushKey(SDL_KEYDOWN, SDLK_UP, true);
    pushKey(SDL_KEYUP, SDLK_UP, false);
    pushKey(SDL_KEYDOWN, SDLK_DOWN, false);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, false);
    pushWindowEvent(id + 1, SDL_WINDOWEVENT_CLOSE);
    pushWindowEvent(id, SDL_WINDOWEVENT_CLOSE);
    pushWindowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);

    pumpWindowEvents(guard.window, events);
    // Every key with a browser key code also reaches the shaders, once per press and release.
    struct Expected {
        WindowEventKind kind;
        KeyCode key;
        bool repeat;
        int32_t code;
    };
    using K = WindowEventKind;
    // A key-down with a browser key code yields the shader event first, then the player's Key
    // event: Right gives 39, then Key Right. The letter a gives only 65. The repeated Up gives a
    // Key with repeat set and no second shader event. The Up release gives only ShaderKeyUp 38.
    // Key and repeat are compared only on Key entries, and code only on shader entries.
    const Expected expected[] = {
        {K::ShaderKeyDown, KeyCode::Escape, false, 39},
        {K::Key, KeyCode::Right, false, 0},
        {K::ShaderKeyDown, KeyCode::Escape, false, 65},
        {K::ShaderKeyDown, KeyCode::Escape, false, 37},
        {K::Key, KeyCode::Left, false, 0},
        {K::ShaderKeyDown, KeyCode::Escape, false, 38},
        {K::Key, KeyCode::Up, false, 0},
        {K::Key, KeyCode::Up, true, 0},
        {K::ShaderKeyUp, KeyCode::Escape, false, 38},
        {K::ShaderKeyDown, KeyCode::Escape, false, 40},
        {K::Key, KeyCode::Down, false, 0},
        {K::ShaderKeyDown, KeyCode::Escape, false, 27},
        {K::Key, KeyCode::Escape, false, 0},
        {K::Close, KeyCode::Escape, false, 0},
        {K::Quit, KeyCode::Escape, false, 0},
    };
    // Twelve events pushed, fifteen expected: the foreign close and the focus loss add nothing,
    // and five keys add two entries each.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        if (expected[i].kind == WindowEventKind::Key) {
            EXPECT_EQ(events[i].key, expected[i].key);
            EXPECT_EQ(events[i].repeat, expected[i].repeat);
        }
        if (expected[i].kind == K::ShaderKeyDown || expected[i].kind == K::ShaderKeyUp) {
            EXPECT_EQ(events[i].code, expected[i].code);
        }
    }

    // A drained queue gives an empty list without giving up the storage.
    const size_t capacity = events.capacity();
    pumpWindowEvents(guard.window, events);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(events.capacity(), capacity);
}

TEST(WindowTest, ResizeUpdatesTheClientSize) {
    WindowGuard guard;
    std::string error;
    ASSERT_TRUE(createOffscreenWindow(32, 32, guard.window, error)) << error;
    std::vector<WindowEvent> events;
    pumpWindowEvents(guard.window, events);

    // The size change must arrive as the last pumped event, Resized with 50 x 40, and must also be
    // copied into the window's client size.
    SDL_SetWindowSize(guard.window.window, 50, 40);
    pumpWindowEvents(guard.window, events);
    ASSERT_FALSE(events.empty());
    const WindowEvent& last = events.back();
    EXPECT_EQ(last.kind, WindowEventKind::Resized);
    EXPECT_EQ(last.width, 50);
    EXPECT_EQ(last.height, 40);
    EXPECT_EQ(guard.window.clientWidth, 50);
    EXPECT_EQ(guard.window.clientHeight, 40);
}

// The hidden-window driver named in the environment, as a headless run does it: the player
// window is made exactly as on a display, without showing anything.
TEST(WindowTest, PlayerWindowPrintsItsClientSize) {
    const char* before = getenv("SDL_VIDEODRIVER");
    // The value is copied at once, because the setEnvironment call below may overwrite the string
    // getenv pointed to; before is kept only as a null check.
    const std::string saved = before ? before : "";
    test::setEnvironment("SDL_VIDEODRIVER", hiddenWindowDriver());
    // Each pass has its own guard, so the windowed window is destroyed before the fullscreen one
    // is made.
    for (bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen);
        WindowGuard guard;
        std::string error;
        ::testing::internal::CaptureStdout();
        bool created = createPlayerWindow(320, 200, fullscreen, guard.window, error);
        std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(created) << error;
        EXPECT_TRUE(guard.window.cursorHidden);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        EXPECT_EQ(guard.window.videoDriver, hiddenWindowDriver());
        // This is set here because SDL_VIDEODRIVER names the driver.
        EXPECT_TRUE(guard.window.videoDriverRequested);
        char line[128];
        // The expected line is built from the reported size, so it checks only the format. The two
        // checks after it check the size itself: the requested 320 x 200 when windowed, and
        // display 0's desktop mode when fullscreen.
        snprintf(
            line, sizeof(line), "[WIN] Client size: %dx%d (requested=320x200, fullscreen=%s)\n",
            guard.window.clientWidth, guard.window.clientHeight, fullscreen ? "true" : "false");
        EXPECT_EQ(out, line);
        SDL_DisplayMode desktop{};
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        EXPECT_EQ(guard.window.clientWidth, fullscreen ? desktop.w : 320);
        EXPECT_EQ(guard.window.clientHeight, fullscreen ? desktop.h : 200);
    }
    // A variable that was unset is unset again rather than left empty, so later tests see the
    // environment as it was.
    if (before) {
        test::setEnvironment("SDL_VIDEODRIVER", saved);
    } else {
        test::unsetEnvironment("SDL_VIDEODRIVER");
    }
}

} // namespace
} // namespace velmora
