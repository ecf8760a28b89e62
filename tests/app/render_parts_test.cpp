// Renders cut into parts, end to end through the player: an export that begins part-way writes
// exactly the frames a render from the show's start writes at the same instants, feedback
// effects included (the resume-feedback fixture: two feedback loops, one an additive overlay
// that starts at 3 s, and an effect without feedback that follows iTime and iFrame from 6.1 s);
// and parts rendered as videos join into the video a single render makes, read back with
// FFmpeg's libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/player_process.h"
#include "support/system.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

constexpr int kFps = 10;

std::string resumeShow() {
    return fixture("resume-feedback") + "/config.json";
}

// The whole show once, for every test of the file.
const std::string& wholeRender() {
    static const std::string dir = [] {
        const std::string out = makeTempDir("whole");
        PlayerRun run = runPlayer({"--export", out, "--fps", std::to_string(kFps), resumeShow()});
        EXPECT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("[EXPORT] pre-roll"), 0) << run.joined();
        return out;
    }();
    return dir;
}

struct ResumeCase {
    const char* start;
    int firstFrame; // of the whole render
    int frames;
    const char* preRoll; // the pre-roll line up to its time taken; empty: none
};

TEST(RenderParts, StartWritesTheFramesOfAWholeRender) {
    const std::string& whole = wholeRender();
    ASSERT_TRUE(fileExistsForTest(whole + "/frame_000099.png"));
    const ResumeCase cases[] = {
        // Within the first frame: nothing before it to run.
        {"0", 0, 3, ""},
        {"2.5", 25, 8, "[EXPORT] pre-roll to 2.500s at 10 fps: smear 25 steps ("},
        // The overlay's first pass falls on the last frame stepped through.
        {"3", 30, 4, "[EXPORT] pre-roll to 3.000s at 10 fps: smear 30 steps, ripple 1 steps ("},
        {"5", 50, 8, "[EXPORT] pre-roll to 5.000s at 10 fps: smear 50 steps, ripple 21 steps ("},
        // Past the overlay's end; the effect without feedback is 12 frames in.
        {"7.3", 73, 15, "[EXPORT] pre-roll to 7.300s at 10 fps: smear 73 steps, ripple 44 steps ("},
        {"9.5", 95, 5, "[EXPORT] pre-roll to 9.500s at 10 fps: smear 95 steps ("},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string out = makeTempDir("part");
        PlayerRun run = runPlayer({"--export", out, "--fps", std::to_string(kFps), "--start",
                                   c.start, "--frames", std::to_string(c.frames), resumeShow()});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        if (*c.preRoll == '\0')
            EXPECT_EQ(run.countPrefix("[EXPORT] pre-roll"), 0) << run.joined();
        else
            EXPECT_GE(run.indexOfPrefix(c.preRoll), 0) << run.joined();
        for (int k = 0; k < c.frames; ++k) {
            SCOPED_TRACE(k);
            const Picture part = readFrame(out, k);
            const Picture reference = readFrame(whole, c.firstFrame + k);
            ASSERT_EQ(part.width, 64);
            ASSERT_EQ(part.height, 48);
            ASSERT_TRUE(part.rgba == reference.rgba) << "frame " << k << " of --start " << c.start;
        }
        char past[32];
        std::snprintf(past, sizeof past, "/frame_%06d.png", c.frames);
        EXPECT_FALSE(fileExistsForTest(out + past));
    }
}

TEST(RenderParts, APreRollTooLongToStepThroughIsLeftOut) {
    // A feedback loop of a million seconds, started 900,000 s in at 1000 fps: 9e8 frames.
    const std::string dir = makeTempDir("endless");
    std::filesystem::copy(fixture("resume-feedback"), dir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir + "/config.json", std::ios::binary | std::ios::trunc)
        << "{ \"schemaVersion\": \"native-runtime/v1\",\n"
           "  \"globals\": { \"width\": 64, \"height\": 48, \"loop\": false },\n"
           "  \"entries\": [ { \"id\": \"smear\", \"type\": \"smear\", \"start\": 0,"
           " \"duration\": 1000000 } ] }\n";
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--fps", "1000", "--start", "900000", "--frames",
                               "2", dir + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[WARN] --start 900000.000s is 900000000 frames into the show, more "
                            "than a pre-roll steps through; feedback effects begin from empty "
                            "buffers"))
        << run.joined();
    EXPECT_EQ(run.countPrefix("[EXPORT] pre-roll"), 0) << run.joined();
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000001.png"));
}

