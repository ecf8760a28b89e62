// What the tests need of the system beyond the player's own platform layer: environment
// variables, and the kinds of file only some systems have. Each system has its own file:
// system_posix.cpp, system_win32.cpp.
#pragma once

#include <string>

namespace velmora::test {

// True in the Windows build, where the few tests whose subject Windows lacks skip and say why.
constexpr bool kWindows = VELMORA_TEST_WINDOWS != 0;

void setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// A named pipe, or a symbolic link to `target`, at `path`; false when it cannot be made (always on
// Windows, where neither is a kind of file a show could hold).
bool makeFifo(const std::string& path);
bool makeSymlink(const std::string& target, const std::string& path);

// This process's id, as the system numbers processes.
long processId();

} // namespace velmora::test
