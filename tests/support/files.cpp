/*
 * Reads and writes whole files in binary mode, so bytes pass through unchanged; writing first
 * makes the folders named before the last '/'.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace velmora::test {

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
    const size_t slash = path.find_last_of('/');
    std::error_code ignored;
    // A slash at index 0 names a file in the root, which needs no folder; folder errors are
    // ignored here.
    if (slash != std::string::npos && slash > 0)
        std::filesystem::create_directories(path.substr(0, slash), ignored);
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace velmora::test
