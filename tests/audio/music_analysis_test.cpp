// The "#music" rows computed from generated signals: where a tone's peak lands, what the
// waveform row holds, how the smoothing rises, and that the result depends on the position only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/music_analysis.h"

namespace velmora {
namespace {

// Every generated signal uses this rate, and it is also the rate passed in MusicSamples; the
// expected bins in the peak test are worked out from 44100.
constexpr int32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Texels = std::array<uint8_t, 2 * kMusicBins>;

// Stereo samples: the same sine on both sides from `onset` seconds on, silence before.
std::vector<float> tone(double frequency, float amplitude, double seconds, double onset = 0.0) {
    // The frame count is truncated, so 2.0 s gives 88200 frames, which is 176400 interleaved
    // floats.
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> samples(frames * 2, 0.0f);
    // The phase comes from the absolute frame index, so a tone after an onset carries on as if it
    // had begun at 0; the frames before the onset keep the zeros from the vector's initialisation.
    for (size_t i = static_cast<size_t>(onset * kRate); i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * kPi * frequency * i / kRate));
        samples[i * 2] = v;
        samples[i * 2 + 1] = v;
    }
    return samples;
}

class MusicAnalysisTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(initMusicAnalyser(analyser_)); }
    void TearDown() override { releaseMusicAnalyser(analyser_); }

    Texels analyse(const std::vector<float>& samples, double seconds) {
        return analyseWith(analyser_, samples, seconds);
    }
    // This is static so a test can run a fresh analyser with no history. The frame count is size /
    // 2 because the samples are interleaved stereo. The texels start at zero, so any byte the
    // analysis does not write reads 0.
    static Texels analyseWith(MusicAnalyser& analyser, const std::vector<float>& samples,
                              double seconds) {
        Texels texels{};
        analyseMusic(analyser, MusicSamples{samples.data(), samples.size() / 2, kRate}, seconds,
                     texels.data());
        return texels;
    }
    // The search covers only the first kMusicBins bytes, the spectrum row, and on a tie it returns
    // the lowest bin.
    static size_t peakBin(const Texels& t) {
        return static_cast<size_t>(std::max_element(t.begin(), t.begin() + kMusicBins) - t.begin());
    }

    // Every analyse() call in one test shares this analyser, so the smoothing history carries from
    // call to call.
    MusicAnalyser analyser_;
};

// Each case gets its own analyser so that the smoothing left by one frequency cannot raise a bin
// in the next.
TEST_F(MusicAnalysisTest, ToneHasItsPeakInItsBin) {
    struct Case {
        double frequency;
        size_t bin; // frequency * 2048 / 44100, rounded
    };
    // 1000 Hz gives 46.44 and 990.527 Hz gives about 45.999, so both round to bin 46; 5000 Hz
    // gives 232.2 and 10000 Hz gives 464.4.
    const Case cases[] = {{440.0, 20}, {1000.0, 46}, {990.527, 46}, {5000.0, 232}, {10000.0, 464}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz");
        MusicAnalyser fresh;
        ASSERT_TRUE(initMusicAnalyser(fresh));
        const Texels t = analyseWith(fresh, tone(c.frequency, 0.01f, 2.0), 1.5);
        releaseMusicAnalyser(fresh);
        EXPECT_EQ(peakBin(t), c.bin);
        // A 0.01 sine stands far above the floor; bins far from it stay at the floor.
        EXPECT_GT(t[c.bin], 120);
        // The bin 200 away wraps around within the spectrum row.
        EXPECT_EQ(t[(c.bin + 200) % kMusicBins], 0);
    }
}

TEST_F(MusicAnalysisTest, WaveformRowHoldsTheSamplesUpToThePosition) {
    const std::vector<float> samples = tone(441.0, 0.5f, 1.0);
    const double seconds = 0.5;
    const Texels t = analyse(samples, seconds);
    // The row must hold the kMusicBins frames just before this frame index, from end - kMusicBins
    // up to end - 1.
    const int64_t end = static_cast<int64_t>(seconds * kRate);
    for (int32_t i = 0; i < kMusicBins; ++i) {
        SCOPED_TRACE(i);
        const double v = 0.5 * std::sin(2.0 * kPi * 441.0 * (end - kMusicBins + i) / kRate);
        // A value of 0.5 maps to floor(128 * 1.5) = 192, the same as the waveformByte case below;
        // the tolerance of 1 allows for float rounding.
        const int expected = static_cast<int>(std::floor(128.0 * (1.0 + v)));
        EXPECT_NEAR(t[kMusicBins + i], expected, 1);
    }
}

