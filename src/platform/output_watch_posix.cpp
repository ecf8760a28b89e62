/*
 * Splits every write made through stdout in two. The bytes go on unchanged to stdout's descriptor,
 * while the first kWatchedLineStart bytes of each line are gathered in the one shared OutputWatch
 * and handed to the callback at the line feed. startOutputWatch swaps stdout for a glibc cookie
 * stream whose write and close hooks do this, so lines reach the callback as they are printed.
 */
#include "platform/output_watch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace velmora {

namespace {

struct OutputWatch {
    int fd = 1;
    OutputLineFn onLine = nullptr;
    void* user = nullptr;
    char start[kWatchedLineStart] = {};
    size_t length = 0;
    bool lineOpen = false; // bytes of the current line have been seen
};

OutputWatch watch;

void endLine(OutputWatch& w) {
    if (w.onLine != nullptr) w.onLine(w.start, w.length, w.user);
    w.length = 0;
    w.lineOpen = false;
}

ssize_t watchWrite(void* cookie, const char* data, size_t size) {
    OutputWatch& w = *static_cast<OutputWatch*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            endLine(w);
            continue;
        }
        w.lineOpen = true;
        // A 60-byte line gives the callback only its first 48 bytes, and all 60 are still written
        // on.
        if (w.length < kWatchedLineStart) w.start[w.length++] = data[i];
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(w.fd, data + done, size - done);
        // An interrupted write is retried, and a short one continues from where it stopped.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int watchClose(void* cookie) {
    OutputWatch& w = *static_cast<OutputWatch*>(cookie);
    // A last line without its line feed still counts.
    if (w.lineOpen) endLine(w);
    return 0;
}

} // namespace

bool startOutputWatch(OutputLineFn onLine, void* user) {
    std::fflush(stdout);
    cookie_io_functions_t functions{};
    functions.write = watchWrite;
    functions.close = watchClose;
    FILE* stream = fopencookie(&watch, "w", functions);
    if (stream == nullptr) return false;
    // This is taken before stdout is swapped, so it is the real descriptor and not the watched
    // stream.
    watch.fd = fileno(stdout);
    watch.onLine = onLine;
    watch.user = user;
    // Line buffering hands each finished line to watchWrite when its printf ends.
    std::setvbuf(stream, nullptr, _IOLBF, 0);
    // Every module prints with printf, which writes to whatever stdout names.
    stdout = stream;
    return true;
}

void syncOutputWatch() {}

} // namespace velmora
