/*
 * Makes a test folder with mkdtemp under gtest's temporary directory; an empty string means
 * mkdtemp failed.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace velmora::test {

std::string makeTempDir(const std::string& name) {
    std::string base = ::testing::TempDir();
    if (!base.empty() && base.back() != '/') base += '/';
    std::string pattern = base + "velmora-" + name + "-XXXXXX";
    // mkdtemp rewrites the X's in place, so it needs a writable copy that ends in a NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

} // namespace velmora::test
