/*
 * Reads SDL's performance counter for frame timing, and turns wall-clock time into the local
 * calendar fields that shaders receive.
 */
#include "platform/clock.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <ctime>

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

double wallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void localDate(double epochSeconds, float out[4]) {
    // Flooring keeps the fraction in [0, 1) for times before the epoch too: -1.25 gives whole -2
    // and fraction 0.75.
    const double whole = std::floor(epochSeconds);
    const std::time_t seconds = static_cast<std::time_t>(whole);
    std::tm local{};
    localtime_r(&seconds, &local);
    out[0] = static_cast<float>(local.tm_year + 1900);
    out[1] = static_cast<float>(local.tm_mon);
    out[2] = static_cast<float>(local.tm_mday);
    // For 13:05:07.25 local time this is 47107 + 0.25.
    out[3] = static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
             static_cast<float>(epochSeconds - whole);
}

} // namespace velmora
