/*
 * Names SDL's offscreen driver for hidden windows on POSIX builds.
 */
#include "platform/window.h"

namespace velmora {

const char* hiddenWindowDriver() {
    return "offscreen";
}

} // namespace velmora
