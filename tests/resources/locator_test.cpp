/*
 * Exercises the path helpers as pure string functions, then the disk readers against a temporary
 * tree whose names differ in letter case from the paths asked for. Each DiskLookup test gets a
 * fresh tree from SetUp. Each lookup case goes through every reader, so fileExists,
 * directoryExists, readTextFile, readResourceText and readBinaryFile must agree on what a path
 * names.
 */
#include "resources/locator.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/temp_tree.h"
#include "support/system.h"

namespace velmora {
namespace {

// Only the base's last character is checked, of either kind. "dir" + "" still gets a separator
// ("dir/"), a leading separator on rel is kept ("dir//a"), and an empty base returns rel
// unchanged.
TEST(PathHelpers, JoinPathInsertsOneSeparatorUnlessTheBaseEndsInOne) {
    struct Case {
        const char* base;
        const char* rel;
        const char* expected;
    };
    const Case cases[] = {
        {"", "a", "a"},        {"dir/", "a", "dir/a"}, {"dir\\", "a", "dir\\a"},
        {"dir", "a", "dir/a"}, {"dir", "", "dir/"},    {"dir", "/a", "dir//a"},
        {"/", "etc", "/etc"},  {"", "", ""},           {"a/b", "c\\d", "a/b/c\\d"},
    };
    for (const Case& c : cases) {
        // One EXPECT serves every case, so the trace names the inputs of the failing one.
        SCOPED_TRACE(std::string(c.base) + " + " + c.rel);
        EXPECT_EQ(joinPath(c.base, c.rel), c.expected);
    }
}

// With no separator the parent is "."; "dir/" splits at its trailing separator into "dir"; a
// separator at the very start gives "/" even when it was a backslash.
TEST(PathHelpers, ParentDirSplitsAtTheLastSeparatorOfEitherKind) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b/c.frag", "a/b"}, {"a\\b\\c.frag", "a\\b"}, {"a/b\\c", "a/b"},
        {"a\\b/c", "a\\b"},    {"file.frag", "."},       {"", "."},
        {"dir/", "dir"},       {"/top.frag", "/"},       {"\\top.frag", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(parentDir(c.path), c.expected);
    }
}

// ".." never climbs above the root ("/a/../.." gives "/"), a trailing separator survives as '/',
// and an empty path stays empty rather than becoming the current folder.
TEST(PathHelpers, FullPathIsAbsoluteAndLexicallyNormalised) {
    // generic_u8string uses '/' so the expected strings are the same on every system.
    const std::string cwd = std::filesystem::current_path().generic_u8string();
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"/a/b/c", "/a/b/c"},
        {"/a/./b//c/../d", "/a/b/d"},
        {"\\a\\b\\..\\c", "/a/c"},
        {"/a/b/", "/a/b/"},
        {"/a/b\\", "/a/b/"},
        {"/..", "/"},
        {"/a/../..", "/"},
        {"/", "/"},
        {"", ""},
        {"rel/x.frag", cwd + "/rel/x.frag"},
        {"./rel/../y", cwd + "/y"},
        {"shaders/", cwd + "/shaders/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fullPath(c.path), c.expected);
    }
    EXPECT_TRUE(isAbsolutePath("/a"));
    EXPECT_TRUE(isAbsolutePath("\\a"));
    EXPECT_FALSE(isAbsolutePath("a/b"));
    EXPECT_EQ(toNativeSeparators("a\\b/c\\"), "a/b/c/");
}

// A show written on a case-insensitive system: its files are named with capitals the
// configuration does not use, and its paths may use backslashes.
class DiskLookup : public ::testing::Test {
  protected:
    // Names carry capitals the lookups do not use. The file named only ".FRAG" and the folder
    // "Folder.frag" test listing edge cases. Exact holds two names differing only in case.
    void SetUp() override {
        tree.write("Show/Assets/Fonts/BitmapFont.json", "font");
        tree.write("Show/Assets/Shaders/Plasma/Plasma.FRAG", "plasma");
        tree.write("Show/Assets/Shaders/Plasma/b.frag", "b");
        tree.write("Show/Assets/Shaders/Plasma/notes.txt", "notes");
        tree.write("Show/Assets/Shaders/Plasma/.FRAG", "dot");
        tree.makeDir("Show/Assets/Shaders/Plasma/Folder.frag");
        tree.write("Show/empty.txt", "");
        tree.write("Show/Exact/a.txt", "lower");
        tree.write("Show/Exact/A.txt", "upper");
    }
    TempTree tree;
};

