#include "platform/output_watch.h"

#include <fcntl.h>
#include <io.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

// The C runtime here cannot route a stream through a callback, so standard output's descriptor is
// pointed at a pipe, and a reader thread hands each line to the callback and writes it on to
// where standard output went before. The player prints unbuffered (platform/console.h), so every
// line is in the pipe once its printf returns; syncOutputWatch waits for the reader to catch up.
struct OutputWatch {
    int original = -1; // where the output goes on to
    int pipeIn = -1;   // the write end, now descriptor 1 as well
    int pipeOut = -1;  // the reader's end
    OutputLineFn onLine = nullptr;
    void* user = nullptr;
    char start[kWatchedLineStart] = {};
    size_t length = 0;
    bool lineOpen = false;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable caughtUp;
    unsigned long long marksSent = 0;
    unsigned long long marksSeen = 0;
};

OutputWatch watch;

// Sent through the pipe by syncOutputWatch and never passed on: the one byte no log line holds.
constexpr char kMark = '\0';

void endLine(OutputWatch& w) {
    if (w.onLine != nullptr) w.onLine(w.start, w.length, w.user);
    w.length = 0;
    w.lineOpen = false;
}

void writeOn(int fd, const char* data, size_t size) {
    while (size > 0) {
        const int n = _write(fd, data, static_cast<unsigned>(size));
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void readLines() {
    OutputWatch& w = watch;
    char buffer[4096];
    for (;;) {
        const int n = _read(w.pipeOut, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(w.mutex);
        int from = 0;
        for (int i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == kMark) {
                writeOn(w.original, buffer + from, static_cast<size_t>(i - from));
                from = i + 1;
                ++w.marksSeen;
                w.caughtUp.notify_all();
            } else if (c == '\n') {
                endLine(w);
            } else {
                w.lineOpen = true;
                if (w.length < kWatchedLineStart) w.start[w.length++] = c;
            }
        }
        writeOn(w.original, buffer + from, static_cast<size_t>(n - from));
    }
    std::lock_guard<std::mutex> lock(w.mutex);
    // A last line without its line feed still counts.
    if (w.lineOpen) endLine(w);
}

// At exit, everything printed still reaches the console: closing the write end ends the reader
// once it has passed the rest on.
void finishWatch() {
    std::fflush(stdout);
    _close(1);
    _close(watch.pipeIn);
    if (watch.reader.joinable()) watch.reader.join();
}

} // namespace

bool startOutputWatch(OutputLineFn onLine, void* user) {
    std::fflush(stdout);
    int ends[2];
    if (_pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) != 0) return false;
    const int original = _dup(1);
    if (original < 0 || _dup2(ends[1], 1) != 0) {
        if (original >= 0) _close(original);
        _close(ends[0]);
        _close(ends[1]);
        return false;
    }
    watch.original = original;
    watch.pipeIn = ends[1];
    watch.pipeOut = ends[0];
    watch.onLine = onLine;
    watch.user = user;
    watch.reader = std::thread(readLines);
    std::atexit(finishWatch);
    return true;
}

void syncOutputWatch() {
    if (watch.pipeIn < 0) return;
    std::fflush(stdout);
    std::unique_lock<std::mutex> lock(watch.mutex);
    const unsigned long long mark = ++watch.marksSent;
    lock.unlock();
    writeOn(watch.pipeIn, &kMark, 1);
    lock.lock();
    watch.caughtUp.wait(lock, [mark] { return watch.marksSeen >= mark; });
}

} // namespace velmora