TEST_F(MusicAnalysisTest, OutsideTheMusicIsSilence) {
    const std::vector<float> samples = tone(1000.0, 0.5f, 1.0);
    // After the end the spectrum decays over the smoothing span (32 steps, 0.53 s) and is
    // silent once the last window holding music has left it.
    for (double seconds : {-3.0, 1.6, 50.0, std::nan("")}) {
        SCOPED_TRACE(seconds);
        const Texels t = analyse(samples, seconds);
        EXPECT_TRUE(
            std::all_of(t.begin(), t.begin() + kMusicBins, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(
            std::all_of(t.begin() + kMusicBins, t.end(), [](uint8_t b) { return b == 128; }));
    }
}

// The test runs on the shared analyser_, so each position is analysed on top of the history the
// previous calls left.
TEST_F(MusicAnalysisTest, SmoothingRisesOverSeveralStepsAfterAnOnset) {
    const std::vector<float> samples = tone(1000.0, 0.01f, 2.0, 1.0);
    // Steps of 1/60 s after the onset, once the whole window holds the tone.
    const double settled = 1.0 + 3.0 / kMusicStepsPerSecond;
    uint8_t previous = 0;
    for (int32_t k = 0; k < 6; ++k) {
        const uint8_t level = analyse(samples, settled + k / 60.0)[46];
        SCOPED_TRACE(k);
        EXPECT_GT(level, previous);
        previous = level;
    }
    EXPECT_LT(previous, analyse(samples, 1.9)[46]);
}

TEST_F(MusicAnalysisTest, SameRowsForAPositionWhateverCameBefore) {
    // A tone whose level changes every 0.1 s, so the smoothing history matters.
    std::vector<float> samples = tone(700.0, 1.0f, 4.0);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] *= 0.001f + 0.05f * static_cast<float>((i / 2 / 4410) % 7);

    MusicAnalyser direct;
    ASSERT_TRUE(initMusicAnalyser(direct));
    const Texels wanted = analyseWith(direct, samples, 2.345);
    releaseMusicAnalyser(direct);

    struct Path {
        const char* name;
        std::vector<double> before; // positions analysed first
    };
    const Path paths[] = {
        {"played at 60 fps", {}},
        {"exported at 24 fps", {}},
        {"seek back from later", {3.5, 3.51, 3.52}},
        {"loop wrap from the end", {3.98, 3.99}},
        {"seek forward from earlier", {0.5, 0.516}},
        {"the same position twice", {2.345}},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        MusicAnalyser a;
        ASSERT_TRUE(initMusicAnalyser(a));
        std::vector<double> positions = p.before;
        const double fps = std::string(p.name) == "exported at 24 fps" ? 24.0 : 60.0;
        // These positions come after the `before` ones, so a path such as seeking back visits 3.5
        // s first and then plays from 1.5 s up to, but not including, 2.345 s.
        for (double t = 1.5; t < 2.345; t += 1.0 / fps) positions.push_back(t);
        for (double t : positions) analyseWith(a, samples, t);
        // The comparison is byte for byte, so any trace of the earlier history would fail it.
        EXPECT_EQ(analyseWith(a, samples, 2.345), wanted);
        releaseMusicAnalyser(a);
    }
}

TEST(MusicAnalysisBytes, DecibelAndSampleMapping) {
    struct Case {
        float magnitude;
        uint8_t expected;
    };
    // Each factor of 10 in magnitude adds 73 (72, 145, 218). Magnitudes of 0.0316228 and above
    // clamp to 255, while 1e-5 and below, and negative values, give 0.
    const Case spectrum[] = {{0.0f, 0},         {1e-6f, 0},   {1e-5f, 0},
                             {1e-4f, 72},       {1e-3f, 145}, {0.01f, 218},
                             {0.0316228f, 255}, {1.0f, 255},  {-1.0f, 0}};
    for (const Case& c : spectrum) {
        SCOPED_TRACE(c.magnitude);
        EXPECT_EQ(spectrumByte(c.magnitude), c.expected);
    }
    // The mapping is floor(128 * (1 + v)) clamped to the byte, so 1.0 and 3.0 both give 255 and
    // -1.0 gives 0.
    const Case wave[] = {{0.0f, 128}, {-1.0f, 0},  {1.0f, 255},
                         {0.5f, 192}, {-0.5f, 64}, {3.0f, 255}};
    for (const Case& c : wave) {
        SCOPED_TRACE(c.magnitude);
        EXPECT_EQ(waveformByte(c.magnitude), c.expected);
    }
}

TEST_F(MusicAnalysisTest, MonoMixDownGivesTheRowsOfTheStereoMusic) {
    // Different signals left and right, so a mix-down that took one side would show.
    std::vector<float> stereo = tone(440.0, 0.5f, 1.0);
    const std::vector<float> high = tone(3000.0, 0.3f, 1.0, 0.2);
    // The odd indices are the right channel: the right side becomes a 3000 Hz tone starting at 0.2
    // s, while the left keeps 440 Hz.
    for (size_t i = 1; i < stereo.size(); i += 2) stereo[i] = high[i];
    std::vector<float> mono = stereo;
    mixDownToMono(mono);
    ASSERT_EQ(mono.size(), stereo.size() / 2);

    MusicAnalyser other;
    ASSERT_TRUE(initMusicAnalyser(other));
    for (double seconds : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(seconds);
        Texels fromMono{};
        // The mono buffer is passed with mono.size() frames, where the stereo buffer passes size /
        // 2.
        analyseMusic(other, MusicSamples{mono.data(), mono.size(), kRate, 1}, seconds,
                     fromMono.data());
        // Both analysers step through the same positions, 0.1, 0.5 and 0.9, so their smoothing
        // histories match.
        EXPECT_EQ(fromMono, analyse(stereo, seconds));
    }
    releaseMusicAnalyser(other);
}

} // namespace
} // namespace velmora
