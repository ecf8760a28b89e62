// The start-up step that makes the process DPI-aware, where the system has such a switch, so the
// window and its drawable are measured in device pixels. Each system has its own file.
#pragma once

namespace velmora {

// Sets the awareness and returns the line that says which one holds, for example
// "[WIN] DPI awareness: Per-monitor v2\n".
const char* applyDpiAwareness();

} // namespace velmora
