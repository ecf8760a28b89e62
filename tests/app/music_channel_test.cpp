// The "#music" channel end to end: a generated show whose shader paints the channel's two rows
// (spectrum in red, waveform in green, one pixel per texel) is exported and read back.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/test_track.h"
#include "platform/fs.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 512;
constexpr int kHeight = 2;
// Frequencies on the centres of bins 46 (the first ten seconds) and 100 (after).
constexpr double kEarlyHz = 46.0 * kTrackRate / 2048.0;
constexpr double kLateHz = 100.0 * kTrackRate / 2048.0;

// Builds a stereo 16-bit WAV from a sine of amplitude 3000: kEarlyHz for the first ten seconds of
// samples, then kLateHz. With seconds = 14 the last four seconds carry the late tone, and the
// music ends six seconds before the 20-second show does.
std::string toneWav(int seconds) {
    std::string pcm;
    for (int i = 0; i < kTrackRate * seconds; ++i) {
        const double hz = i < kTrackRate * 10 ? kEarlyHz : kLateHz;
        const auto v =
            static_cast<int16_t>(std::lround(3000.0 * std::sin(2.0 * kPi * hz * i / kTrackRate)));
        // The same sample goes out twice, as left and then right, so both channels hold an
        // identical tone.
        putLe16(pcm, static_cast<uint16_t>(v));
        putLe16(pcm, static_cast<uint16_t>(v));
    }
    return pcmWav(pcm);
}

// A 20-second show of one shader-toy effect reading "#music" on channel 0.
std::string writeShow(const std::string& dir, bool withMusic) {
    const std::string shaders = dir + "/assets/shaders";
    for (const std::string& folder : {dir + "/assets", shaders, shaders + "/scope"})
        makeDirectory(folder);
    // Each output pixel samples the channel at its own x, taking y 0.25 (the spectrum row) into
    // red and y 0.75 (the waveform row) into green. Every output row therefore holds the same
    // values.
    writeFile(shaders + "/scope/Scope.frag",
              "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
              "    float x = fragCoord.x / iResolution.x;\n"
              "    fragColor = vec4(texture(iChannel0, vec2(x, 0.25)).r,\n"
              "                     texture(iChannel0, vec2(x, 0.75)).r, 0.0, 1.0);\n"
              "}\n");
    // Without this file and the "audio" key below, the show has no music, which is the case the
    // silence test checks.
    if (withMusic) writeFile(dir + "/tone.wav", toneWav(14));
    std::ostringstream json;
    json << "{ \"schemaVersion\": \"native-runtime/v1\",\n"
         << "  \"globals\": { \"width\": " << kWidth << ", \"height\": " << kHeight
         << ", \"loop\": false },\n"
         << (withMusic ? "  \"audio\": { \"path\": \"tone.wav\" },\n" : "")
         << "  \"entries\": [ { \"id\": \"scope\", \"type\": \"scope\", \"start\": 0,"
         << " \"duration\": 20, \"params\": { \"channel0\": \"#music\" } } ] }\n";
    writeFile(dir + "/config.json", json.str());
    return dir + "/config.json";
}

// One exported frame as plain numbers: the red and green values across a row, compared whole with
// ==.
struct Rows {
    std::vector<int> spectrum;
    std::vector<int> waveform;
    bool operator==(const Rows& o) const {
        return spectrum == o.spectrum && waveform == o.waveform;
    }
};

// Reading row 0 is enough, because the shader writes the same column values into both output rows.
Rows rowsOf(const Picture& p) {
    Rows rows;
    for (int x = 0; x < p.width; ++x) {
        rows.spectrum.push_back(p.at(x, 0).r);
        rows.waveform.push_back(p.at(x, 0).g);
    }
    return rows;
}

// max_element returns the first maximum, so when two bins tie the lower index wins.
int peakBin(const Rows& rows) {
    return static_cast<int>(std::max_element(rows.spectrum.begin(), rows.spectrum.end()) -
                            rows.spectrum.begin());
}

class MusicChannelTest : public ::testing::Test {
  protected:
    void SetUp() override { config_ = writeShow(makeTempDir("show"), true); }

    // Exports `frames` frames at 8 fps into a fresh folder, with extra options placed before the
    // config path. It checks for exit 0 and for no "[AUDIO] #music" line, since that prefix is the
    // silence message, and then reads frames 0 to frames-1.
    std::vector<Rows> exportFrames(const std::vector<std::string>& options, int frames) {
        const std::string out = makeTempDir("frames");
        std::vector<std::string> args = {"--export", out,        "--fps",
                                         "8",        "--frames", std::to_string(frames)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(config_);
        PlayerRun run = runPlayer(args);
        EXPECT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.indexOfPrefix("[AUDIO] #music"), -1) << run.joined();
        std::vector<Rows> result;
        for (int i = 0; i < frames; ++i) result.push_back(rowsOf(readFrame(out, i)));
        return result;
    }

    std::string config_;
};

TEST_F(MusicChannelTest, ToneShowsInItsBinAndTwoExportsAgree) {
    // Two separate runs must match pixel for pixel, so the channel may depend only on show time
    // and not on how fast the run went.
    const std::vector<Rows> first = exportFrames({}, 6);
    const std::vector<Rows> second = exportFrames({}, 6);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_TRUE(first[i] == second[i]);
        // Six frames at 8 fps end at 0.75 s, well inside the early tone's ten seconds.
        EXPECT_EQ(peakBin(first[i]), 46);
        EXPECT_GT(first[i].spectrum[46], 150);
        EXPECT_EQ(first[i].spectrum[300], 0);
        // The waveform swings around the middle line (about 3000 / 32768 of full scale).
        const auto [low, high] =
            std::minmax_element(first[i].waveform.begin(), first[i].waveform.end());
        // The middle line is 128, as the silence test shows, and 3000 / 32768 of 128 is about
        // 11.7, which gives a swing from about 116 to 140.
        EXPECT_NEAR(*low, 116, 3);
        EXPECT_NEAR(*high, 139, 3);
    }
}

TEST_F(MusicChannelTest, AfterASeekTheChannelShowsTheNewPosition) {
    // Frame 0 at 2.125 s; the Up key in frame 1 seeks 10 s on, to 12.25 s.
    const std::vector<Rows> seeking = exportFrames({"--start", "2", "--key", "2.125:up"}, 2);
    // Frame 0 at 12.25 s, straight from the start.
    const std::vector<Rows> direct = exportFrames({"--start", "12.125"}, 1);
    EXPECT_EQ(peakBin(seeking[0]), 46);
    // 12.25 s is past the ten-second switch and before the tone ends at 14 s, so the late bin
    // shows.
    EXPECT_EQ(peakBin(seeking[1]), 100);
    // Frame 1 after the seek must equal a run that starts at the same time, so the analysis
    // follows the seek rather than carrying old audio.
    EXPECT_TRUE(seeking[1] == direct[0]);
}

TEST(MusicChannelSilence, WithoutMusicTheChannelIsSilentAndSaysWhy) {
    const std::string config = writeShow(makeTempDir("show"), false);
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--frames", "2", config});
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[AUDIO] #music channel silent: no music in the show"), 1)
        << run.joined();
    // In silence the spectrum reads 0 and the waveform sits on the middle line, 128.
    const Rows rows = rowsOf(readFrame(out, 1));
    EXPECT_TRUE(
        std::all_of(rows.spectrum.begin(), rows.spectrum.end(), [](int v) { return v == 0; }));
    EXPECT_TRUE(
        std::all_of(rows.waveform.begin(), rows.waveform.end(), [](int v) { return v == 128; }));
}

} // namespace
} // namespace velmora::test
