/*
 * Makes a test folder under gtest's temporary directory by trying numbered names with
 * CreateDirectoryW until one is new, with a try limit so a full directory cannot loop forever.
 */
#include "support/temp_dir.h"

#include <windows.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/win32_text.h"

namespace velmora::test {

std::string makeTempDir(const std::string& name) {
    std::string base = ::testing::TempDir();
    // gtest may give backslashes here, while the header promises '/' separators.
    std::replace(base.begin(), base.end(), '\\', '/');
    if (!base.empty() && base.back() != '/') base += '/';
    static unsigned counter = 0;
    // Unique within the process by the counter, across processes by the process number.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string dir = base + "velmora-" + name + "-" +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(counter++);
        if (CreateDirectoryW(widen(dir).c_str(), nullptr)) return dir;
        // Any error other than a name already taken ends the search at once, and so does the
        // thousandth try; both give an empty string.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return std::string();
}

} // namespace velmora::test
