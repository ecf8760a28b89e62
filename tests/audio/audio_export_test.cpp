// The show's music end to end: the player exports a generated show whose music goes to SDL's
// disk audio driver, and the samples it wrote are read back.
//
// The test track holds a constant level per second (second k: left (k + 1) * 1000, right the
// negative), so a run of equal samples tells which second of the track was playing, and its
// length where inside that second the music was positioned. Export mode steps frames as fast as
// it can while the audio device mixes on its own thread, so how much of each stretch of music
// gets written before the next re-position (or the close) depends on the scheduler. The checks
// rely only on what does not: the first samples after a re-position come from exactly the new
// position, and an uninterrupted stretch runs on through the track in order. The driver is
// paced at 1 ms per 1024-sample buffer (about 23 times real time): fast enough that every
// stretch gets written, slow enough to keep the file small and leave the CPU to the export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/player_process.h"
#include "test_track.h"

namespace velmora::test {
namespace {

constexpr int kRate = kTrackRate;
constexpr int kTrackSeconds = 14;

// A show of one solid effect from `start` for `duration` seconds, with this "audio" object.
std::string writeShow(const std::string& dir, const std::string& audio, float start, float duration,
                      bool loop) {
    const std::string shaders = dir + "/assets/shaders";
    for (const std::string& folder :
         {dir + "/assets", shaders, shaders + "/solid", shaders + "/common"})
        makeDirectory(folder);
    writeFile(shaders + "/common/Fullscreen.vert",
              "#version 330 core\nlayout(location=0) in vec2 aPos;\n"
              "layout(location=1) in vec2 aUV;\nout vec2 vUV;\n"
              "void main() { vUV = aUV; gl_Position = vec4(aPos, 0.0, 1.0); }\n");
    writeFile(shaders + "/solid/Solid.frag",
              "#version 330 core\nin vec2 vUV;\nout vec4 FragColor;\n"
              "void main() { FragColor = vec4(0.1, 0.6, 0.3, 1.0); }\n");
    std::ostringstream json;
    json << "{ \"schemaVersion\": \"native-runtime/v1\",\n"
         << "  \"globals\": { \"width\": 32, \"height\": 16, \"loop\": "
         << (loop ? "true" : "false") << " },\n"
         << "  \"audio\": " << audio << ",\n"
         << "  \"entries\": [ { \"id\": \"ground\", \"type\": \"solid\", \"start\": " << start
         << ", \"duration\": " << duration << " } ] }\n";
    const std::string config = dir + "/config.json";
    writeFile(config, json.str());
    return config;
}

// A run of equal stereo frames in the written output.
struct LevelRun {
    int16_t left = 0;
    int16_t right = 0;
    int64_t frames = 0;
};

std::vector<LevelRun> writtenRuns(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<LevelRun> runs;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        auto sample = [&](size_t at) {
            return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                        (static_cast<uint8_t>(bytes[at + 1]) << 8));
        };
        const int16_t left = sample(i), right = sample(i + 2);
        if (runs.empty() || runs.back().left != left || runs.back().right != right)
            runs.push_back({left, right, 0});
        ++runs.back().frames;
    }
    return runs;
}

bool isSecond(const LevelRun& run, int second) {
    return run.left == trackLevel(second) && run.right == -trackLevel(second);
}

bool isSilent(const LevelRun& run) {
    return run.left == 0 && run.right == 0;
}

std::string describe(const std::vector<LevelRun>& runs) {
    std::string text;
    for (const LevelRun& r : runs)
        text += "(" + std::to_string(r.left) + " x" + std::to_string(r.frames) + ") ";
    return text;
}

// The music positioned `into` frames before the end of `second`: the first run of that second
// holds those frames, all of them when the music went on to the next second before it stopped.
void expectPositioned(const std::vector<LevelRun>& runs, int second, int64_t into) {
    size_t i = 0;
    while (i < runs.size() && !isSecond(runs[i], second)) ++i;
    ASSERT_LT(i, runs.size()) << "second " << second << " never played: " << describe(runs);
    if (i + 1 < runs.size() && !isSilent(runs[i + 1])) {
        EXPECT_EQ(runs[i].frames, into) << describe(runs);
        EXPECT_TRUE(isSecond(runs[i + 1], second + 1)) << describe(runs);
    } else {
        EXPECT_LE(runs[i].frames, into) << describe(runs);
    }
}

