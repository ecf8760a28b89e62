// Stop requests from outside: SIGINT and SIGTERM, and on Windows Ctrl+C (as SIGINT), Ctrl+Break
// and closing the console (as SIGTERM). The handler only records the request; the
// player asks between load steps, between frames and between the children of a composite, so a
// long load or a slow frame still ends promptly and in order.
//
// Does not: end anything itself, or log.
#pragma once

namespace velmora {

// Installs the handlers (before SDL starts, which then keeps its own out). Each system has its
// own file: stop_request_posix.cpp, stop_request_win32.cpp.
void installStopHandlers();

// Records a request as the handlers do: the first one wins, a second one changes nothing. Safe in
// a signal handler.
void requestStop(int signal);

// The signal that asked the player to stop (SIGINT or SIGTERM), or 0 when none has. Callable
// from any thread.
int stopSignal();

inline bool stopRequested() {
    return stopSignal() != 0;
}

// "SIGINT" or "SIGTERM" for those signals; empty for any other number.
const char* stopSignalName(int signal);

} // namespace velmora
