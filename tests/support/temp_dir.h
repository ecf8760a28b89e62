// A fresh empty folder for a test, under the test temporary directory, with '/' separators on
// every system. Each system has its own file: temp_dir_posix.cpp, temp_dir_win32.cpp.
#pragma once

#include <string>

namespace velmora::test {

// Empty when the folder cannot be made.
std::string makeTempDir(const std::string& name);

} // namespace velmora::test
