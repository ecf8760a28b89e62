// The player: start-up in its fixed order, the native and legacy main loops, and the shutdown
// that releases everything in reverse. Export mode runs the same code on an offscreen context
// with a fixed frame step and writes every frame to a PNG file or into one video file.
#pragma once

#include "app/command_line.h"

namespace velmora {

// Runs the show named by the command line; returns the process exit code (0 after any normal
// end, 1 when start-up cannot go on or an export could not write its frames or its video).
int runPlayer(const CommandLine& commandLine);

} // namespace velmora
