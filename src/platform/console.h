// The console the player was started from: how standard output carries the log, and the
// program's arguments. Each system has its own file (console_posix.cpp, console_win32.cpp).
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Standard output line-buffered even into a pipe (a capture of the log is complete and in
// order), with the same bytes on every system: UTF-8, and '\n' written as it is.
void prepareConsole();

// The program's arguments in UTF-8, argv[0] included. Windows hands main() its arguments in
// the ANSI code page, which cannot hold every file name; its wide-character command line can.
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace velmora
