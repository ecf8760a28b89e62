// The audio player against SDL's disk audio driver: the device writes every mixed sample to a
// raw file (signed 16-bit, stereo, 44.1 kHz), so what the player positioned and at which level
// is read back exactly. The generated test track holds a constant level per second.
#include "audio/audio_player.h"
#include "support/system.h"
#include "support/temp_dir.h"
#include "test_track.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::kTrackRate;
using test::pcmWav;
using test::putLe16;
using test::testTrackWav;
using test::trackLevel;
using test::writeFile;

constexpr int kRate = kTrackRate;
constexpr int kTrackSeconds = 3;

// Second k of the test track: left (k + 1) * 1000, right the negative.
struct LevelRun {
    int16_t left = 0;
    int16_t right = 0;
    int64_t frames = 0;
    bool operator==(const LevelRun& o) const {
        return left == o.left && right == o.right && frames == o.frames;
    }
};

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.right << " x" << r.frames << "}";
}

std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

// Runs of equal stereo frames from the first non-silent frame to the last one.
std::vector<LevelRun> soundRuns(const std::vector<int16_t>& s) {
    size_t first = 0, last = s.size();
    while (first + 1 < s.size() && s[first] == 0 && s[first + 1] == 0) first += 2;
    while (last >= 2 && s[last - 2] == 0 && s[last - 1] == 0) last -= 2;
    std::vector<LevelRun> runs;
    for (size_t i = first; i + 1 < last; i += 2) {
        if (runs.empty() || runs.back().left != s[i] || runs.back().right != s[i + 1]) {
            runs.push_back({s[i], s[i + 1], 0});
        }
        ++runs.back().frames;
    }
    return runs;
}

// What the device must have written when the track plays from frame `start` to its end.
std::vector<LevelRun> trackRunsFrom(int64_t start, int scale128) {
    std::vector<LevelRun> runs;
    for (int sec = static_cast<int>(start / kRate); sec < kTrackSeconds; ++sec) {
        const int16_t level = static_cast<int16_t>(trackLevel(sec) * scale128 / 128);
        const int64_t begin = std::max<int64_t>(start, int64_t{sec} * kRate);
        runs.push_back({level, static_cast<int16_t>(-level), int64_t{sec + 1} * kRate - begin});
    }
    return runs;
}

class AudioPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::makeTempDir("audio");
        ASSERT_FALSE(dir_.empty());
        track_ = dir_ + "/track.wav";
        writeFile(track_, testTrackWav(kTrackSeconds));
        output_ = dir_ + "/out.raw";
        useDriver("disk");
    }

    void TearDown() override {
        player_.close();
        std::remove(output_.c_str());
        std::remove(track_.c_str());
        std::remove(dir_.c_str());
    }

    void useDriver(const char* driver) {
        test::setEnvironment("SDL_AUDIODRIVER", driver);
        test::setEnvironment("SDL_DISKAUDIOFILE", output_);
        // No pause between buffers: the disk device mixes as fast as it can write. SDL for
        // Windows returns every variable in one shared buffer, so the delay, read after the file
        // name, overwrites it there; the path itself reads as a delay of 0 and leaves the name.
        test::setEnvironment("SDL_DISKAUDIODELAY", output_);
    }

    // Opens with stdout captured; returns what open printed.
    std::string openCaptured(const std::string& path, float volume, float startOffset,
                             bool* opened = nullptr) {
        ::testing::internal::CaptureStdout();
        const bool ok = player_.open(path, volume, startOffset);
        if (opened) *opened = ok;
        return ::testing::internal::GetCapturedStdout();
    }

    // The music streams as music or, for WAV, plays as samples on a channel.
    static bool mixing() { return Mix_PlayingMusic() || Mix_Playing(-1); }

    static void waitForSilence() {
        for (int waited = 0; mixing() && waited < 20000; waited += 2) SDL_Delay(2);
    }

    // Waits for the music to play through (bounded, so a stuck device fails instead of
    // hanging), then closes the device and returns every sample it wrote.
    std::vector<int16_t> playToEndAndCapture() {
        waitForSilence();
        EXPECT_FALSE(mixing()) << "music still playing after 20 s";
        player_.close();
        return readSamples(output_);
    }

    std::string dir_, track_, output_;
    AudioPlayer player_;
};

