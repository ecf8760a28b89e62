#include "platform/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

namespace velmora {

namespace {

const char kWindowTitle[] = "Velmora DemoScene - Native Player";

bool driverNamedInEnvironment() {
    const char* named = getenv("SDL_VIDEODRIVER");
    return named != nullptr && named[0] != '\0';
}

void requestCoreContext() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // 8 bits per colour channel. No destination alpha is asked for: under a compositing window
    // manager an alpha channel in the window's buffer makes the blended frame see-through.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

void updateDrawableSize(PlayerWindow& window) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window.window, &width, &height);
    window.clientWidth = width;
    window.clientHeight = height;
}

// Creates the window and its context once the video subsystem is up; on failure releases what
// it made (the subsystem included) and leaves `out` empty.
bool createWindowAndContext(int32_t width, int32_t height, Uint32 flags, PlayerWindow& out,
                            std::string& error) {
    out = PlayerWindow{};
    out.videoDriver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    out.videoDriverRequested = driverNamedInEnvironment();
    out.offscreen = out.videoDriver == "offscreen";

    // The GL driver stays loaded for the rest of the process: SDL would unload it with the last
    // window, and a driver unloaded and loaded again (export and tests make several contexts) or
    // gone before the exit handlers run is something drivers handle poorly.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        error = SDL_GetError();
        out = PlayerWindow{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    requestCoreContext();
    out.window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  width, height, flags | SDL_WINDOW_OPENGL);
    if (out.window == nullptr) {
        error = SDL_GetError();
        out = PlayerWindow{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    out.glContext = SDL_GL_CreateContext(out.window);
    if (out.glContext == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(out.window);
        out = PlayerWindow{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(out.window, out.glContext);
    // Without vertical sync the loop simply runs unpaced, so a refusal is not an error.
    SDL_GL_SetSwapInterval(1);
    updateDrawableSize(out);
    return true;
}

bool translateKey(SDL_Keycode sym, KeyCode& key) {
    switch (sym) {
    case SDLK_RIGHT:
        key = KeyCode::Right;
        return true;
    case SDLK_LEFT:
        key = KeyCode::Left;
        return true;
    case SDLK_UP:
        key = KeyCode::Up;
        return true;
    case SDLK_DOWN:
        key = KeyCode::Down;
        return true;
    case SDLK_ESCAPE:
        key = KeyCode::Escape;
        return true;
    case SDLK_SPACE:
        key = KeyCode::Space;
        return true;
    case SDLK_r:
        key = KeyCode::R;
        return true;
    case SDLK_HOME:
        key = KeyCode::Home;
        return true;
    case SDLK_PERIOD:
        key = KeyCode::Period;
        return true;
    case SDLK_COMMA:
        key = KeyCode::Comma;
        return true;
    case SDLK_LEFTBRACKET:
        key = KeyCode::LeftBracket;
        return true;
    case SDLK_RIGHTBRACKET:
        key = KeyCode::RightBracket;
        return true;
    case SDLK_BACKSLASH:
        key = KeyCode::Backslash;
        return true;
    case SDLK_F12:
        key = KeyCode::F12;
        return true;
    case SDLK_TAB:
        key = KeyCode::Tab;
        return true;
    default:
        return false;
    }
}

// A mouse position in window coordinates as pixels of the drawable, which differ on a high-DPI
// display.
void toDrawablePixels(const PlayerWindow& window, int32_t x, int32_t y, WindowEvent& out) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.window, &width, &height);
    out.x =
        width > 0 ? static_cast<int32_t>(static_cast<int64_t>(x) * window.clientWidth / width) : x;
    out.y = height > 0
                ? static_cast<int32_t>(static_cast<int64_t>(y) * window.clientHeight / height)
                : y;
}

} // namespace

bool createPlayerWindow(int32_t width, int32_t height, bool fullscreen, PlayerWindow& out,
                        std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        out = PlayerWindow{};
        return false;
    }
    // Pixel sizes as on a DPI-aware system: the drawable is measured in device pixels.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!createWindowAndContext(width, height, flags, out, error)) return false;

    SDL_ShowCursor(SDL_DISABLE);
    out.cursorHidden = true;
    printf("[WIN] Client size: %dx%d (requested=%dx%d, fullscreen=%s)\n", out.clientWidth,
           out.clientHeight, width, height, fullscreen ? "true" : "false");
    return true;
}

