// Scene transitions end to end: a red scene (0-4 s) overlapped by a blue one (from 2 s), mixed by
// the show's transition shader, exported at 10 frames per second (frame i is drawn at
// t = (i + 1) / 10).
#include <gtest/gtest.h>

#include "support/player_process.h"

namespace velmora::test {
namespace {

const Rgb kRed{204, 26, 26};
const Rgb kBlue{26, 51, 204};
const Rgb kHalfway{115, 38, 115};

TEST(SceneTransition, FadeFollowsTheOverlap) {
    const std::string out = makeTempDir("fade");
    PlayerRun run = runPlayer(
        {"--export", out, "--fps", "10", "--frames", "40", fixture("scene-fade") + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[TRANS] renderer ready")) << run.joined();
    EXPECT_TRUE(near(readFrame(out, 9).at(8, 8), kRed));         // t = 1.0, before the overlap
    EXPECT_TRUE(near(readFrame(out, 29).at(8, 8), kHalfway, 4)); // t = 3.0, progress 0.5
    EXPECT_TRUE(near(readFrame(out, 34).at(8, 8), Rgb{70, 45, 159}, 4)); // t = 3.5, progress 0.75
    EXPECT_TRUE(near(readFrame(out, 39).at(8, 8), kBlue)); // t = 4.0, only blue is left
    const int transition = run.indexOfPrefix("[PLAY] t=2.000s transition 0.000 scene=intro");
    EXPECT_GE(transition, 0) << run.joined();
    EXPECT_EQ(run.lines[transition + 1].rfind("       [OUT] scene=intro id=red-base", 0), 0u);
    EXPECT_EQ(run.lines[transition + 2].rfind("       [IN] scene=main id=blue-base", 0), 0u);
}

TEST(SceneTransition, ConfiguredDurationHoldsAtOneUntilTheOutgoingSceneEnds) {
    const std::string out = makeTempDir("short");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--frames", "36",
                               fixture("scene-fade") + "/short-fade.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(near(readFrame(out, 24).at(8, 8), kHalfway, 4)); // t = 2.5 of a 1 s fade
    EXPECT_TRUE(near(readFrame(out, 34).at(8, 8), kBlue));       // t = 3.5: done, still mixing
    // Only one transition line: progress alone never prints, and the mix goes on until 4 s.
    EXPECT_EQ(run.countPrefix("[PLAY]"), 2) << run.joined();
}

// A logo in scene "*" (0.5 to 5.5 s): a green square in the middle over the red scene, over the
// fade to blue and over the blue scene, with each scene's picture around it; never a scene of its
// own in a transition.
TEST(SceneTransition, AShowOverlayStaysOverEverySceneAndTheTransition) {
    const std::string out = makeTempDir("logo");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--frames", "60",
                               fixture("scene-fade") + "/show-logo.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const Rgb green{26, 204, 51};
    const struct {
        int frame;
        Rgb middle;
        Rgb edge;
    } cases[] = {
        {2, kRed, kRed},       // t = 0.3, before the logo
        {9, green, kRed},      // t = 1.0
        {29, green, kHalfway}, // t = 3.0, the fade half way
        {49, green, kBlue},    // t = 5.0
        {58, kBlue, kBlue},    // t = 5.9, the logo is over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const Picture frame = readFrame(out, c.frame);
        EXPECT_TRUE(near(frame.at(32, 24), c.middle, 4));
        EXPECT_TRUE(near(frame.at(3, 3), c.edge, 4));
    }
    EXPECT_EQ(run.countPrefix("[PLAY] t=2.000s transition 0.000 scene=intro sceneIn=0.000s "
                              "sceneOut=4.000s -> scene=main"),
              1)
        << run.joined();
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("transition") != std::string::npos &&
                      line.find("scene=*") != std::string::npos,
                  false)
            << line;
}

TEST(SceneTransition, WithoutTransitionShadersScenesCut) {
    const std::string out = makeTempDir("cut");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--frames", "30",
                               fixture("two-scenes") + "/overlapping.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[TRANS] shader sources not found in "
                            "DemoSceneResources/assets/shaders/transition or "
                            "assets/shaders/transition"));
    EXPECT_TRUE(near(readFrame(out, 18).at(8, 8), kRed));  // t = 1.9
    EXPECT_TRUE(near(readFrame(out, 20).at(8, 8), kBlue)); // t = 2.1: the newer base, a cut
    EXPECT_EQ(run.countPrefix("[PLAY] t=2.100s transition"), 0);
}

} // namespace
} // namespace velmora::test
