// Stop requests from outside: SIGINT and SIGTERM. The handler only records the signal; the
// player asks between load steps, between frames and between the children of a composite, so a
// long load or a slow frame still ends promptly and in order.
//
// Does not: end anything itself, or log.
#pragma once

namespace velmora {

// Installs the handlers for SIGINT and SIGTERM (before SDL starts, which then keeps its own out).
void installStopHandlers();

// The signal that asked the player to stop (SIGINT or SIGTERM), or 0 when none has. Callable
// from any thread.
int stopSignal();

inline bool stopRequested() {
    return stopSignal() != 0;
}

// "SIGINT" or "SIGTERM" for those signals; empty for any other number.
const char* stopSignalName(int signal);

} // namespace velmora
