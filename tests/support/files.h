// Whole files for the tests: the bytes of a file, and a file written whole.
#pragma once

#include <string>

namespace velmora::test {

// The file's bytes; "" when it cannot be read.
std::string readFileBytes(const std::string& path);

// Writes `bytes` as the whole file, making its folders first ('/' separates them).
void writeFileBytes(const std::string& path, const std::string& bytes);

} // namespace velmora::test
