// The authoring keys end to end, scripted through export mode on the two-scenes fixture (red
// "intro" 0-2 s, blue "main" 2-4 s, loop off). Frame i of an uninterrupted run at 10 fps is drawn
// at t = (i + 1) / 10, and a key at S seconds arrives in the pump of frame S * 10.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

const Rgb kRed{204, 26, 26};
const Rgb kBlue{26, 51, 204};

std::string twoScenes() {
    return fixture("two-scenes") + "/config.json";
}

TEST(PlayerKeys, SpacePausesAndResumesTheClock) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--key", "0.5:space", "--key", "1.5:space", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[PAUSE] paused at t=0.500s")) << run.joined();
    EXPECT_TRUE(run.hasLine("[PAUSE] resumed at t=0.500s")) << run.joined();
    // Ten frames held at 0.5 s: frame 25 is at 1.6 s, still red; the show ends ten frames late.
    EXPECT_TRUE(near(readFrame(out, 25).at(32, 24), kRed));
    EXPECT_TRUE(near(readFrame(out, 35).at(32, 24), kBlue));
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000048.png"));
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000051.png"));
    EXPECT_TRUE(run.hasLine("[EXIT] native timeline end"));
}

TEST(PlayerKeys, PauseWithNothingLeftToResumeEndsAnUnboundedExport) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--key", "0.3:space", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXPORT] Paused with no key left to resume; stopping."))
        << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] export end"));
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000003.png"));

    // With a frame bound the pause simply lasts to the end of the export.
    const std::string bounded = makeTempDir("frames");
    PlayerRun held = runPlayer(
        {"--export", bounded, "--fps", "10", "--frames", "30", "--key", "0.3:space", twoScenes()});
    ASSERT_EQ(held.exitCode, 0) << held.joined();
    EXPECT_TRUE(near(readFrame(bounded, 29).at(32, 24), kRed));
}

// A key's time is a point of show time, whatever --start says (seconds or a scene); one before
// the start is an error, before any frame.
TEST(PlayerKeys, KeyTimesAreShowTimes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* line;
    };
    const Case cases[] = {
        {{"--start", "1", "--key", "1.5:space"}, 0, "[PAUSE] paused at t=1.500s"},
        {{"--start", "main", "--key", "2.5:space"}, 0, "[PAUSE] paused at t=2.500s"},
        {{"--key", "0.5:space"}, 0, "[PAUSE] paused at t=0.500s"},
        {{"--start", "1", "--key", "2:space", "--key", "0.5:space"},
         1,
         "[ERROR] --key at 0.500s is before the start of the export (1.000s); key times are show "
         "times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string out = makeTempDir("frames");
        std::vector<std::string> args = {"--export", out, "--fps", "10", "--frames", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(twoScenes());
        const PlayerRun run = runPlayer(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        EXPECT_TRUE(run.hasLine(c.line)) << run.joined();
        EXPECT_EQ(fileExistsForTest(out + "/frame_000000.png"), c.exitCode == 0);
    }
}

TEST(PlayerKeys, HomeSeeksToTheStart) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--frames", "30", "--key", "2.5:home", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[SEEK] t=0.000s scene=intro")) << run.joined();
    EXPECT_TRUE(near(readFrame(out, 24).at(32, 24), kBlue));
    EXPECT_TRUE(near(readFrame(out, 25).at(32, 24), kRed));
    EXPECT_TRUE(near(readFrame(out, 29).at(32, 24), kRed));
}

TEST(PlayerKeys, RReloadsTheShowAndKeepsItsTime) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--frames", "30", "--key", "1.5:r", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const int pressed = run.indexOf("[RELOAD] R pressed: reading every file of the show again");
    ASSERT_GE(pressed, 0) << run.joined();
    // The configuration and the timeline are read again, then the summary line.
    EXPECT_GT(run.indexOfPrefix("[CONFIG] 0 scenes, 2 timeline entries", pressed), pressed);
    EXPECT_GT(run.indexOfPrefix("[TIMELINE] Loading 2 entries", pressed), pressed);
    EXPECT_GT(run.indexOfPrefix("[RELOAD] rebuilt 2 entries in ", pressed), pressed);
    EXPECT_EQ(run.countPrefix("[SEEK]"), 0);
    // Time went on from 1.5 s: blue from frame 20 (2.1 s) as without the reload.
    EXPECT_TRUE(near(readFrame(out, 18).at(32, 24), kRed));
    EXPECT_TRUE(near(readFrame(out, 20).at(32, 24), kBlue));
}

