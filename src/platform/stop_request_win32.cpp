#include "platform/stop_request.h"

#include <windows.h>

#include <SDL.h>

#include <csignal>

namespace velmora {

namespace {

// Runs on a thread of its own that the console starts. Ctrl+C is the keyboard's interrupt, as
// SIGINT is; Ctrl+Break (what one program sends another's process group) and closing the console,
// logging off or shutting down ask the program to end, as SIGTERM does.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        requestStop(SIGINT);
        return TRUE;
    case CTRL_BREAK_EVENT:
        requestStop(SIGTERM);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        requestStop(SIGTERM);
        // Returning would end the process at once; Windows ends it when the player returns
        // from main, or after a few seconds.
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void installStopHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace velmora
