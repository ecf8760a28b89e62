// A video channel in export: a video the test makes with the player itself (one colour a
// second for four seconds) shows the colour of the entry's time, and again after it loops; the
// same export twice gives the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/player_process.h"

namespace velmora::test {
namespace {

// The fixture show copied where the test can add its video, which the show reads as
// assets/clip.mkv.
std::string showWithVideo() {
    const std::string dir = makeTempDir("video-channel") + "/show";
    std::filesystem::copy(fixture("video_channel"), dir, std::filesystem::copy_options::recursive);
    const PlayerRun made = runPlayer({"--video", dir + "/assets/clip.mkv", "--fps", "10",
                                      fixture("video_channel") + "/colours.json"});
    EXPECT_EQ(made.exitCode, 0) << made.joined();
    return dir;
}

TEST(VideoChannel, ShowsTheFrameOfTheEntrysTimeAndLoops) {
    const std::string show = showWithVideo();
    const std::string out = makeTempDir("video-channel-frames");
    const PlayerRun run =
        runPlayer({"--export", out, "--fps", "10", "--frames", "100", show + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("  [OK] videoprobe")) << run.joined();
    // The entry starts at 2 s: frame N shows show time (N + 1) / 10, entry time two seconds less.
    struct Case {
        int frame;
        Rgb colour;
    };
    const Case cases[] = {
        {24, {255, 0, 0}},     {34, {0, 255, 0}}, {44, {0, 0, 255}}, {54, {255, 255, 255}},
        {64, {255, 0, 0}},     {74, {0, 255, 0}}, {84, {0, 0, 255}}, // looped
        {94, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        const Picture frame = readFrame(out, c.frame);
        ASSERT_EQ(frame.width, 64);
        // The video is H.264: its colours are close, not exact.
        EXPECT_TRUE(near(frame.at(32, 24), c.colour, 40))
            << frame.at(32, 24).r << "," << frame.at(32, 24).g << "," << frame.at(32, 24).b;
    }

    // Exact frames, not whatever the decoder had ready: a second export is the same.
    const std::string again = makeTempDir("video-channel-again");
    const PlayerRun second =
        runPlayer({"--export", again, "--fps", "10", "--frames", "100", show + "/config.json"});
    ASSERT_EQ(second.exitCode, 0) << second.joined();
    for (int frame = 0; frame < 100; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(readFrame(out, frame).rgba, readFrame(again, frame).rgba);
    }
}

TEST(VideoChannel, AFileThatIsNoVideoLeavesTheChannelEmpty) {
    const std::string show = makeTempDir("no-video") + "/show";
    std::filesystem::copy(fixture("video_channel"), show, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(fixture("video_channel") + "/config.json",
                               show + "/assets/clip.mkv");
    const std::string out = makeTempDir("no-video-frames");
    const PlayerRun run =
        runPlayer({"--export", out, "--start", "2.5", "--frames", "1", show + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const int warning = run.indexOfPrefix("  [WARN] videoprobe Image.iChannel0: video ");
    ASSERT_GE(warning, 0) << run.joined();
    const std::string ending = "clip.mkv cannot be read as a video; channel left empty";
    const std::string& line = run.lines[static_cast<size_t>(warning)];
    EXPECT_TRUE(line.size() > ending.size() &&
                line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
        << line;
    EXPECT_TRUE(near(readFrame(out, 0).at(32, 24), {0, 0, 0}));
}

} // namespace
} // namespace velmora::test
