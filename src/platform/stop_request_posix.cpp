/*
 * Makes SIGINT and SIGTERM only record themselves through requestStop, and stops SDL from
 * installing handlers of its own.
 */
#include "platform/stop_request.h"

#include <SDL.h>

#include <csignal>

namespace velmora {

namespace {

extern "C" void recordStopSignal(int signal) {
    requestStop(signal);
}

} // namespace

void installStopHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace velmora
