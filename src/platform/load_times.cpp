/*
 * Returns the single process-wide record, built on first call.
 */
#include "platform/load_times.h"

namespace velmora {

LoadTimes& loadTimes() {
    static LoadTimes times;
    return times;
}

} // namespace velmora
