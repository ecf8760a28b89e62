// The monotonic high-resolution counter the frame clock reads.
#pragma once

#include <cstdint>

namespace velmora {

// Ticks since an arbitrary origin; never goes backwards.
uint64_t clockTicks();
// Ticks per second.
uint64_t clockFrequency();
// Seconds between two readings (later minus earlier).
double clockSeconds(uint64_t earlier, uint64_t later);

} // namespace velmora