TEST(PlayerKeys, LoopAndStartByScene) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--frames", "50", "--loop", "main", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[LOOP] A=2.000s B=4.000s")) << run.joined();
    // From the start of the section, and back to it twice in five seconds.
    EXPECT_EQ(run.countPrefix("[SEEK] t=2.000s scene=main"), 2) << run.joined();
    EXPECT_EQ(run.countPrefix("[TIMELINE] End reached"), 0);
    for (int frame : {0, 19, 20, 49}) EXPECT_TRUE(near(readFrame(out, frame).at(32, 24), kBlue));

    const std::string started = makeTempDir("frames");
    run = runPlayer(
        {"--export", started, "--fps", "10", "--frames", "3", "--start", "main", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(near(readFrame(started, 0).at(32, 24), kBlue));

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--start", "nosuch"},
          std::vector<std::string>{"--loop", "intro:nosuch"}}) {
        const std::string none = makeTempDir("frames");
        std::vector<std::string> args = {"--export", none, "--frames", "3"};
        args.insert(args.end(), bad.begin(), bad.end());
        args.push_back(twoScenes());
        run = runPlayer(args);
        EXPECT_EQ(run.exitCode, 1) << run.joined();
        EXPECT_EQ(run.countPrefix("[ERROR] --"), 1) << run.joined();
        EXPECT_FALSE(fileExistsForTest(none + "/frame_000000.png"));
    }
}

TEST(PlayerKeys, BracketsSetALoopSectionAndBackslashClearsIt) {
    const std::string out = makeTempDir("frames");
    PlayerRun run =
        runPlayer({"--export", out, "--fps", "10", "--frames", "50", "--key", "0.5:leftbracket",
                   "--key", "1.5:rightbracket", "--key", "2.5:backslash", twoScenes()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const int a = run.indexOf("[LOOP] A=0.500s (] sets B)");
    ASSERT_GE(a, 0) << run.joined();
    const int ab = run.indexOf("[LOOP] A=0.500s B=1.500s", a);
    ASSERT_GT(ab, a) << run.joined();
    EXPECT_GT(run.indexOf("[SEEK] t=0.500s scene=intro", ab), ab) << run.joined();
    EXPECT_GT(run.indexOf("[LOOP] cleared", ab), ab);
    // Red while the section loops inside the first scene; the show then goes on into blue.
    for (int frame = 14; frame < 26; ++frame)
        EXPECT_TRUE(near(readFrame(out, frame).at(32, 24), kRed)) << frame;
    EXPECT_TRUE(near(readFrame(out, 49).at(32, 24), kBlue));
}

// Paused: one frame forward twice and back once, then a screenshot, which holds the frame on
// screen. A step asked for while playing is dropped.
TEST(PlayerKeys, FrameStepsWhilePausedAndAScreenshotOfTheFrame) {
    const std::string show = makeTempDir("show");
    std::filesystem::copy(fixture("two-scenes"), show, std::filesystem::copy_options::recursive);
    const std::string out = makeTempDir("frames");
    PlayerRun run =
        runPlayer({"--export", out, "--fps", "10", "--frames", "20", "--key", "0.2:period", "--key",
                   "0.5:space", "--key", "0.8:period", "--key", "1.0:period", "--key", "1.2:comma",
                   "--key", "1.4:f12", show + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[PAUSE] one frame forward"), 2) << run.joined();
    const int paused = run.indexOf("[PAUSE] paused at t=0.500s");
    ASSERT_GE(paused, 0) << run.joined();
    EXPECT_EQ(run.lines[paused + 1], "[PAUSE] one frame forward to t=0.517s");
    EXPECT_EQ(run.lines[paused + 2], "[PAUSE] one frame forward to t=0.533s");
    EXPECT_EQ(run.lines[paused + 3], "[PAUSE] one frame back to t=0.517s");
    const std::string shot = show + "/screenshots/0m00.517s.png";
    EXPECT_GT(run.indexOf("[SCREENSHOT] " + shot, paused + 4), paused) << run.joined();
    const Picture picture = readPicture(shot);
    const Picture frame = readFrame(out, 14);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    EXPECT_EQ(picture.rgba, frame.rgba);
}

// In a window: --start and --loop by scene name, the section played over in real time.
TEST(PlayerKeys, AWindowStartsAndLoopsAScene) {
    // Stopped as Ctrl+C stops it once the section has come round.
    PlayerRun run = runPlayerAndStop(
        {"--start", "main", "--loop", "main", twoScenes()},
        [](const std::string& printed) {
            return printed.find("\n[SEEK] t=2.000s") != std::string::npos;
        },
        StopBy::Interrupt,
        kWindows ? std::vector<std::string>{}
                 : std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[LOOP] A=2.000s B=4.000s")) << run.joined();
    const int play = run.indexOfPrefix("[PLAY] t=");
    ASSERT_GE(play, 0) << run.joined();
    EXPECT_GE(std::stof(run.lines[play].substr(9)), 2.0f) << run.lines[play];
    EXPECT_NE(run.lines[play].find("scene=main"), std::string::npos) << run.lines[play];
    EXPECT_GE(run.indexOf("[SEEK] t=2.000s scene=main", play), play) << run.joined();
    EXPECT_EQ(run.countPrefix("[TIMELINE] End reached"), 0);
}

} // namespace
} // namespace velmora::test
