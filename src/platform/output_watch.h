// Watching the player's own standard output: once started, every line printed through stdout is
// still written to the same file descriptor unchanged, and its beginning is handed to a callback
// first. Export's --strict counts the loading problems this way, whichever module printed them.
//
// Does not: change, hold back or reorder any output; look at standard error.
#pragma once

#include <cstddef>

namespace velmora {

// How many bytes of each line the callback sees at most (the line's start, leading blanks
// included); enough for any tag.
constexpr size_t kWatchedLineStart = 48;

using OutputLineFn = void (*)(const char* lineStart, size_t length, void* user);

// Routes stdout through the watch for the rest of the run, line-buffered. False, with stdout
// left as it was, when the system cannot make such a stream. Each system has its own file:
// output_watch_posix.cpp, output_watch_win32.cpp.
bool startOutputWatch(OutputLineFn onLine, void* user);

// Returns once the callback has seen every line printed so far (on Windows a reader thread
// passes the lines on; on POSIX systems they are seen as they are printed). Call before reading
// what the callback gathered.
void syncOutputWatch();

} // namespace velmora
