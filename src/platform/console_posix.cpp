/*
 * Line-buffers standard output and returns the arguments exactly as main received them.
 */
#include "platform/console.h"

#include <cstdio>

namespace velmora {

void prepareConsole() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace velmora
