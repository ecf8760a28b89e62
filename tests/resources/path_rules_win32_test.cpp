// The path rules that differ between systems, as they are on Windows: a drive ("C:\"), a network
// share ("\\server\share\") or a leading separator (the current drive's root) is a root, which
// ".." never climbs above; the player's paths use '/'.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "resources/locator.h"

namespace velmora {
namespace {

TEST(SystemPaths, DrivesSharesAndSeparatorsAreRoots) {
    const std::string cwd = std::filesystem::current_path().generic_u8string();
    struct Case {
        const char* path;
        size_t root;
        const char* full;   // fullPath, with CWD for the current folder
        const char* parent; // parentDir
    };
    const Case cases[] = {
        {"C:\\a\\b", 3, "C:/a/b", "C:\\a"},
        {"c:/a/../../b", 3, "c:/b", "c:/a/../.."},
        {"D:\\show\\", 3, "D:/show/", "D:\\show"},
        {"C:\\x", 3, "C:/x", "C:/"},
        {"C:\\", 3, "C:/", "C:/"},
        {"\\\\server\\share\\x\\..\\..", 15, "//server/share/", "\\\\server\\share\\x\\.."},
        {"//server/share/x", 15, "//server/share/x", "//server/share/"},
        {"/a/b", 1, "/a/b", "/a"},
        {"\\x", 1, "/x", "/"},
        {"a/b", 0, "CWD/a/b", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string full = c.full;
        if (full.rfind("CWD", 0) == 0) full = cwd + full.substr(3);
        EXPECT_EQ(pathRootLength(toNativeSeparators(c.path)), c.root);
        EXPECT_EQ(isAbsolutePath(c.path), c.root > 0);
        EXPECT_EQ(fullPath(c.path), full);
        EXPECT_EQ(parentDir(c.path), c.parent);
    }
}

} // namespace
} // namespace velmora
