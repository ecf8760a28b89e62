// `--new DIR`: the starter show is written from the template next to the player, plays without a
// single complaint, and never lands in a folder that already holds something.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/player_process.h"

namespace velmora::test {
namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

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
    };
    const Case cases[] = {{"folder with a file", false}, {"a file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = makeTempDir("occupied");
        const std::string dir = c.isFile ? base + "/notes.txt" : base;
        const std::string keep = c.isFile ? dir : dir + "/notes.txt";
        writeFile(keep, "mine");
        const PlayerRun run = runPlayer({"--new", dir});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Not an empty folder: " + dir});
        EXPECT_EQ(readWhole(keep), "mine");
        EXPECT_FALSE(fileExistsForTest(base + "/config.json"));
    }
}

TEST(StarterShow, FillsAnEmptyFolder) {
    const std::string dir = makeTempDir("empty");
    const PlayerRun run = runPlayer({"--new", dir});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(readWhole(dir + "/config.json"),
              readWhole(std::string(VELMORA_SOURCE_DIR) + "/templates/starter/config.json"));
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
    writeFile(shader, readWhole(shader) + "// edited\n");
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