// A missing path, a folder, or a path that runs through a file reads as empty text and empty
// bytes. Outside any shader pack, readResourceText gives the same text as readTextFile.
TEST_F(DiskLookup, WrongLetterCaseAndBackslashesStillResolve) {
    struct Case {
        std::string path;
        bool file;
        bool directory;
        std::string text;
    };
    const std::string show = tree.path("Show");
    // The last case shows ".." is resolved before letter case: "A.TXT" matches neither name
    // exactly, so the byte-sorted first, "A.txt", is read.
    const Case cases[] = {
        {show + "/Assets/Fonts/BitmapFont.json", true, false, "font"},
        {show + "/assets/fonts/bitmapfont.json", true, false, "font"},
        {show + "\\ASSETS\\fonts\\BITMAPFONT.JSON", true, false, "font"},
        {show + "/assets/shaders/plasma/plasma.frag", true, false, "plasma"},
        {show + "/assets/shaders/plasma", false, true, ""},
        {show + "\\assets\\shaders\\PLASMA\\", false, true, ""},
        {show + "/assets/shaders/plasma/folder.frag", false, true, ""},
        {show + "/assets/shaders/plasma/missing.frag", false, false, ""},
        {show + "/assets/nothere/plasma.frag", false, false, ""},
        {show + "/assets/fonts/bitmapfont.json/inner", false, false, ""},
        {show + "/empty.txt", true, false, ""},
        {show + "/EXACT/../exact/A.TXT", true, false, "upper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileExists(c.path), c.file);
        EXPECT_EQ(directoryExists(c.path), c.directory);
        EXPECT_EQ(readTextFile(c.path), c.text);
        EXPECT_EQ(readResourceText(c.path), c.text);
        EXPECT_EQ(readBinaryFile(c.path), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    }
}

TEST_F(DiskLookup, ExactNameWinsOverAnotherLetterCase) {
    if (test::kWindows)
        GTEST_SKIP() << "a Windows folder holds no two names that differ in case only";
    // Sorted by bytes "A.txt" comes before "a.txt": a name matching neither exactly takes it.
    EXPECT_EQ(readTextFile(tree.path("Show/Exact/a.txt")), "lower");
    EXPECT_EQ(readTextFile(tree.path("Show/Exact/A.txt")), "upper");
    // "a.TXT" equals neither stored name byte for byte, so the byte-sorted first entry, "A.txt",
    // answers.
    EXPECT_EQ(readTextFile(tree.path("Show/exact/a.TXT")), "upper");
}

TEST_F(DiskLookup, TextReadsTurnCrLfIntoLfWhileBinaryReadsKeepEveryByte) {
    // 25 bytes including an embedded zero; the length is given because a plain literal would stop
    // at the zero.
    const std::string bytes = std::string("line1\r\nline2\rline3\r\n\0end\r", 25);
    const std::string path = tree.write("Show/crlf.frag", bytes);
    // Only each CR that precedes an LF is dropped, so two pairs give 23 bytes; the lone CR, the
    // zero byte and the final CR stay.
    EXPECT_EQ(readTextFile(path), std::string("line1\nline2\rline3\n\0end\r", 23));
    EXPECT_EQ(readBinaryFile(path), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Names sort by bytes, so ".FRAG" < "Plasma.FRAG" < "b.frag" ('.' < 'P' < 'b'). Results join the
// folder as asked (lower case) to each name in its stored case. A name that is only the extension
// counts, the folder Folder.frag does not, and an empty extension lists every file.
TEST_F(DiskLookup, ListFilesIsSortedSkipsFoldersAndIgnoresExtensionCase) {
    const std::string dir = tree.path("Show/assets/shaders/plasma");
    EXPECT_EQ(listFiles(dir, ".frag"),
              (std::vector<std::string>{dir + "/.FRAG", dir + "/Plasma.FRAG", dir + "/b.frag"}));
    EXPECT_EQ(listFiles(dir, ".FRAG"), listFiles(dir, ".frag"));
    EXPECT_EQ(listFiles(dir, ""), (std::vector<std::string>{dir + "/.FRAG", dir + "/Plasma.FRAG",
                                                            dir + "/b.frag", dir + "/notes.txt"}));
    EXPECT_TRUE(listFiles(dir, ".vert").empty());
    EXPECT_TRUE(listFiles(tree.path("Show/none"), ".frag").empty());
    // Here listPackFiles finds nothing for this folder.
    EXPECT_TRUE(listPackFiles(dir, ".frag").empty());
}

} // namespace
} // namespace velmora
