#include "platform/stop_request.h"

#include <atomic>
#include <csignal>

namespace velmora {

namespace {

// Lock-free, so the handler may write it, and atomic, so worker threads (the music decode) may
// read it.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

void requestStop(int signal) {
    // The first request wins; a second one changes nothing.
    int none = 0;
    requestedSignal.compare_exchange_strong(none, signal);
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
