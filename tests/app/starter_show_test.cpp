// `--new DIR`: the starter show is written from the template next to the player, plays without a
// single complaint, and never lands in a folder that already holds something.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/fs.h"
#include "support/files.h"
#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

// Loading lines are indented, so the tag is looked for anywhere in the line.
std::vector<std::string> complaints(const PlayerRun& run) {
    std::vector<std::string> found;
    for (const std::string& line : run.lines) {
        for (const char* tag : {"[ERROR]", "[WARN]", "[SKIP]", "not found", "failed"}) {
            if (line.find(tag) != std::string::npos) found.push_back(line);
        }
    }
    return found;
}

TEST(StarterShow, IsWrittenAndExportsWithoutAnyComplaint) {
    const std::string dir = makeTempDir("starter") + "/first show";
    const PlayerRun made = runPlayer({"--new", dir});
    ASSERT_EQ(made.exitCode, 0) << made.joined();
    EXPECT_EQ(made.indexOfPrefix("[NEW] Starter show written to " + dir), 0) << made.joined();
    // Pasted into a shell, the command names the folder with the space in it.
    EXPECT_TRUE(made.hasLine("[NEW] Play it: velmora-player '" + dir + "/config.json'"))
        << made.joined();
    for (const char* file :
         {"config.json", "assets/shaders/first/First.frag", "assets/shaders/common/Fullscreen.vert",
          "assets/shaders/transition/Transition.frag",
          "assets/shaders/kinetictext/KineticText.frag", "assets/fonts/color/demo_neon_32.png",
          "assets/fonts/bitmapfont.json"})
        EXPECT_TRUE(fileExistsForTest(dir + "/" + file)) << file;

    // One frame a second over the whole show: the effect, the title's arrival and its end.
    const std::string out = makeTempDir("starter-frames");
    const PlayerRun run =
        runPlayer({"--export", out, "--size", "320x180", "--fps", "2", dir + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(complaints(run), std::vector<std::string>{}) << run.joined();
    EXPECT_TRUE(run.hasLine("  [OK] first")) << run.joined();
    EXPECT_TRUE(run.hasLine("  [OK] kinetictext")) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] native timeline end")) << run.joined();

    // The effect fills the screen with colour; the title adds bright glyphs in the middle band.
    const Picture before = readFrame(out, 0); // 0.5 s: before the title starts
    const Picture during = readFrame(out, 9); // 5 s: the title is written out
    ASSERT_EQ(before.width, 320);
    int changed = 0;
    for (int32_t y = 60; y < 100; ++y) {
        for (int32_t x = 40; x < 280; ++x) {
            if (!near(before.at(x, y), during.at(x, y), 40)) ++changed;
        }
    }
    const Rgb corner = before.at(5, 5);
    EXPECT_GT(corner.r + corner.g + corner.b, 60) << "the first effect drew nothing";
    EXPECT_GT(changed, 200) << "no title over the effect";
}

TEST(StarterShow, RefusesAFolderThatHoldsSomething) {
    struct Case {
        const char* name;
        bool isFile; // the path itself is a file, not a folder
        const char* line;
    };
    const Case cases[] = {{"folder with a file", false, "[ERROR] Not an empty folder: "},
                          {"a file", true, "[ERROR] Not a folder: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = makeTempDir("occupied");
        const std::string dir = c.isFile ? base + "/notes.txt" : base;
        const std::string keep = c.isFile ? dir : dir + "/notes.txt";
        writeFileBytes(keep, "mine");
        const PlayerRun run = runPlayer({"--new", dir});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.lines, std::vector<std::string>{c.line + dir});
        EXPECT_EQ(readFileBytes(keep), "mine");
        EXPECT_FALSE(fileExistsForTest(base + "/config.json"));
    }
}

TEST(StarterShow, FillsAnEmptyFolder) {
    const std::string dir = makeTempDir("empty");
    const PlayerRun run = runPlayer({"--new", dir});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(readFileBytes(dir + "/config.json"),
              readFileBytes(std::string(VELMORA_SOURCE_DIR) + "/templates/starter/config.json"));
}

// A write that fails half-way (here the file size limit, as on a full disk) leaves the folder as
// it was, so the same command works once there is room.
TEST(StarterShow, AFailedWriteLeavesNothingThatBlocksASecondTry) {
    struct Case {
        const char* name;
        bool existing; // an empty folder was there before
    } cases[] = {{"new folders", false}, {"an empty folder", true}};
    if (kWindows) GTEST_SKIP() << "the file size limit is set by a POSIX shell";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = makeTempDir("full-disk");
        const std::string dir = c.existing ? base + "/show" : base + "/new/show";
        if (c.existing) {
            ASSERT_TRUE(std::filesystem::create_directory(dir));
        }
        // 8 blocks of 512 bytes: the small files fit, the font picture does not. The ignored
        // signal makes the write fail instead of ending the player.
        const PlayerRun full =
            runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --new \"$1\"",
                                   VELMORA_PLAYER_PATH, dir});
        EXPECT_EQ(full.exitCode, 1) << full.joined();
        ASSERT_EQ(full.lines.size(), 1u) << full.joined();
        EXPECT_EQ(full.lines[0].rfind("[ERROR] Cannot write the starter show: " + dir + "/", 0), 0u)
            << full.lines[0];
        EXPECT_EQ(listDirectory(base).size(), c.existing ? 1u : 0u);
        EXPECT_TRUE(listDirectory(dir).empty());

        const PlayerRun retry = runPlayer({"--new", dir});
        EXPECT_EQ(retry.exitCode, 0) << retry.joined();
        EXPECT_TRUE(fileExistsForTest(dir + "/assets/fonts/color/demo_neon_32.png"));
    }
}