// A temporary show folder with the test track; the sound files go when the test is done.
struct AudioShow {
    std::string dir;
    std::string track;
    std::string output;
    std::vector<std::string> environment;

    // The player runs in the show's folder and writes its sound to "1.raw" there, with a pause of
    // 1 ms between buffers. SDL for Windows returns every variable in one shared buffer, so the
    // delay, read after the file name, overwrites it there: the same text for both, which reads
    // as a delay of 1, keeps both right.
    explicit AudioShow(const std::string& name)
        : dir(makeTempDir(name)), track(dir + "/track.wav"), output(dir + "/1.raw") {
        writeFile(track, testTrackWav(kTrackSeconds));
        environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=1.raw",
                       "SDL_DISKAUDIODELAY=1.raw"};
    }
    PlayerRun play(const std::vector<std::string>& args) const {
        return runPlayer(args, environment, dir);
    }
    ~AudioShow() {
        std::remove(track.c_str());
        std::remove(output.c_str());
    }
    AudioShow(const AudioShow&) = delete;
    AudioShow& operator=(const AudioShow&) = delete;
};

std::string audioObject(const std::string& path, const char* volume, const char* startOffset) {
    return std::string("{ \"path\": \"") + path + "\", \"volume\": " + volume +
           ", \"startOffset\": " + startOffset + " }";
}

