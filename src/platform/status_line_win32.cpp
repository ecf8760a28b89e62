#include "platform/status_line.h"

namespace velmora {

// The C runtime here cannot filter a stream, so the status line is not drawn: export progress
// still shows in its log lines.
bool beginStatusLine() {
    return false;
}

void showStatusLine(const std::string&) {}

void endStatusLine() {}

} // namespace velmora