// A link to nowhere in DIR's place is someone's: the write fails, and neither the link nor the
// place it points to is touched when the failed write is cleaned up.
TEST(StarterShow, ALinkToNowhereIsLeftAsItIs) {
    if (kWindows) GTEST_SKIP() << "links need a privilege on Windows";
    const std::string base = makeTempDir("link");
    const std::string dir = base + "/show";
    ASSERT_TRUE(makeSymlink(base + "/nowhere", dir));
    const PlayerRun run = runPlayer({"--new", dir});
    EXPECT_EQ(run.exitCode, 1) << run.joined();
    EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Cannot write the starter show: " + dir});
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir, error)));
    EXPECT_EQ(pathKind(base + "/nowhere"), PathKind::Missing);
}

// The author's road after packing: an edit of a loose shader is not played, and the log says so.
TEST(StarterShow, EditsHiddenByItsPackAreReported) {
    const std::string dir = makeTempDir("packed-starter") + "/show";
    ASSERT_EQ(runPlayer({"--new", dir}).exitCode, 0);
    const PlayerRun pak =
        runProgram(VELMORA_PAK, {"create", dir + "/runtime/shaders.pak", dir + "/assets/shaders"});
    ASSERT_EQ(pak.exitCode, 0) << pak.joined();
    const std::vector<std::string> args = {"--export", makeTempDir("frames"), "--frames", "1",
                                           dir + "/config.json"};
    const PlayerRun fresh = runPlayer(args);
    ASSERT_EQ(fresh.exitCode, 0) << fresh.joined();
    EXPECT_EQ(fresh.countPrefix("[SHADERPACK] "), 1) << fresh.joined(); // the "Loaded" line

    const std::string shader = dir + "/assets/shaders/first/First.frag";
    writeFileBytes(shader, readFileBytes(shader) + "// edited\n");
    // The edit must be newer than the pack even on a file system with coarse times.
    std::filesystem::last_write_time(
        std::filesystem::u8path(shader),
        std::filesystem::last_write_time(std::filesystem::u8path(shader)) +
            std::chrono::minutes(1));
    const PlayerRun edited = runPlayer(args);
    EXPECT_TRUE(edited.hasLine("[SHADERPACK] 1 loose shader file(s) newer than the pack are not "
                               "played, the pack's copies are; first: " +
                               shader))
        << edited.joined();
}

} // namespace
} // namespace velmora::test
