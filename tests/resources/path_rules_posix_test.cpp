// The path rules that differ between systems, as they are on POSIX systems: only a leading
// separator makes a path absolute; a drive letter is a name like any other.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "resources/locator.h"

namespace velmora {
namespace {

TEST(SystemPaths, OnlyALeadingSeparatorIsARoot) {
    const std::string cwd = std::filesystem::current_path().generic_u8string();
    struct Case {
        const char* path;
        size_t root;
        const char* full;   // fullPath, with CWD for the current folder
        const char* parent; // parentDir
    };
    const Case cases[] = {
        {"/a/b", 1, "/a/b", "/a"},
        {"\\a\\..\\..\\b", 1, "/b", "\\a\\..\\.."},
        {"/x", 1, "/x", "/"},
        {"C:\\a", 0, "CWD/C:/a", "C:"},
        {"C:/a/../b", 0, "CWD/C:/b", "C:/a/.."},
        {"//server/share/x", 1, "/server/share/x", "//server/share"},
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
