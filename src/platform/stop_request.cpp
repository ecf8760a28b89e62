#include "platform/stop_request.h"

#include <csignal>

namespace velmora {

namespace {

volatile std::sig_atomic_t requestedSignal = 0;

} // namespace

void requestStop(int signal) {
    if (requestedSignal == 0) requestedSignal = signal;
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
