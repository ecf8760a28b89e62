#include "platform/stop_request.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace velmora {

namespace {

// Lock-free, so the handler may write it, and atomic, so worker threads (the music decode) may
// read it.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void recordStopSignal(int signal) {
    // The first request wins; a second one changes nothing.
    int none = 0;
    requestedSignal.compare_exchange_strong(none, signal);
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
