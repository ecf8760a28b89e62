// The player end to end: start-up lines, the loop's exits and seeks, and exported pixels, run
// headlessly through export mode on the two-scenes fixture (red "intro" 0-2 s, blue "main" 2-4 s,
// loop off).
#include <gtest/gtest.h>

#include <fstream>

#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

// The two scenes' fill colours; pixels are compared with near() rather than exactly.
const Rgb kRed{204, 26, 26};
const Rgb kBlue{26, 51, 204};

std::string twoScenes() {
    return fixture("two-scenes") + "/config.json";
}

TEST(PlayerExport, StartsUpInOrderAndPlaysToTheEnd) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.errorOutput, "");

    // Windows says which of its three DPI settings it took, which depends on its version.
    const char* dpiLine =
        test::kWindows ? "[WIN] DPI awareness: " : "[WIN] DPI awareness: default (not elevated)";
    const char* ordered[] = {dpiLine,
                             "=== Velmora DemoScene - Native Player ===",
                             "[LOAD] ",
                             "[CONFIG] baseDir = ",
                             "[CONFIG] native runtime schema: native-runtime/v1",
                             "[CONFIG] 0 scenes, 2 timeline entries, 64x48 windowed",
                             "[WIN] Client size: 64x48 (requested=64x48, fullscreen=false)",
                             "[GL] ",
                             "[GL] OpenGL ",
                             "[TIMELINE] Loading 2 entries",
                             "[TIMELINE] Visual range 0.000s -> 4.000s (duration=4.000s)",
                             ("[CONTROLS] Right/Left: next/previous scene | Up/Down: +/-10s | "
                              "ESC: exit"),
                             "[PLAY] ",
                             "[TIMELINE] End reached at 4.000s; exiting because loop=false.",
                             "[TIMELINE] Final frame ",
                             "[EXPORT] ",
                             "[EXIT] native timeline end",
                             "[DONE]"};
    int at = 0;
    for (const char* prefix : ordered) {
        SCOPED_TRACE(prefix);
        // Each search starts one line past the previous match, so the prefixes must appear in this
        // order, with other lines allowed between them.
        at = run.indexOfPrefix(prefix, at);
        ASSERT_GE(at, 0) << run.joined();
        ++at;
    }
    EXPECT_EQ(run.lines.back(), "[DONE]");

    // Frame i is drawn at t = (i + 1) / fps: red during the intro, blue after 2 s.
    Picture first = readFrame(out, 0);
    ASSERT_EQ(first.width, 64);
    ASSERT_EQ(first.height, 48);
    EXPECT_TRUE(near(first.at(0, 0), kRed));
    EXPECT_TRUE(near(first.at(63, 47), kRed));
    // Frame 25 is drawn at 2.6 s, inside the blue scene.
    EXPECT_TRUE(near(readFrame(out, 25).at(32, 24), kBlue));
    // At 10 fps the four-second show ends around frame 39, so frame 38 must exist and nothing may
    // be written as far as frame 41.
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000038.png"));
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000041.png"));
}

TEST(PlayerExport, ScriptedEscapeStopsTheRun) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--key", "0.5:escape", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    ASSERT_GE(run.lines.size(), 2u);
    // The exit reason is the second-to-last line, just before [DONE].
    EXPECT_EQ(run.lines[run.lines.size() - 2], "[EXIT] ESC");
    EXPECT_EQ(run.lines.back(), "[DONE]");
    // Frames 0-4 were drawn; the key arrives in the pump of frame 5.
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000004.png"));
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000005.png"));
}

TEST(PlayerExport, SeeksClampToTheRangeAndJumpScenes) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--key", "0.3:up", "--frames", "4", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    // t = 0.4 + 10 s is past the end: the seek stops just before it, in the second scene.
    EXPECT_TRUE(run.hasLine("[SEEK] t=3.999s scene=main")) << run.joined();
    EXPECT_TRUE(near(readFrame(out, 3).at(10, 10), kBlue));
    EXPECT_TRUE(run.hasLine("[EXIT] export end"));

    PlayerRun back = runPlayer({"--export", makeTempDir("frames"), "--fps", "10", "--key",
                                "0.2:down", "--frames", "3", twoScenes()});
    // 0.3 - 10 s is before the start, so Down clamps to 0.
    EXPECT_TRUE(back.hasLine("[SEEK] t=0.000s scene=intro")) << back.joined();

    PlayerRun next = runPlayer({"--export", makeTempDir("frames"), "--fps", "10", "--key",
                                "0.2:right", "--frames", "3", twoScenes()});
    // Right jumps to the start of the next scene, 2 s.
    EXPECT_TRUE(next.hasLine("[SEEK] t=2.000s scene=main")) << next.joined();
}

