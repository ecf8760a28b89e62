#include "platform/clock.h"

#include <SDL.h>

namespace velmora {

uint64_t clockTicks() {
    return SDL_GetPerformanceCounter();
}

uint64_t clockFrequency() {
    return SDL_GetPerformanceFrequency();
}

double clockSeconds(uint64_t earlier, uint64_t later) {
    return static_cast<double>(later - earlier) / static_cast<double>(clockFrequency());
}

} // namespace velmora
