// Video export end to end: the player writes a video of a generated show and the file is read
// back with FFmpeg's libraries. Checked: each container's codecs, frame count and length; the
// pictures against the PNG export of the same frames; the music where the player would play
// it (start, --start, start offset and volume, a scripted seek, a loop wrap, the end of the
// track); and the refusals that leave nothing behind.
//
// The music is the stepped track of the audio tests (second k holds a constant level
// (k + 1) * 1000 on the left, its negative on the right), so the soundtrack's level in a stretch
// tells which second of the track plays there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/test_track.h"
#include "platform/fs.h"
#include "support/player_process.h"
#include "support/system.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

constexpr int kFps = 20;

// A show of one full-screen effect from 0 for `duration` seconds: a gradient across the frame
// whose blue follows the clock, so every frame differs and colours vary within each frame.
std::string writeShow(const std::string& dir, const std::string& audio, float duration, bool loop,
                      int width = 64, int height = 48) {
    const std::string shaders = dir + "/assets/shaders";
    for (const std::string& folder :
         {dir + "/assets", shaders, shaders + "/ramp", shaders + "/common"})
        makeDirectory(folder);
    writeFile(shaders + "/common/Fullscreen.vert",
              "#version 330 core\nlayout(location=0) in vec2 aPos;\n"
              "layout(location=1) in vec2 aUV;\nout vec2 vUV;\n"
              "void main() { vUV = aUV; gl_Position = vec4(aPos, 0.0, 1.0); }\n");
    writeFile(shaders + "/ramp/Ramp.frag",
              "#version 330 core\nin vec2 vUV;\nout vec4 FragColor;\nuniform float iTime;\n"
              "void main() { FragColor = vec4(0.15 + 0.7 * vUV.x, 0.2 + 0.6 * vUV.y,\n"
              "                               0.5 + 0.4 * sin(iTime * 3.0), 1.0); }\n");
    std::ostringstream json;
    json << "{ \"schemaVersion\": \"native-runtime/v1\",\n"
         << "  \"globals\": { \"width\": " << width << ", \"height\": " << height
         << ", \"loop\": " << (loop ? "true" : "false") << " },\n";
    if (!audio.empty()) json << "  \"audio\": " << audio << ",\n";
    json << "  \"entries\": [ { \"id\": \"ground\", \"type\": \"ramp\", \"start\": 0"
         << ", \"duration\": " << duration << " } ] }\n";
    const std::string config = dir + "/config.json";
    writeFile(config, json.str());
    return config;
}

std::string music(const char* volume, const char* startOffset) {
    return std::string("{ \"path\": \"track.wav\", \"volume\": ") + volume +
           ", \"startOffset\": " + startOffset + " }";
}

std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    for (const DirEntry& e : listDirectory(dir)) names.push_back(e.name);
    return names;
}

// The mean left level of the soundtrack over 0.1 s around `at` seconds, in track steps
// (1.0 = the level of the track's first second).
double levelAt(const VideoProbe& probe, double at) {
    const size_t from = static_cast<size_t>((at - 0.05) * probe.audioRate);
    const size_t to = static_cast<size_t>((at + 0.05) * probe.audioRate);
    double sum = 0.0;
    for (size_t i = from; i < to && 2 * i < probe.audio.size(); ++i) sum += probe.audio[2 * i];
    return sum / double(to - from) * 32768.0 / 1000.0;
}