// A lossless video of the show from `start` for `frames` frames (0: to the end).
std::string renderVideo(const std::string& dir, const std::string& name, const char* start,
                        int frames, const char* size = "64x48") {
    const std::string path = dir + "/" + name;
    std::vector<std::string> args = {
        "--video", path, "--crf",   "0",  "--fps", std::to_string(kFps),
        "--size",  size, "--start", start};
    if (frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(frames));
    }
    args.push_back(resumeShow());
    PlayerRun run = runPlayer(args);
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    return path;
}

TEST(RenderParts, JoinedPartsDecodeToTheWholeVideo) {
    const std::string dir = makeTempDir("join");
    const std::string whole = renderVideo(dir, "whole.mp4", "0", 0);
    const std::string a = renderVideo(dir, "a.mp4", "0", 30);
    const std::string b = renderVideo(dir, "b.mp4", "3", 45);
    const std::string c = renderVideo(dir, "c.mp4", "7.5", 25);
    const std::string joined = dir + "/joined.mp4";
    // In any order; the show is the one the parts record.
    PlayerRun run = runPlayer({"--join", joined, c, a, b});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_GE(run.indexOfPrefix("[JOIN] 3 part(s): frames 0-99 of "), 0) << run.joined();
    EXPECT_GE(run.indexOfPrefix("[JOIN] 100 frames written to " + joined), 0) << run.joined();

    const VideoProbe single = probeVideo(whole);
    const VideoProbe together = probeVideo(joined);
    ASSERT_EQ(single.error, "");
    ASSERT_EQ(together.error, "");
    EXPECT_EQ(together.videoCodec, single.videoCodec);
    EXPECT_EQ(together.audioCodec, "aac");
    ASSERT_EQ(single.frames.size(), 100u);
    ASSERT_EQ(together.frames.size(), single.frames.size());
    for (size_t i = 0; i < single.frames.size(); ++i)
        ASSERT_TRUE(together.frames[i] == single.frames[i]) << "frame " << i;
    EXPECT_NEAR(together.duration, single.duration, 0.5 / kFps);
    EXPECT_NEAR(together.audioDuration, single.audioDuration, 0.001);
    ASSERT_EQ(together.audio.size(), single.audio.size());
    double worst = 0.0;
    for (size_t i = 0; i < single.audio.size(); ++i)
        worst =
            std::max(worst, static_cast<double>(std::fabs(together.audio[i] - single.audio[i])));
    EXPECT_LT(worst, 1e-4);
}

TEST(RenderParts, JoinRefusesPartsThatAreNotOneRangeAndWritesNothing) {
    const std::string dir = makeTempDir("refuse");
    const std::string a = renderVideo(dir, "a.mp4", "0", 20);
    const std::string b = renderVideo(dir, "b.mp4", "2", 10);
    const std::string late = renderVideo(dir, "late.mp4", "4", 10);
    const std::string early = renderVideo(dir, "early.mp4", "1.5", 10);
    const std::string small = renderVideo(dir, "small.mp4", "3", 10, "32x24");
    const std::string offGrid = renderVideo(dir, "offgrid.mp4", "3.05", 5);
    const std::string text = dir + "/notes.mp4";
    {
        std::FILE* file = std::fopen(text.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a video", file);
        std::fclose(file);
    }
    const struct {
        std::vector<std::string> parts;
        std::string error;
    } cases[] = {
        {{a, late},
         "frames 20-39 are missing between " + a + " (frames 0-19) and " + late +
             " (frames 40-49); nothing written"},
        {{a, early}, early + " (frames 15-24) overlaps " + a + " (frames 0-19); nothing written"},
        {{a, b, small}, small + " is 32x24, not 64x48; nothing written"},
        {{a, offGrid}, offGrid + " does not begin on the frame grid"},
        {{text, a}, text + ": cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string out = dir + "/joined.mp4";
        std::vector<std::string> args = {"--join", out};
        args.insert(args.end(), c.parts.begin(), c.parts.end());
        PlayerRun run = runPlayer(args);
        EXPECT_EQ(run.exitCode, 1) << run.joined();
        const int at = run.indexOfPrefix("[ERROR] --join: ");
        ASSERT_GE(at, 0) << run.joined();
        EXPECT_NE(run.lines[static_cast<size_t>(at)].find(c.error), std::string::npos)
            << run.joined();
        EXPECT_FALSE(fileExistsForTest(out));
    }
}

} // namespace
} // namespace velmora::test
