// The player's one window with its OpenGL 3.3 core context (32-bit colour, 24-bit depth, double
// buffered, swap interval 1), the event pump, and presentation. Also an offscreen window of a
// fixed size for frame export and rendering tests.
//
// The pump reports plain events; applying them to the player's state (exit reasons, scene steps,
// seeks, client size) is the caller's business. The caller owns the PlayerWindow and ends it with
// destroyPlayerWindow; nothing here is global except SDL's own video subsystem.
// Does not: load GL entry points (gpu/gl_api.h does, through glProcAddress) or log anything but
// the client-size line of createPlayerWindow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace velmora {

struct PlayerWindow {
    SDL_Window* window = nullptr;
    void* glContext = nullptr;
    // Drawable size in pixels; kept up to date by pumpWindowEvents.
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    bool cursorHidden = false;
    // The video driver in use ("x11", "wayland", "offscreen", ...) and whether SDL_VIDEODRIVER
    // named one: without a display SDL falls back to its offscreen driver on its own.
    std::string videoDriver;
    bool videoDriverRequested = false;
    bool offscreen = false;
};

enum class KeyCode {
    Right,
    Left,
    Up,
    Down,
    Escape,
    Space,
    R,
    Home,
    Period,       // one frame forward while paused
    Comma,        // one frame back while paused
    LeftBracket,  // loop section: A here
    RightBracket, // loop section: B here
    Backslash,    // loop section cleared
    F12,          // screenshot
    Tab,          // the time bar shown or hidden
};

enum class WindowEventKind {
    Key,     // one of the player's keys went down (auto-repeat included)
    Close,   // the window's close request ("WM_CLOSE")
    Quit,    // the application was asked to quit ("WM_QUIT")
    Resized, // the drawable size changed; width/height hold the new size
    // The left mouse button went down or up, or the mouse moved; x/y hold where, in pixels of
    // the drawable from its top-left corner.
    MouseDown,
    MouseUp,
    MouseMove,
    // Any key with a browser key code (`code`) went down or up, for the shaders' "#keyboard";
    // a player key's Key event comes after its ShaderKeyDown.
    ShaderKeyDown,
    ShaderKeyUp,
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Key;
    KeyCode key = KeyCode::Escape;
    bool repeat = false; // an auto-repeat of a held key
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t code = 0; // ShaderKeyDown, ShaderKeyUp: the browser key code, 1..255
};

// Windowed: a client area of width x height. Fullscreen: the desktop's size. The context is
// current, the cursor hidden and "[WIN] Client size: %dx%d (requested=%dx%d, fullscreen=%s)\n"
// printed on success. On failure returns false with SDL's reason in `error` and nothing kept.
bool createPlayerWindow(int32_t width, int32_t height, bool fullscreen, PlayerWindow& out,
                        std::string& error);

// A hidden window whose default framebuffer is width x height, with its context current, on the
// driver hiddenWindowDriver() names. Prints nothing. On failure returns false with the reason in
// `error`.
bool createOffscreenWindow(int32_t width, int32_t height, PlayerWindow& out, std::string& error);

// SDL's video driver for hidden windows: "offscreen" (EGL, no display needed) on POSIX systems;
// on Windows, where SDL's offscreen driver has no OpenGL, the system's own ("windows").
// Each system has its own file: window_driver_posix.cpp, window_driver_win32.cpp.
const char* hiddenWindowDriver();

// Releases the context and the window, shows the cursor again when it was hidden, and shuts the
// video subsystem down. Safe on a record that holds nothing.
void destroyPlayerWindow(PlayerWindow& window);

// Drains the event queue into `out` (cleared first; its capacity is kept, so the steady state
// does not allocate). Other keys and other events are dropped.
void pumpWindowEvents(PlayerWindow& window, std::vector<WindowEvent>& out);

// Shows or hides the mouse cursor over the window (hidden from creation on). Nothing for an
// offscreen window.
void showCursor(PlayerWindow& window, bool shown);

// Shows the back buffer (waits for the display's refresh with the swap interval of 1).
void presentFrame(PlayerWindow& window);

// Entry-point lookup for the current context; null when unknown.
void* glProcAddress(const char* name);

} // namespace velmora