// The music starts at visual start + start offset; a negative offset counts as 0.
TEST(AudioExport, MusicStartsAtTheVisualStartPlusTheOffset) {
    struct Case {
        const char* startOffset;
        float visualStart;
        const char* readyTail;
        const char* durationLine;
        int second;
        int64_t framesLeftInSecond;
    } cases[] = {
        {"1.5", 2.0f, "(vol=100%, startOffset=1.500s, duration=14.000s)",
         "[TIMELINE] BASS audio duration=14.000s; visual/audio delta=-8.000s", 3, kRate / 2},
        {"-3", 1.0f, "(vol=100%, startOffset=0.000s, duration=14.000s)",
         "[TIMELINE] BASS audio duration=14.000s; visual/audio delta=-9.000s", 1, kRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startOffset);
        AudioShow show("start");
        const std::string config = writeShow(
            show.dir, audioObject("track.wav", "1.0", c.startOffset), c.visualStart, 4.0f, false);
        PlayerRun run = show.play({"--export", show.dir + "/frames", "--fps", "25", config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.errorOutput, "");
        EXPECT_TRUE(run.hasLine("[AUDIO] BASS ready: " + show.track + " " + c.readyTail))
            << run.joined();
        EXPECT_TRUE(run.hasLine(c.durationLine)) << run.joined();
        EXPECT_TRUE(run.hasLine("[AUDIO] Playback sync enabled (duration=14.000s, visual "
                                "clock=delta time)"))
            << run.joined();

        const std::vector<LevelRun> runs = writtenRuns(show.output);
        size_t first = 0;
        while (first < runs.size() && isSilent(runs[first])) ++first;
        ASSERT_LT(first, runs.size()) << "nothing played";
        EXPECT_TRUE(isSecond(runs[first], c.second)) << describe(runs);
        expectPositioned(runs, c.second, c.framesLeftInSecond);
    }
}

// Up at 0.5 s: the seek from 0.75 s to 10.75 s moves the music to 10.75 s of the track.
TEST(AudioExport, SeekRepositionsTheMusic) {
    AudioShow show("seek");
    const std::string config =
        writeShow(show.dir, audioObject("track.wav", "1.0", "0"), 0.0f, 30.0f, false);
    PlayerRun run = show.play({"--export", show.dir + "/frames", "--fps", "4", "--key", "0.5:up",
                               "--frames", "80", config});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[SEEK] t=10.750s scene=(none)")) << run.joined();
    EXPECT_EQ(run.countPrefix("[SEEK] Audio seek failed"), 0) << run.joined();
    expectPositioned(writtenRuns(show.output), 10, kRate / 4);
}

// A 2 s show looping at 32 frames per second wraps on frames 63, 127 and 191; each wrap puts the
// music back to 0.75 s. The track holds 0.25 s of its first level from there, so more of it in
// the output means the music went back.
TEST(AudioExport, LoopWrapRepositionsTheMusic) {
    AudioShow show("loop");
    const std::string config =
        writeShow(show.dir, audioObject("track.wav", "1.0", "0.75"), 0.0f, 2.0f, true);
    PlayerRun run =
        show.play({"--export", show.dir + "/frames", "--fps", "32", "--frames", "200", config});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[AUDIO] Loop seek to "), 3) << run.joined();
    EXPECT_TRUE(run.hasLine("[AUDIO] Loop seek to 0.000s"));

    const std::vector<LevelRun> runs = writtenRuns(show.output);
    int64_t firstSecondFrames = 0;
    for (const LevelRun& r : runs)
        if (isSecond(r, 0)) firstSecondFrames += r.frames;
    EXPECT_GT(firstSecondFrames, kRate / 4) << describe(runs);
}

// The volume is clamped to 0..1: 1.7 plays the track's samples unchanged, -0.5 plays silence.
TEST(AudioExport, VolumeIsClampedToTheFullRange) {
    struct Case {
        const char* volume;
        const char* readyTail;
        bool audible;
    } cases[] = {
        {"1.7", "(vol=100%, startOffset=0.000s, duration=14.000s)", true},
        {"-0.5", "(vol=0%, startOffset=0.000s, duration=14.000s)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        AudioShow show("volume");
        const std::string config =
            writeShow(show.dir, audioObject("track.wav", c.volume, "0"), 0.0f, 4.0f, false);
        PlayerRun run = show.play({"--export", show.dir + "/frames", "--fps", "25", config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_TRUE(run.hasLine("[AUDIO] BASS ready: " + show.track + " " + c.readyTail))
            << run.joined();
        EXPECT_GE(run.indexOfPrefix("[AUDIO] Playback sync enabled"), 0) << run.joined();

        const std::vector<LevelRun> runs = writtenRuns(show.output);
        ASSERT_FALSE(runs.empty()) << "the device wrote nothing";
        bool anySound = false;
        for (const LevelRun& r : runs) {
            if (isSilent(r)) continue;
            anySound = true;
            // Full volume leaves every sample as the track has it.
            EXPECT_TRUE(r.left % 1000 == 0 && r.right == -r.left) << describe(runs);
        }
        EXPECT_EQ(anySound, c.audible) << describe(runs);
        if (c.audible) expectPositioned(runs, 0, kRate);
    }
}

// A configured file that is missing, and one no decoder accepts: the line, then a silent show.
TEST(AudioExport, MissingOrCorruptMusicLeavesTheShowSilent) {
    struct Case {
        const char* file;
        const char* contents; // null: the file is not created
        std::vector<std::string> lines;
    } cases[] = {
        {"missing.ogg", nullptr, {"[AUDIO] File not found: DIR/missing.ogg"}},
        {"corrupt.ogg",
         "OggS this is no music at all",
         {"[AUDIO] BASS_StreamCreateFile failed: DIR/corrupt.ogg (err=4)", "[AUDIO] "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string dir = makeTempDir("nomusic");
        if (c.contents) writeFile(dir + "/" + c.file, c.contents);
        const std::string config =
            writeShow(dir, audioObject(c.file, "1.0", "0"), 0.0f, 1.0f, false);
        PlayerRun run = runPlayer({"--export", dir + "/frames", "--fps", "4", config});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.errorOutput, "");
        int at = 0;
        for (std::string line : c.lines) {
            const size_t mark = line.find("DIR");
            if (mark != std::string::npos) line.replace(mark, 3, dir);
            at = run.indexOfPrefix(line, at);
            EXPECT_GE(at, 0) << line << "\n" << run.joined();
            ++at;
        }
        EXPECT_EQ(run.countPrefix("[AUDIO] BASS ready"), 0);
        EXPECT_EQ(run.countPrefix("[TIMELINE] BASS audio duration"), 0);
        EXPECT_EQ(run.countPrefix("[AUDIO] Playback sync enabled"), 0);
        EXPECT_TRUE(run.hasLine("[EXIT] native timeline end")) << run.joined();
        EXPECT_TRUE(fileExistsForTest(dir + "/frames/frame_000002.png"));
    }
}

} // namespace
} // namespace velmora::test
