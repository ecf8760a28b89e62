// Heap allocations counted by a replacement of the global operator new, so a benchmark can report
// how many allocations its per-frame path makes (it must make none once its lists have grown).
// Link allocation_count.cpp into the benchmark executable.
#pragma once

// Allocations through operator new since the program started.
long long allocationCount();
