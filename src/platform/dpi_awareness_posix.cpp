#include "platform/dpi_awareness.h"

namespace velmora {

const char* applyDpiAwareness() {
    // No process-wide switch here; the line keeps the log's shape.
    return "[WIN] DPI awareness: default (not elevated)\n";
}

} // namespace velmora