TEST(PlayerExport, StartOptionBeginsInsideTheShow) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--start", "2.5", "--frames", "1", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    // Starting inside the show is not a seek, so no [SEEK] line is printed.
    EXPECT_EQ(run.countPrefix("[SEEK]"), 0);
    EXPECT_TRUE(near(readFrame(out, 0).at(5, 5), kBlue));
}

// An export runs faster or slower than real time, so its music goes to SDL's silent output
// when SDL_AUDIODRIVER names no driver, rather than to a sound card that may not be there.
TEST(PlayerExport, MusicGoesToTheSilentOutput) {
    const std::string dir = makeTempDir("music");
    std::ofstream(dir + "/config.json")
        << "{ \"audio\": { \"path\": \"" << fixture("music-formats") << "/tone.ogg\" },"
        << " \"entries\": [ { \"type\": \"nothing\", \"duration\": 1 } ] }";
    PlayerRun run =
        runPlayer({"--export", makeTempDir("frames"), "--frames", "1", dir + "/config.json"},
                  {"SDL_AUDIODRIVER="});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[AUDIO] BASS_Init failed"), 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[AUDIO] BASS ready: "), 1) << run.joined();
}

TEST(PlayerStartup, MissingOrEmptyConfigurationStops) {
    PlayerRun missing = runPlayer({"no-such-config.json"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.hasLine("[ERROR] Config not found: no-such-config.json"));

    const std::string dir = makeTempDir("empty");
    std::ofstream(dir + "/config.json") << "{\"entries\": []}";
    PlayerRun empty = runPlayer({dir + "/config.json"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.lines.back(), "[ERROR] No scenes or timeline entries found.");

    // No argument: config.json of the current folder, printed as given.
    PlayerRun defaulted = runPlayer({}, {}, dir);
    EXPECT_EQ(defaulted.exitCode, 1);
    EXPECT_TRUE(defaulted.hasLine("[LOAD] config.json"));

    PlayerRun directory = runPlayer({dir});
    EXPECT_EQ(directory.exitCode, 1);
    // A folder given in place of a config file is reported as not found.
    EXPECT_TRUE(directory.hasLine("[ERROR] Config not found: " + dir));
}

TEST(PlayerStartup, BadArgumentsWriteNothing) {
    const std::string parent = makeTempDir("args");
    const std::string out = parent + "/never";
    struct Case {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"--export", out, "--key", "1:insert", twoScenes()}, "[ERROR] Invalid --key: 1:insert"},
        {{"--export", out, "--fps", "0", twoScenes()}, "[ERROR] Invalid --fps: 0"},
        {{"--export", out, "--size", "8x8", twoScenes()}, "[ERROR] Invalid --size: 8x8"},
        {{"--export", out, "--frames"}, "[ERROR] Missing value for --frames"},
        {{"--bogus"}, "[ERROR] Unknown option: --bogus"},
    };
    // Every case fails with exit 1 and prints usage, and the export folder must not exist
    // afterwards. This shows that arguments are rejected before anything is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PlayerRun run = runPlayer(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.hasLine(c.line)) << run.joined();
        EXPECT_GE(run.indexOfPrefix("Usage: velmora-player"), 0);
        EXPECT_FALSE(fileExistsForTest(out));
    }

    // An export folder under /proc cannot be written, so the run stops with exit 1.
    PlayerRun unwritable = runPlayer({"--export", "/proc/velmora-frames", twoScenes()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.hasLine("[ERROR] Cannot write to export folder: /proc/velmora-frames"));

    // --help succeeds, and its usage text includes the export form.
    PlayerRun help = runPlayer({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_GE(help.indexOfPrefix("       velmora-player --export DIR"), 0);
}

} // namespace
} // namespace velmora::test