bool createOffscreenWindow(int32_t width, int32_t height, PlayerWindow& out, std::string& error) {
    // The hint overrides SDL_VIDEODRIVER for this one start-up and is then put back.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, hiddenWindowDriver(), SDL_HINT_OVERRIDE);
    int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (started != 0) {
        error = SDL_GetError();
        out = PlayerWindow{};
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || strcmp(driver, hiddenWindowDriver()) != 0) {
        // The subsystem was already running on another driver.
        error = std::string("video already running on driver ") + (driver ? driver : "(none)");
        out = PlayerWindow{};
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return createWindowAndContext(width, height, SDL_WINDOW_HIDDEN, out, error);
}

void destroyPlayerWindow(PlayerWindow& window) {
    if (window.window == nullptr) return;
    if (window.glContext != nullptr) {
        SDL_GL_MakeCurrent(window.window, nullptr);
        SDL_GL_DeleteContext(window.glContext);
    }
    if (window.cursorHidden) SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window.window);
    window = PlayerWindow{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The key code a web browser gives the key (KeyboardEvent.keyCode, US layout); 0 for none.
int32_t browserKeyCode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return 65 + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return 48 + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return 112 + (sym - SDLK_F1);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 97 + (sym - SDLK_KP_1);
    switch (sym) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
        return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_LALT:
    case SDLK_RALT:
        return 18;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    case SDLK_KP_0:
        return 96;
    case SDLK_SEMICOLON:
        return 186;
    case SDLK_EQUALS:
        return 187;
    case SDLK_COMMA:
        return 188;
    case SDLK_MINUS:
        return 189;
    case SDLK_PERIOD:
        return 190;
    case SDLK_SLASH:
        return 191;
    case SDLK_BACKQUOTE:
        return 192;
    case SDLK_LEFTBRACKET:
        return 219;
    case SDLK_BACKSLASH:
        return 220;
    case SDLK_RIGHTBRACKET:
        return 221;
    case SDLK_QUOTE:
        return 222;
    default:
        return 0;
    }
}

// A pointer position in window points, as pixels of the drawable from its bottom left.
void pumpWindowEvents(PlayerWindow& window, std::vector<WindowEvent>& out) {
    out.clear();
    const Uint32 windowId = window.window ? SDL_GetWindowID(window.window) : 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        WindowEvent result;
        switch (event.type) {
        case SDL_QUIT:
            result.kind = WindowEventKind::Quit;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Held keys repeat in the player's keys only: for the shaders a key is down once.
            if (event.key.repeat == 0 && browserKeyCode(event.key.keysym.sym) != 0) {
                WindowEvent shaderKey;
                shaderKey.kind = event.type == SDL_KEYDOWN ? WindowEventKind::ShaderKeyDown
                                                           : WindowEventKind::ShaderKeyUp;
                shaderKey.code = browserKeyCode(event.key.keysym.sym);
                out.push_back(shaderKey);
            }
            if (event.type == SDL_KEYUP || !translateKey(event.key.keysym.sym, result.key))
                continue;
            result.kind = WindowEventKind::Key;
            result.repeat = event.key.repeat != 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != windowId || event.button.button != SDL_BUTTON_LEFT)
                continue;
            result.kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseDown
                                                            : WindowEventKind::MouseUp;
            toDrawablePixels(window, event.button.x, event.button.y, result);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.windowID != windowId) continue;
            result.kind = WindowEventKind::MouseMove;
            toDrawablePixels(window, event.motion.x, event.motion.y, result);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowId) continue;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                result.kind = WindowEventKind::Close;
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateDrawableSize(window);
                result.kind = WindowEventKind::Resized;
                result.width = window.clientWidth;
                result.height = window.clientHeight;
            } else {
                continue;
            }
            break;
        default:
            continue;
        }
        out.push_back(result);
    }
}

void showCursor(PlayerWindow& window, bool shown) {
    if (window.window == nullptr || window.offscreen || shown != window.cursorHidden) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    window.cursorHidden = !shown;
}

void presentFrame(PlayerWindow& window) {
    if (window.window != nullptr) SDL_GL_SwapWindow(window.window);
}

void* glProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

} // namespace velmora
