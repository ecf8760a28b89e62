// Decoding the music ahead on a worker: whatever the taker asks for, it gets exactly what
// decoding and mixing down on the spot give (the prefetched decode when path and rate match, a
// fresh one otherwise), failures included; a prefetch nobody takes, or started twice, ends
// cleanly.
#include <gtest/gtest.h>

#include <string>

#include "audio/music_analysis.h"
#include "audio/music_prefetch.h"
#include "config/temp_show.h"
#include "test_track.h"

namespace velmora::test {
namespace {

struct Decoded {
    bool ok = false;
    DecodedMusic music;
    std::string error;
};

Decoded onTheSpot(const std::string& path, int32_t rate) {
    Decoded d;
    d.ok = decodeMusic(path, rate, d.music, d.error);
    if (d.ok) mixDownToMono(d.music.samples);
    return d;
}

TEST(MusicPrefetch, TakenMusicEqualsMusicDecodedOnTheSpot) {
    TempShow show;
    const std::string wav = show.write("steps.wav", testTrackWav(2));
    const std::string ogg = std::string(VELMORA_FIXTURES_DIR) + "/music-formats/tone.ogg";
    const std::string missing = show.dir + "/missing.ogg";
    struct Case {
        const char* what;
        std::string started; // empty: no prefetch
        int32_t startedRate;
        std::string taken;
        int32_t takenRate;
        bool decodes;
    };
    const Case cases[] = {
        {"prefetched", wav, 44100, wav, 44100, true},
        {"compressed, prefetched", ogg, 48000, ogg, 48000, true},
        {"another rate than prefetched", wav, 44100, wav, 22050, true},
        {"another file than prefetched", ogg, 44100, wav, 44100, true},
        {"nothing prefetched", "", 0, wav, 44100, true},
        {"a missing file, prefetched", missing, 44100, missing, 44100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded expected = onTheSpot(c.taken, c.takenRate);
        ASSERT_EQ(expected.ok, c.decodes) << expected.error;
        ASSERT_EQ(expected.music.samples.empty(), !c.decodes);
        if (!c.started.empty()) startMusicPrefetch(c.started, c.startedRate, nullptr);
        Decoded taken;
        taken.music.samples.assign(4, 1.0f);
        taken.ok = takeMusic(c.taken, c.takenRate, taken.music, taken.error, nullptr);
        EXPECT_EQ(taken.ok, expected.ok);
        EXPECT_EQ(taken.error, expected.error);
        EXPECT_EQ(taken.music.sampleRate, expected.music.sampleRate);
        EXPECT_EQ(taken.music.samples, expected.music.samples);
    }
}

TEST(MusicPrefetch, AnUntakenOrRestartedPrefetchEndsAndTheNextTakeStillDecodes) {
    TempShow show;
    const std::string wav = show.write("restart.wav", testTrackWav(1));
    const Decoded expected = onTheSpot(wav, 44100);
    ASSERT_TRUE(expected.ok) << expected.error;

    startMusicPrefetch(wav, 22050, nullptr);
    finishMusicPrefetch();
    finishMusicPrefetch(); // nothing left to end
    startMusicPrefetch(wav, 22050, nullptr);
    startMusicPrefetch(wav, 44100, nullptr); // replaces the first
    Decoded taken;
    taken.ok = takeMusic(wav, 44100, taken.music, taken.error, nullptr);
    EXPECT_TRUE(taken.ok) << taken.error;
    EXPECT_EQ(taken.music.samples, expected.music.samples);
    // The take ended the prefetch: a second take decodes again, to the same music.
    Decoded again;
    again.ok = takeMusic(wav, 44100, again.music, again.error, nullptr);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.music.samples, expected.music.samples);
}

} // namespace
} // namespace velmora::test
