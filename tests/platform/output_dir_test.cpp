// Where the player writes: the temporary file of a video is made exclusively and never through a
// link planted in its place, a finished video is never renamed over a file it may not replace,
// and a stopped one is kept under a name that says so, beside whatever is there.
#include "platform/output_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/system.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

std::string makeTempDir() {
    return test::makeTempDir("output");
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const DirEntry& entry : listDirectory(dir)) names.push_back(entry.name);
    return names;
}

bool isLink(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

// Whatever already holds the name, a link above all, is refused and left untouched: the file
// a link points to is neither written nor created.
TEST(OutputFiles, AnExclusiveFileNeverOpensWhatIsThere) {
    if (test::kWindows) GTEST_SKIP() << "links need a privilege on Windows; no show can plant one";
    const std::string dir = makeTempDir();
    writeText(dir + "/victim.txt", "precious");
    writeText(dir + "/taken.part", "someone's");
    ASSERT_TRUE(test::makeSymlink(dir + "/victim.txt", dir + "/to-file.part"));
    ASSERT_TRUE(test::makeSymlink(dir + "/nowhere.txt", dir + "/dangling.part"));
    for (const char* name : {"to-file.part", "dangling.part", "taken.part"}) {
        SCOPED_TRACE(name);
        TemporaryFile file;
        std::string error;
        EXPECT_FALSE(createExclusiveFile(dir + "/" + name, file, error));
        EXPECT_EQ(file.descriptor, -1);
        EXPECT_NE(error.find("File exists"), std::string::npos) << error;
    }
    EXPECT_EQ(readText(dir + "/victim.txt"), "precious");
    EXPECT_EQ(readText(dir + "/taken.part"), "someone's");
    EXPECT_EQ(pathKind(dir + "/nowhere.txt"), PathKind::Missing);
    EXPECT_TRUE(isLink(dir + "/to-file.part"));
}

TEST(OutputFiles, TemporaryVideosAreHiddenNewFilesBesideTheirVideo) {
    const std::string dir = makeTempDir();
    std::vector<std::string> made;
    for (int i = 0; i < 2; ++i) {
        TemporaryFile file;
        std::string error;
        ASSERT_TRUE(createTemporaryVideo(dir + "/clip.mp4", file, error)) << error;
        ASSERT_GE(file.descriptor, 0);
        EXPECT_EQ(writeDescriptor(file.descriptor, "x", 1), 0);
        EXPECT_TRUE(closeDescriptor(file.descriptor));
        EXPECT_EQ(file.path.rfind(dir + "/.clip.mp4.", 0), 0u) << file.path;
        EXPECT_EQ(file.path.substr(file.path.size() - 5), ".part");
        EXPECT_EQ(pathKind(file.path), PathKind::File);
        EXPECT_FALSE(isLink(file.path));
        made.push_back(file.path);
    }
    // No run can name another run's file, nor an attacker the next one: the names differ.
    EXPECT_NE(made[0], made[1]);
    // The process id alone, the name a planted link would once have been waiting at, is not it.
    const std::string predictable =
        dir + "/.clip.mp4." + std::to_string(test::processId()) + ".part";
    EXPECT_NE(made[0], predictable);
    EXPECT_NE(made[1], predictable);

    TemporaryFile file;
    std::string error;
    EXPECT_FALSE(createTemporaryVideo(dir + "/none/clip.mp4", file, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(OutputFiles, AVideoReplacesItsNameOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool existing;
        bool overwrite;
        bool moved;
    } cases[] = {
        {"new name", false, false, true},
        {"existing, no overwrite", true, false, false},
        {"existing, overwrite", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir();
        writeText(dir + "/.clip.part", "new video");
        if (c.existing) writeText(dir + "/clip.mp4", "old video");
        std::string error;
        EXPECT_EQ(moveVideoIntoPlace(dir + "/.clip.part", dir + "/clip.mp4", c.overwrite, error),
                  c.moved);
        EXPECT_EQ(readText(dir + "/clip.mp4"), c.moved ? "new video" : "old video");
        if (!c.moved) {
            EXPECT_EQ(error, dir + "/clip.mp4 appeared during the export; use --overwrite");
            EXPECT_EQ(readText(dir + "/.clip.part"), "new video");
        }
    }
}

TEST(OutputFiles, APartialVideoTakesAFreeNameThatSaysSo) {
    struct Case {
        std::vector<std::string> taken;
        const char* kept;
    } cases[] = {
        {{}, "show.partial.mkv"},
        {{"show.mkv"}, "show.partial.mkv"},
        {{"show.partial.mkv"}, "show.partial-2.mkv"},
        {{"show.partial.mkv", "show.partial-2.mkv"}, "show.partial-3.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const std::string dir = makeTempDir();
        for (const std::string& name : c.taken) writeText(dir + "/" + name, "earlier " + name);
        writeText(dir + "/.show.part", "partial");
        std::string kept, error;
        ASSERT_TRUE(keepPartialVideo(dir + "/.show.part", dir + "/show.mkv", kept, error)) << error;
        EXPECT_EQ(kept, dir + "/" + c.kept);
        EXPECT_EQ(readText(kept), "partial");
        for (const std::string& name : c.taken)
            EXPECT_EQ(readText(dir + "/" + name), "earlier " + name);
        EXPECT_EQ(namesIn(dir).size(), c.taken.size() + 1);
    }
}

} // namespace
} // namespace velmora
