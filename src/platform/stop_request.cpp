#include "platform/stop_request.h"

#include <SDL.h>

#include <csignal>

namespace velmora {

namespace {

volatile std::sig_atomic_t requestedSignal = 0;

extern "C" void recordStopSignal(int signal) {
    // The first request wins; a second one changes nothing.
    if (requestedSignal == 0) requestedSignal = signal;
}

} // namespace

void installStopHandlers() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() {
    return requestedSignal;
}

const char* stopSignalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    return "";
}

} // namespace velmora
