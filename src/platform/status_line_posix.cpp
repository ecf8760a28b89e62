/*
 * Keeps one status line at the foot of a terminal. It writes to stdout's descriptor directly and,
 * on glibc, swaps stdout for a cookie stream whose writes clear the status line first and redraw
 * it after each finished line. gStatus holds the state the filter and the three calls share.
 * beginStatusLine has to succeed first. endStatusLine puts the original stdout back and resets
 * gStatus. Without glibc, active stays false and the other calls do nothing.
 */
#include "platform/status_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

struct StatusLine {
    bool active = false;
    // The status text is on screen now, so other output must clear it first.
    bool shown = false;
    int fd = -1;
    FILE* original = nullptr;
    std::string text;
};

StatusLine gStatus;

// ANSI: carriage return, then erase to the end of the line.
constexpr char kClear[] = "\r\033[K";

void writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(gStatus.fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

#if defined(__GLIBC__)
ssize_t filterWrite(void*, const char* data, size_t size) {
    // The status is redrawn only when this write ends a line and there is text to show.
    if (gStatus.shown) writeAll(kClear, sizeof kClear - 1);
    writeAll(data, size);
    // Only after a whole line: a partial one is still being written.
    gStatus.shown = size > 0 && data[size - 1] == '\n' && !gStatus.text.empty();
    if (gStatus.shown) writeAll(gStatus.text.data(), gStatus.text.size());
    return static_cast<ssize_t>(size);
}
#endif

} // namespace

bool beginStatusLine() {
#if defined(__GLIBC__)
    if (gStatus.active || !::isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    // A dumb terminal does not take the escape sequence.
    if (term != nullptr && std::strcmp(term, "dumb") == 0) return false;
    cookie_io_functions_t io = {};
    io.write = filterWrite;
    FILE* filtered = fopencookie(nullptr, "w", io);
    if (filtered == nullptr) return false;
    // Output still buffered in the old stdout goes out before the swap, so it never passes through
    // the filter.
    std::fflush(stdout);
    std::setvbuf(filtered, nullptr, _IOLBF, 0);
    gStatus.fd = STDOUT_FILENO;
    gStatus.original = stdout;
    gStatus.active = true;
    stdout = filtered;
    return true;
#else
    return false;
#endif
}

void showStatusLine(const std::string& text) {
    if (!gStatus.active) return;
    // Pending log text goes through the filter first, so the new status is drawn below it.
    std::fflush(stdout);
    gStatus.text = text;
    writeAll(kClear, sizeof kClear - 1);
    writeAll(text.data(), text.size());
    gStatus.shown = true;
}

void endStatusLine() {
    if (!gStatus.active) return;
    std::fflush(stdout);
    if (gStatus.shown) writeAll(kClear, sizeof kClear - 1);
    // Closing the cookie stream alone releases it. The terminal's descriptor stays open through
    // the original stdout.
    FILE* filtered = stdout;
    stdout = gStatus.original;
    std::fclose(filtered);
    gStatus = StatusLine{};
}

} // namespace velmora
