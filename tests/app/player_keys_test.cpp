// The authoring keys end to end, scripted through export mode on the two-scenes fixture (red
// "intro" 0-2 s, blue "main" 2-4 s, loop off). Frame i of an uninterrupted run at 10 fps is drawn
// at t = (i + 1) / 10, and a key at S seconds arrives in the pump of frame S * 10.
#include <gtest/gtest.h>

#include "support/player_process.h"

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

} // namespace
} // namespace velmora::test
