/*
 * Stops the main loop and keeps only the first exit reason recorded.
 */
#include "app/app_state.h"

namespace velmora {

void requestExit(AppState& state, const char* reason) {
    if (state.exitReason.empty()) state.exitReason = reason;
    state.running = false;
}

} // namespace velmora