TEST_F(AudioPlayerTest, OpenReportsClampedSettingsAndDuration) {
    struct Case {
        float volume, startOffset;
        const char* shown; // the settings part of the ready line
        float volumeKept, offsetKept;
    };
    const Case cases[] = {
        {1.0f, 0.0f, "vol=100%, startOffset=0.000s", 1.0f, 0.0f},
        {1.7f, 2.25f, "vol=100%, startOffset=2.250s", 1.0f, 2.25f},
        {-0.5f, -3.0f, "vol=0%, startOffset=0.000s", 0.0f, 0.0f},
        {0.5f, 12.0f, "vol=50%, startOffset=12.000s", 0.5f, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        bool opened = false;
        const std::string out = openCaptured(track_, c.volume, c.startOffset, &opened);
        ASSERT_TRUE(opened);
        EXPECT_EQ(out, "[AUDIO] BASS ready: " + track_ + " (" + c.shown + ", duration=3.000s)\n");
        EXPECT_TRUE(player_.ready);
        EXPECT_EQ(player_.state, 1);
        EXPECT_EQ(player_.volume, c.volumeKept);
        EXPECT_EQ(player_.startOffset, c.offsetKept);
        EXPECT_FLOAT_EQ(player_.duration, 3.0f);
        player_.close();
        EXPECT_FALSE(player_.ready);
        EXPECT_EQ(player_.state, 0);
        EXPECT_EQ(player_.stream, nullptr);
    }
}

TEST_F(AudioPlayerTest, PlayFromPositionsAtStartOffsetPlusTime) {
    struct Case {
        float startOffset, t;
        int64_t firstFrame;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0},      {0.0f, 2.5f, 110250},
        {1.0f, 1.5f, 110250}, // the offset adds to the timeline time
        {-3.0f, 1.0f, 44100}, // a negative offset counts as 0
        {0.0f, -1.0f, 0},     // a position before the music starts at its beginning
        {2.0f, -0.5f, 66150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "startOffset " << c.startOffset << ", t " << c.t);
        ASSERT_TRUE(player_.open(track_, 1.0f, c.startOffset));
        ASSERT_TRUE(player_.playFrom(c.t));
        EXPECT_EQ(soundRuns(playToEndAndCapture()), trackRunsFrom(c.firstFrame, 128));
    }
}

// A mono WAV file plays on both sides at its own level, as SDL's conversion plays it.
TEST_F(AudioPlayerTest, MonoWavPlaysAtItsLevelOnBothSides) {
    std::string pcm;
    for (int i = 0; i < kRate; ++i)
        putLe16(pcm, static_cast<uint16_t>(i < kRate / 2 ? 5000 : -7000));
    writeFile(track_, pcmWav(pcm, 1));
    ASSERT_TRUE(player_.open(track_, 1.0f, 0.0f));
    ASSERT_TRUE(player_.playFrom(0.0f));
    const std::vector<LevelRun> expected = {{5000, 5000, kRate / 2}, {-7000, -7000, kRate / 2}};
    EXPECT_EQ(soundRuns(playToEndAndCapture()), expected);
}

TEST_F(AudioPlayerTest, PlayFromAfterTheEndPlaysAgainFromThePosition) {
    ASSERT_TRUE(player_.open(track_, 1.0f, 0.0f));
    ASSERT_TRUE(player_.playFrom(0.0f));
    waitForSilence();
    // As at a loop wrap: the music has ended and is brought back from second 1.
    ASSERT_TRUE(player_.playFrom(1.0f));
    const std::vector<LevelRun> runs = soundRuns(playToEndAndCapture());
    const std::vector<LevelRun> again = trackRunsFrom(kRate, 128);
    ASSERT_GT(runs.size(), again.size());
    EXPECT_EQ(std::vector<LevelRun>(runs.end() - again.size(), runs.end()), again);
    EXPECT_EQ(std::vector<LevelRun>(runs.begin(), runs.begin() + 3), trackRunsFrom(0, 128));
}

