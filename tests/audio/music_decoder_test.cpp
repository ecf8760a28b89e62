// Decoding the music in full: the stepped-tone track must come out with every second at its
// level, in order and at the right length, whatever the output rate; the compressed fixtures
// decode to their length; unreadable files fail with a reason instead of yielding samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/music_decoder.h"
#include "test_track.h"

namespace velmora::test {
namespace {

std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/velmora-decoder-" +
           std::to_string(::getpid()) + "-" + name;
}

TEST(MusicDecoder, SteppedTrackKeepsEachSecondAtItsLevelAtAnyRate) {
    constexpr int kSeconds = 4;
    const std::string wav = tempPath("steps.wav");
    writeFile(wav, testTrackWav(kSeconds));
    for (int32_t rate : {44100, 48000, 22050}) {
        SCOPED_TRACE(rate);
        DecodedMusic music;
        std::string error;
        ASSERT_TRUE(decodeMusic(wav, rate, music, error)) << error;
        EXPECT_EQ(music.sampleRate, rate);
        const size_t frames = music.samples.size() / 2;
        ASSERT_EQ(music.samples.size() % 2, 0u);
        // A rate change may add or drop a few samples of filter delay, no more.
        EXPECT_NEAR(double(frames), double(rate) * kSeconds, rate == 44100 ? 0 : 64);
        for (int second = 0; second < kSeconds; ++second) {
            // The middle of each second, away from the steps the resampler smooths.
            const size_t at = static_cast<size_t>(rate) * second + rate / 2;
            const float level = trackLevel(second) / 32768.0f;
            EXPECT_NEAR(music.samples[at * 2], level, 1e-3f) << "second " << second;
            EXPECT_NEAR(music.samples[at * 2 + 1], -level, 1e-3f) << "second " << second;
        }
    }
    std::remove(wav.c_str());
}

TEST(MusicDecoder, CompressedFormatsDecodeToStereoOfTheirLength) {
    // FLAC is mono at 22.05 kHz: spread to both sides and converted.
    for (const char* file : {"tone.ogg", "tone.mp3", "tone.flac"}) {
        SCOPED_TRACE(file);
        DecodedMusic music;
        std::string error;
        const std::string path = std::string(VELMORA_FIXTURES_DIR) + "/music-formats/" + file;
        ASSERT_TRUE(decodeMusic(path, 48000, music, error)) << error;
        // MP3 pads to whole frames of 1152 samples at each end.
        EXPECT_NEAR(music.samples.size() / 2 / 48000.0, 1.5, 0.06);
        float peakLeft = 0, peakRight = 0;
        for (size_t i = 0; i + 1 < music.samples.size(); i += 2) {
            peakLeft = std::max(peakLeft, std::fabs(music.samples[i]));
            peakRight = std::max(peakRight, std::fabs(music.samples[i + 1]));
        }
        // A half-scale sine (a mono source lands on both sides at the same level or, when
        // the mix keeps its power, 3 dB under it).
        EXPECT_NEAR(peakLeft, 0.5f, 0.16f);
        EXPECT_NEAR(peakRight, peakLeft, 0.01f);
    }
}

TEST(MusicDecoder, UnreadableFilesFailWithAReason) {
    const std::string text = tempPath("notes.wav");
    writeFile(text, "these are not samples");
    const std::string truncated = tempPath("cut.wav");
    writeFile(truncated, testTrackWav(1).substr(0, 40));
    struct Case {
        std::string path;
        int32_t rate;
    };
    const Case cases[] = {
        {tempPath("missing.ogg"), 44100},
        {text, 44100},
        {truncated, 44100},
        {std::string(VELMORA_FIXTURES_DIR) + "/music-formats/tone.ogg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DecodedMusic music;
        music.samples.assign(8, 1.0f);
        std::string error;
        EXPECT_FALSE(decodeMusic(c.path, c.rate, music, error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(music.samples.empty());
    }
    std::remove(text.c_str());
    std::remove(truncated.c_str());
}

int stopChecks = 0;
bool stopAfterTenPackets() {
    return ++stopChecks > 10;
}

// A stop request ends the decode between packets: nothing is kept, and the reason says so.
TEST(MusicDecoder, AStopRequestEndsTheDecodeBetweenPackets) {
    const std::string wav = tempPath("long.wav");
    writeFile(wav, testTrackWav(30));
    DecodedMusic music;
    std::string error;
    stopChecks = 0;
    EXPECT_FALSE(decodeMusic(wav, 48000, music, error, stopAfterTenPackets));
    EXPECT_EQ(error, "stopped");
    EXPECT_TRUE(music.samples.empty());
    // Asked once per packet until it said stop, not once more: 30 s of WAV are far more packets.
    EXPECT_EQ(stopChecks, 11);
    std::remove(wav.c_str());
}

} // namespace
} // namespace velmora::test
