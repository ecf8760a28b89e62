// Where the time of loading a show goes, kind by kind, for the start-up benchmark: the loaders
// add to one process-wide record as they work, and a benchmark reads it after the run. Nothing is
// printed; a normal run only pays a few clock readings per shader and picture.
// Does not: measure anything itself beyond the stamps its callers take.
#pragma once

#include <cstdint>

namespace velmora {

struct LoadTimes {
    uint64_t startTicks = 0;          // the player began (clockTicks)
    uint64_t loopTicks = 0;           // loading done, the main loop begins
    uint64_t endTicks = 0;            // the main loop ended
    double compileSeconds = 0.0;      // main thread compiling and linking programs
    double decodeSeconds = 0.0;       // main thread decoding pictures itself
    double decodeWaitSeconds = 0.0;   // main thread waiting for a picture a worker decodes
    double workerDecodeSeconds = 0.0; // worker threads decoding, beside the main thread
    double musicSeconds = 0.0;        // main thread taking the "#music" channel's decoded music
    int32_t programsLinked = 0;       // compiled and linked
    int32_t programsShared = 0;       // handed out again without compiling
    int32_t picturesDecoded = 0;      // by the main thread or a worker
};

// The process's record. Workers add to it under the picture prefetch's lock; read it once their
// threads are joined (after the load).
LoadTimes& loadTimes();

} // namespace velmora