TEST_F(AudioPlayerTest, VolumeScalesTheWrittenSamples) {
    struct Case {
        float volume;
        int scale128;
    };
    const Case cases[] = {{1.7f, 128}, {1.0f, 128}, {0.5f, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(player_.open(track_, c.volume, 0.0f));
        ASSERT_TRUE(player_.playFrom(0.0f));
        EXPECT_EQ(soundRuns(playToEndAndCapture()), trackRunsFrom(0, c.scale128));
    }
}

TEST_F(AudioPlayerTest, NegativeVolumePlaysSilently) {
    ASSERT_TRUE(player_.open(track_, -0.5f, 0.0f));
    ASSERT_TRUE(player_.playFrom(0.0f));
    const std::vector<int16_t> samples = playToEndAndCapture();
    // The whole track went through the device, and all of it as silence.
    EXPECT_GE(samples.size(), size_t{2} * kRate * kTrackSeconds);
    EXPECT_TRUE(soundRuns(samples).empty());
}

TEST_F(AudioPlayerTest, UnreadableOrUndecodableFileLeavesPlayerClosedQuietly) {
    struct Case {
        const char* name;
        const char* contents; // nullptr: the file does not exist
        unsigned long code;
    };
    const Case cases[] = {
        {"missing.ogg", nullptr, 3},
        {"empty.wav", "", 4},
        {"text.mp3", "this is not music at all, just some words in a file", 4},
        {"truncated.wav", "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00", 4},
        {"garbage.ogg", "OggS\x00\x02\xff\xff\xff\xff\xff\xff\xff\xff", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/" + c.name;
        if (c.contents) writeFile(path, c.contents);
        ::testing::internal::CaptureStderr();
        bool opened = true;
        const std::string out = openCaptured(path, 1.0f, 0.0f, &opened);
        // The decoders' own complaints (libmpg123's resync notes) stay off stderr too.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        std::remove(path.c_str());
        EXPECT_FALSE(opened);
        const std::string first = "[AUDIO] BASS_StreamCreateFile failed: " + path +
                                  " (err=" + std::to_string(c.code) + ")\n";
        ASSERT_EQ(out.compare(0, first.size(), first), 0) << out;
        // Then the back end's reason, on one line of its own.
        const std::string reason = out.substr(first.size());
        EXPECT_EQ(reason.rfind("[AUDIO] ", 0), 0u) << out;
        EXPECT_GT(reason.size(), std::string("[AUDIO] \n").size());
        EXPECT_EQ(reason.find('\n'), reason.size() - 1);
        EXPECT_FALSE(player_.ready);
        EXPECT_EQ(player_.state, 0);
        EXPECT_FALSE(player_.deviceOpen);
        EXPECT_FALSE(player_.playFrom(0.0f));
    }
}

TEST_F(AudioPlayerTest, DeviceFailurePrintsInitLineWithItsCode) {
    struct Case {
        const char* driver;
        const char* diskFile; // overrides the output file when set
        unsigned long code;
    };
    const Case cases[] = {
        {"bogus", nullptr, 1},
        // The disk device cannot create its output file.
        {"disk", "/nonexistent-velmora-dir/out.raw", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        useDriver(c.driver);
        if (c.diskFile) test::setEnvironment("SDL_DISKAUDIOFILE", c.diskFile);
        bool opened = true;
        const std::string out = openCaptured(track_, 1.0f, 0.0f, &opened);
        EXPECT_FALSE(opened);
        const std::string first = "[AUDIO] BASS_Init failed (err=" + std::to_string(c.code) + ")\n";
        ASSERT_EQ(out.compare(0, first.size(), first), 0) << out;
        EXPECT_EQ(out.rfind("[AUDIO] ", first.size()), first.size()) << out;
        EXPECT_FALSE(player_.ready);
        EXPECT_FALSE(player_.deviceOpen);
        EXPECT_FALSE(player_.playFrom(0.0f));
    }
    // The failures released the audio subsystem: a working driver opens afterwards.
    useDriver("disk");
    EXPECT_TRUE(player_.open(track_, 1.0f, 0.0f));
}

// ALSA writes "cannot find card" and "Unknown PCM" to stderr unless silenced. Whatever this
// machine's ALSA holds, the failure (or success) must stay on stdout.
TEST_F(AudioPlayerTest, AlsaDeviceFailureStaysOffStderr) {
    useDriver("alsa");
    test::setEnvironment("AUDIODEV", "velmora_no_such_pcm");
    ::testing::internal::CaptureStderr();
    bool opened = true;
    const std::string out = openCaptured(track_, 1.0f, 0.0f, &opened);
    const std::string err = ::testing::internal::GetCapturedStderr();
    test::unsetEnvironment("AUDIODEV");
    EXPECT_EQ(err, "");
    EXPECT_FALSE(opened);
    EXPECT_EQ(out.rfind("[AUDIO] BASS_Init failed (err=", 0), 0u) << out;
}

TEST_F(AudioPlayerTest, DiskDriverNoticeStaysOffStderr) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(player_.open(track_, 1.0f, 0.0f));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(AudioPlayerTest, DummyDriverOpensAndPlays) {
    useDriver("dummy");
    ASSERT_TRUE(player_.open(track_, 1.0f, 0.0f));
    EXPECT_TRUE(player_.playFrom(1.0f));
}

// Frame export asks for silent output; only a driver named in SDL_AUDIODRIVER wins over that.
TEST_F(AudioPlayerTest, SilentOutputIsPreferredUnlessADriverIsNamed) {
    struct Case {
        const char* named; // null: SDL_AUDIODRIVER unset
        const char* driver;
    };
    const Case cases[] = {{"disk", "disk"}, {"", "dummy"}, {nullptr, "dummy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "(unset)");
        if (c.named)
            test::setEnvironment("SDL_AUDIODRIVER", c.named);
        else
            test::unsetEnvironment("SDL_AUDIODRIVER");
        preferSilentAudioOutput();
        ASSERT_TRUE(player_.open(track_, 1.0f, 0.0f));
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), c.driver);
        player_.close();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
}

TEST_F(AudioPlayerTest, ClosedPlayerRefusesPlayAndCloseIsRepeatable) {
    EXPECT_FALSE(player_.playFrom(0.0f));
    player_.close();
    ASSERT_TRUE(player_.open(track_, 1.0f, 0.0f));
    player_.close();
    player_.close();
    EXPECT_FALSE(player_.playFrom(0.0f));
    EXPECT_FALSE(player_.ready);
}

TEST_F(AudioPlayerTest, RefusesPositionsAtOrPastTheEndAndRecovers) {
    struct Case {
        float startOffset, t;
    };
    const Case cases[] = {{0.0f, 3.0f}, {0.0f, 3.5f}, {2.0f, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "startOffset " << c.startOffset << ", t " << c.t);
        ASSERT_TRUE(player_.open(track_, 1.0f, c.startOffset));
        EXPECT_FALSE(player_.playFrom(c.t));
        EXPECT_TRUE(player_.ready);
        // The refused position leaves the player ready for the next one.
        ASSERT_TRUE(player_.playFrom(0.0f));
        EXPECT_EQ(soundRuns(playToEndAndCapture()),
                  trackRunsFrom(int64_t(std::llround(c.startOffset * kRate)), 128));
    }
}

TEST_F(AudioPlayerTest, CompressedFormatsOpenPositionAndPlay) {
    struct Case {
        const char* file;
        float duration, tolerance;
        double positionTolerance; // seconds of sound played from the position
    };
    const Case cases[] = {
        {"tone.ogg", 1.5f, 0.005f, 0.002},
        // The encoder pads to whole frames, and its seeks are approximate.
        {"tone.mp3", 1.5f, 0.06f, 0.02},
        // The Windows build decodes FLAC with SDL_mixer's own decoder, which plays one mixer
        // buffer (1024 frames) less of the end.
        {"tone.flac", 1.5f, 0.005f, test::kWindows ? 0.025 : 0.002},
    };
    const float from = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(VELMORA_FIXTURES_DIR) + "/music-formats/" + c.file;
        ASSERT_TRUE(player_.open(path, 1.0f, 0.0f));
        EXPECT_NEAR(player_.duration, c.duration, c.tolerance);
        EXPECT_FALSE(player_.playFrom(player_.duration + 0.1f));
        ASSERT_TRUE(player_.playFrom(from));
        const float expectedLength = player_.duration - from;
        const std::vector<int16_t> samples = playToEndAndCapture();
        // A half-scale sine on both channels, from the position to the end.
        int peak = 0;
        size_t first = samples.size(), last = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (samples[i] == 0) continue;
            first = std::min(first, i);
            last = i;
            peak = std::max(peak, std::abs(int{samples[i]}));
        }
        ASSERT_LT(first, last);
        EXPECT_NEAR(double(last - first) / (2.0 * kRate), expectedLength, c.positionTolerance);
        EXPECT_NEAR(peak, 16384, 1200);
    }
}

} // namespace
} // namespace velmora