TEST(VideoExport, EachContainerHoldsTheFramesAndTheMusic) {
    struct Case {
        const char* file;
        const char* videoCodec;
        const char* audioCodec;
        double audioSlack; // seconds the soundtrack may run past the last frame
    } cases[] = {
        {"clip.mp4", "h264", "aac", 0.025},
        {"clip.mov", "h264", "aac", 0.025},
        // Matroska has no field for AAC's 1024 samples of encoder delay, so decoders play them.
        {"clip.mkv", "h264", "aac", 0.025 + 1024.0 / 48000},
        {"clip.webm", "vp9", "opus", 0.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dir = makeTempDir("containers");
        const std::string config = writeShow(dir, music("1.0", "0"), 4.0f, false);
        writeFile(dir + "/track.wav", testTrackWav(4));
        const std::string out = makeTempDir("video") + "/" + c.file;
        PlayerRun run =
            runPlayer({"--video", out, "--fps", std::to_string(kFps), "--frames", "30", config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("[EXPORT] 30 frames written to " + out + " in "), 1)
            << run.joined();
        // Renamed into place: the temporary file is gone.
        EXPECT_EQ(entriesOf(out.substr(0, out.rfind('/'))), std::vector<std::string>{c.file});

        const VideoProbe probe = probeVideo(out);
        ASSERT_EQ(probe.error, "");
        EXPECT_EQ(probe.videoCodec, c.videoCodec);
        EXPECT_EQ(probe.audioCodec, c.audioCodec);
        EXPECT_EQ(probe.width, 64);
        EXPECT_EQ(probe.height, 48);
        EXPECT_DOUBLE_EQ(probe.frameRate, kFps);
        EXPECT_EQ(probe.frames.size(), 30u);
        EXPECT_NEAR(probe.duration, 1.5, 0.5 / kFps);
        // The soundtrack ends with the last frame, to within one encoder frame.
        EXPECT_NEAR(probe.audioDuration, 1.5, c.audioSlack);
        std::remove(out.c_str());
    }
}

// What yuv420p allows: colours go through BT.709 limited range (about 0.9 steps of RGB per step
// of Y) and the colour planes keep one sample per 2x2 pixels, so a smooth picture comes back
// within a few steps per channel, on top of what the encoder's quality setting loses.
TEST(VideoExport, PicturesMatchThePngExportWithinTheYuv420Error) {
    struct Case {
        const char* file;
        const char* crf;
        double meanError; // mean absolute difference per channel, 0..255
        int maxError;     // largest difference of any channel of any pixel
    } cases[] = {
        {"lossless.mp4", "0", 1.2, 8},
        {"default.mp4", nullptr, 1.5, 16},
        {"default.webm", nullptr, 1.5, 16},
    };
    const std::string dir = makeTempDir("pictures");
    const std::string config = writeShow(dir, "", 2.0f, false);
    const std::string frames = makeTempDir("frames");
    PlayerRun png = runPlayer({"--export", frames, "--fps", std::to_string(kFps), config});
    ASSERT_EQ(png.exitCode, 0) << png.joined();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string out = makeTempDir("video") + "/" + c.file;
        std::vector<std::string> args = {"--video", out, "--fps", std::to_string(kFps)};
        if (c.crf) args.insert(args.end(), {"--crf", c.crf});
        args.push_back(config);
        PlayerRun run = runPlayer(args);
        ASSERT_EQ(run.exitCode, 0) << run.joined();

        // The same run apart from where the frames went.
        auto withoutExport = [](const PlayerRun& r) {
            std::vector<std::string> kept;
            for (const std::string& line : r.lines)
                if (line.rfind("[EXPORT] ", 0) != 0) kept.push_back(line);
            return kept;
        };
        EXPECT_EQ(withoutExport(run), withoutExport(png));

        const VideoProbe probe = probeVideo(out);
        ASSERT_EQ(probe.error, "");
        EXPECT_EQ(probe.audioCodec, "");
        ASSERT_EQ(probe.frames.size(), entriesOf(frames).size());
        double sum = 0.0;
        int worst = 0;
        size_t count = 0;
        for (size_t i = 0; i < probe.frames.size(); ++i) {
            const Picture expected = readFrame(frames, static_cast<int>(i));
            ASSERT_EQ(expected.width, probe.width);
            for (int y = 0; y < expected.height; ++y) {
                for (int x = 0; x < expected.width; ++x) {
                    const Rgb want = expected.at(x, y);
                    const uint8_t* got = &probe.frames[i][(size_t(y) * probe.width + x) * 3];
                    for (int d : {want.r - got[0], want.g - got[1], want.b - got[2]}) {
                        sum += std::abs(d);
                        worst = std::max(worst, std::abs(d));
                        ++count;
                    }
                }
            }
        }
        EXPECT_LE(sum / double(count), c.meanError);
        EXPECT_LE(worst, c.maxError);
    }
}

TEST(VideoExport, MusicPlaysWhereThePlayerPutsIt) {
    struct Moment {
        double at;    // seconds into the video
        double level; // expected level in track steps; 0: silence
    };
    struct Case {
        const char* name;
        const char* volume;
        const char* startOffset;
        float showSeconds;
        bool loop;
        int trackSeconds;
        std::vector<std::string> args;
        std::vector<Moment> moments;
    } cases[] = {
        {"from the start", "1.0", "0", 4.0f, false, 8, {}, {{0.5, 1}, {1.5, 2}, {3.5, 4}}},
        {"--start",
         "1.0",
         "0",
         8.0f,
         false,
         8,
         {"--start", "3", "--frames", "40"},
         {{0.5, 4}, {1.5, 5}}},
        // Offset 2.5 s: the video's first half second is the track's 2.5 .. 3 s.
        {"offset and volume", "0.5", "2.5", 4.0f, false, 8, {}, {{0.25, 1.5}, {1.25, 2.0}}},
        // Up in frame 20 (1 s): the clock goes from 1.05 to 11.05 s, and the music with it.
        {"scripted seek",
         "1.0",
         "0",
         14.0f,
         false,
         14,
         {"--key", "1:up", "--frames", "60"},
         {{0.5, 1}, {1.5, 12}, {2.5, 13}}},
        // A 2 s show wrapping at frames 39 and 79 (1.95 and 3.95 s into the video).
        {"loop wrap",
         "1.0",
         "0",
         2.0f,
         true,
         8,
         {"--duration", "5"},
         {{0.5, 1}, {1.5, 2}, {2.5, 1}, {3.5, 2}, {4.5, 1}}},
        // A track shorter than the show: silence after its end.
        {"track ends", "1.0", "0", 4.0f, false, 2, {}, {{1.5, 2}, {2.5, 0}, {3.5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir("music");
        const std::string config =
            writeShow(dir, music(c.volume, c.startOffset), c.showSeconds, c.loop);
        writeFile(dir + "/track.wav", testTrackWav(c.trackSeconds));
        const std::string out = dir + "/music.mp4";
        std::vector<std::string> args = {"--video", out, "--fps", std::to_string(kFps)};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(config);
        PlayerRun run = runPlayer(args);
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        const VideoProbe probe = probeVideo(out);
        ASSERT_EQ(probe.error, "");
        ASSERT_EQ(probe.audioCodec, "aac");
        EXPECT_NEAR(probe.audioDuration, probe.frames.size() / double(kFps), 0.025);
        for (const Moment& m : c.moments) {
            // The right and left levels are mirrored; the tolerance is far below one step.
            EXPECT_NEAR(levelAt(probe, m.at), m.level, 0.1) << "at " << m.at << " s";
        }
        std::remove(out.c_str());
        std::remove((dir + "/track.wav").c_str());
    }
}

TEST(VideoExport, ShowsWithoutPlayableMusicGiveASilentVideo) {
    const char* audios[] = {"", "{ \"path\": \"missing.ogg\" }"};
    for (const char* audio : audios) {
        SCOPED_TRACE(audio);
        const std::string dir = makeTempDir("silent");
        const std::string config = writeShow(dir, audio, 1.0f, false);
        const std::string out = dir + "/silent.mp4";
        PlayerRun run = runPlayer({"--video", out, "--fps", "10", config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("[AUDIO] File not found: "), *audio ? 1 : 0) << run.joined();
        const VideoProbe probe = probeVideo(out);
        ASSERT_EQ(probe.error, "");
        EXPECT_EQ(probe.audioCodec, "");
        EXPECT_EQ(probe.frames.size(), 10u);
    }
}

// An export without a bound has the show's length times the rate in frames, whatever the rate:
// once a 3 s show at 1 fps gave a video of 2 s. Frame N shows the show at (N + 1) / fps, to the
// last bit of the clock however long the show.
TEST(VideoExport, AVideoLastsAsLongAsItsShowAtEveryRate) {
    const std::string dir = makeTempDir("length");
    const std::string config = writeShow(dir, "", 3.0f, false, 16, 16);
    for (int fps : {1, 2, 4, 5, 8, 16, 25, 30, 60, 64, 120}) {
        SCOPED_TRACE(fps);
        const std::string out = dir + "/length.mkv";
        PlayerRun run = runPlayer({"--video", out, "--fps", std::to_string(fps), config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("[EXPORT] " + std::to_string(3 * fps) + " frames written to "), 1)
            << run.joined();
        const VideoProbe probe = probeVideo(out);
        ASSERT_EQ(probe.error, "");
        EXPECT_EQ(probe.frames.size(), size_t(3 * fps));
        EXPECT_NEAR(probe.duration, 3.0, 0.5 / fps);
        std::remove(out.c_str());
    }
}

// A colon in a folder's name is a folder, not one of FFmpeg's protocols ("c4:" once failed).
TEST(VideoExport, AFolderWithAColonIsAFolder) {
    if (kWindows) GTEST_SKIP() << "a Windows file name has no colon";
    const std::string dir = makeTempDir("colon");
    const std::string config = writeShow(dir, "", 1.0f, false);
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/c4:"));
    PlayerRun run = runPlayer({"--video", "c4:/clip.mp4", "--fps", "10", config}, {}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(entriesOf(dir + "/c4:"), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(probeVideo(dir + "/c4:/clip.mp4").frames.size(), 10u);
}

// Every refusal exits 1 and leaves the folder as it was.
TEST(VideoExport, RefusalsWriteNothing) {
    const std::string dir = makeTempDir("refuse");
    const std::string config = writeShow(dir, "", 1.0f, false);
    const std::string out = makeTempDir("out");
    writeFile(out + "/taken.mp4", "an earlier video");
    const std::string folder = makeTempDir("folder") + "/folder.mkv";
    makeDirectory(folder);
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--video", out + "/clip.avi"},
         "[ERROR] Unsupported video file: " + out + "/clip.avi (use .mp4, .mov, .mkv or .webm)"},
        {{"--video", out + "/taken.mp4"}, "[ERROR] " + out + "/taken.mp4 exists; use --overwrite"},
        {{"--video", out + "/odd.mp4", "--size", "33x20"},
         "[ERROR] Cannot encode video: size 33x20 is not even in both directions, as yuv420p "
         "needs"},
        {{"--video", out + "/none/clip.mp4"},
         "[ERROR] Cannot encode video: no folder " + out + "/none"},
        {{"--video", folder}, "[ERROR] Cannot encode video: " + folder + " is not a regular file"},
        {{"--video", out + "/clip.mp4", "--crf", "52"},
         "[ERROR] Invalid --crf: 52 (H.264 takes 0 to 51)"},
        {{"--export", out, "--crf", "20"}, "[ERROR] --crf and --overwrite apply to --video only"},
        {{"--video", out + "/clip.mp4", "--export", out},
         "[ERROR] --export and --video exclude each other"},
        // Nothing to draw: once an empty file with no stream, and exit code 0.
        {{"--video", out + "/clip.mp4", "--start", "1"},
         "[ERROR] --start 1.000s is at or past the end of the show (1.000s); nothing exported"},
        {{"--video", out + "/taken.mp4", "--overwrite", "--start", "7.5"},
         "[ERROR] --start 7.500s is at or past the end of the show (1.000s); nothing exported"},
        {{"--video", out + "/taken.mp4", "--overwrite", "--key", "0:space"},
         "[ERROR] No frame to write; " + out + "/taken.mp4 left as it was"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.args.push_back(config);
        PlayerRun run = runPlayer(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.joined();
        EXPECT_TRUE(run.hasLine(c.line)) << run.joined();
        EXPECT_EQ(entriesOf(out), std::vector<std::string>{"taken.mp4"});
    }
    {
        // Closed before the next run: Windows replaces no file that is open.
        std::ifstream kept(out + "/taken.mp4");
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "an earlier video");
    }

    PlayerRun replaced =
        runPlayer({"--video", out + "/taken.mp4", "--overwrite", "--fps", "10", config});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.joined();
    EXPECT_EQ(probeVideo(out + "/taken.mp4").frames.size(), 10u);
    EXPECT_EQ(entriesOf(out), std::vector<std::string>{"taken.mp4"});
}

} // namespace
} // namespace velmora::test
