// Laying the music under frames: the frames' samples add up to the exact length at any frame
// rate, cues position the music the way the player's playFrom does (offset, clamping, past the
// end), the volume uses the mixer's steps, and music that ends mid-frame falls silent.
#include "audio/music_track.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

constexpr int32_t kRate = 1000;

// Music whose sample i holds i on the left and -i on the right.
DecodedMusic ramp(int64_t frames) {
    DecodedMusic music;
    music.sampleRate = kRate;
    for (int64_t i = 0; i < frames; ++i) {
        music.samples.push_back(static_cast<float>(i));
        music.samples.push_back(-static_cast<float>(i));
    }
    return music;
}

TEST(MusicTrack, FramesShareTheSamplesWithoutDrift) {
    for (int32_t fps : {1, 7, 24, 30, 60, 144}) {
        SCOPED_TRACE(fps);
        MusicTrack track = makeMusicTrack(nullptr, 1.0f, 0.0f, fps);
        std::vector<float> block;
        int64_t total = 0;
        for (int32_t f = 0; f < 3 * fps; ++f) {
            nextMusicBlock(track, 48000, block);
            total += static_cast<int64_t>(block.size() / 2);
            for (float s : block) ASSERT_EQ(s, 0.0f);
        }
        EXPECT_EQ(total, 3 * 48000);
    }
}

TEST(MusicTrack, CuesPositionTheMusicLikeThePlayer) {
    const DecodedMusic music = ramp(5000); // 5 s
    struct Case {
        const char* name;
        float volume;
        float startOffset;
        float cueAt;
        float firstLeft; // first sample of the next frame; -1: silent
        float gain;
    } cases[] = {
        {"at t", 1.0f, 0.0f, 1.5f, 1500.0f, 1.0f},
        {"offset added", 1.0f, 2.0f, 1.0f, 3000.0f, 1.0f},
        {"negative offset is 0", 1.0f, -3.0f, 1.0f, 1000.0f, 1.0f},
        {"before the music clamps to its start", 1.0f, 0.0f, -2.0f, 0.0f, 1.0f},
        {"at the end stays silent", 1.0f, 0.0f, 5.0f, -1.0f, 1.0f},
        {"past the end stays silent", 1.0f, 1.0f, 4.5f, -1.0f, 1.0f},
        // 0.3 * 128 = 38.4, the mixer's level 38.
        {"volume in the mixer's steps", 0.3f, 0.0f, 2.0f, 2000.0f, 38.0f / 128.0f},
        {"volume above 1 is full", 1.7f, 0.0f, 2.0f, 2000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MusicTrack track = makeMusicTrack(&music, c.volume, c.startOffset, 10);
        std::vector<float> block;
        nextMusicBlock(track, kRate, block);
        ASSERT_EQ(block.size(), 200u);
        EXPECT_EQ(block[0], 0.0f) << "nothing plays before the first cue";
        cueMusicTrack(track, c.cueAt);
        nextMusicBlock(track, kRate, block);
        ASSERT_EQ(block.size(), 200u);
        if (c.firstLeft < 0.0f) {
            for (float s : block) EXPECT_EQ(s, 0.0f);
            continue;
        }
        // The whole frame runs on from the position, both sides.
        EXPECT_FLOAT_EQ(block[0], c.firstLeft * c.gain);
        EXPECT_FLOAT_EQ(block[1], -c.firstLeft * c.gain);
        EXPECT_FLOAT_EQ(block[198], (c.firstLeft + 99) * c.gain);
        nextMusicBlock(track, kRate, block);
        EXPECT_FLOAT_EQ(block[0], (c.firstLeft + 100) * c.gain) << "the next frame follows on";
    }
}

TEST(MusicTrack, MusicEndingMidFrameFallsSilentAndStaysSo) {
    const DecodedMusic music = ramp(1050);
    MusicTrack track = makeMusicTrack(&music, 1.0f, 0.0f, 10);
    cueMusicTrack(track, 1.0f); // 50 samples left
    std::vector<float> block;
    nextMusicBlock(track, kRate, block);
    EXPECT_FLOAT_EQ(block[2 * 49], 1049.0f);
    EXPECT_EQ(block[2 * 50], 0.0f);
    EXPECT_EQ(block[2 * 99], 0.0f);
    nextMusicBlock(track, kRate, block);
    for (float s : block) EXPECT_EQ(s, 0.0f);
    // A later cue starts it again, as a seek back does.
    cueMusicTrack(track, 0.5f);
    nextMusicBlock(track, kRate, block);
    EXPECT_FLOAT_EQ(block[0], 500.0f);
}

} // namespace
} // namespace velmora
