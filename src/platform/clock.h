// The monotonic high-resolution counter the frame clock reads, and the wall-clock calendar date
// shaders are given.
#pragma once

#include <cstdint>

namespace velmora {

// Ticks since an arbitrary origin; never goes backwards.
uint64_t clockTicks();
// Ticks per second.
uint64_t clockFrequency();
// Seconds between two readings (later minus earlier).
double clockSeconds(uint64_t earlier, uint64_t later);

// Seconds since 1970-01-01 UTC on the wall clock (jumps when the system clock is set).
double wallClockSeconds();

// The local calendar date of a wall-clock time as shaders take it: year, month - 1, day of the
// month, seconds since local midnight (with the fraction of `epochSeconds`).
void localDate(double epochSeconds, float out[4]);

} // namespace velmora
