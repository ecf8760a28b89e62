/*
 * Names SDL's native Windows driver for hidden windows on Windows.
 */
#include "platform/window.h"

namespace velmora {

const char* hiddenWindowDriver() {
    return "windows";
}

} // namespace velmora
