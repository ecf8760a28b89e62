// Params tracks: what is read from JSON, what is refused, and the value at any time.
#include <string>

#include <gtest/gtest.h>

#include "config/json.h"
#include "effects/param_tracks.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

ParamTrack readTrack(const char* json, const BeatGrid& beats = BeatGrid{}) {
    ParamTrack track;
    std::string error;
    EXPECT_TRUE(readParamTrack(parseJson(json), beats, track, error)) << json << ": " << error;
    return track;
}

TEST(ParamTracks, ValueAtEveryTimeForEachEase) {
    struct Case {
        const char* json;
        float time;
        float expected[4];
        int32_t components;
    };
    const char* ramp = R"({"keys": [[1, 10], [3, 20], [3, 40], [5, 0]]})";
    const char* smooth = R"({"keys": [[0, 0], [2, 1]], "ease": "smooth"})";
    const char* step = R"({"keys": [[0, 1], [1, 2], [2, 3]], "ease": "step"})";
    const Case cases[] = {
        {ramp, -5.0f, {10}, 1}, // before the first key the first value holds
        {ramp, 1.0f, {10}, 1},
        {ramp, 2.0f, {15}, 1},
        {ramp, 2.999f, {19.995f}, 1},
        {ramp, 3.0f, {40}, 1}, // two keys at one time: a jump
        {ramp, 4.5f, {10}, 1},
        {ramp, 9.0f, {0}, 1}, // after the last key the last value holds
        {smooth, 0.5f, {0.15625f}, 1},
        {smooth, 1.0f, {0.5f}, 1},
        {smooth, 1.5f, {0.84375f}, 1},
        {step, 0.99f, {1}, 1},
        {step, 1.0f, {2}, 1},
        {step, 1.7f, {2}, 1},
        {step, 2.5f, {3}, 1},
        {R"({"keys": [[0, [0, 10]], [2, [1, 30]]]})", 1.0f, {0.5f, 20}, 2},
        {R"({"keys": [[0, [0, 0, 0, 0]], [4, [4, 8, 12, 16]]], "ease": "linear"})",
         1.0f,
         {1, 2, 3, 4},
         4},
        {R"({"keys": [[0, "#000000"], [1, "#FF8000"]]})", 0.5f, {0.5f, 0.25098f, 0, 1}, 4},
        {R"({"keys": [[0, "#00000000"], [1, "#FFFFFFFF"]]})",
         0.25f,
         {0.25f, 0.25f, 0.25f, 0.25f},
         4},
        {R"({"keys": [[2, 7]]})", 0.0f, {7}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.json) + " at " + std::to_string(c.time));
        ParamTrack track = readTrack(c.json);
        ASSERT_EQ(track.components, c.components);
        float out[4] = {-1, -1, -1, -1};
        evaluateParamTrack(track, c.time, out);
        for (int32_t i = 0; i < c.components; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-4f);
        for (int32_t i = c.components; i < 4; ++i) EXPECT_EQ(out[i], -1.0f);
    }
}

TEST(ParamTracks, BeatsArePlacedOnTheMusicByTheGrid) {
    struct Case {
        BeatGrid grid;
        float musicTime;
        float expected;
    };
    // Keys at beats 4 and 8: 0 -> 1.
    const char* json = R"({"keys": [[4, 0], [8, 1]], "unit": "beats"})";
    const Case cases[] = {
        {{120.0f, 0.0f}, 2.0f, 0.0f}, // beat 4 of 120 bpm is at 2 s
        {{120.0f, 0.0f}, 3.0f, 0.5f}, // beat 6
        {{120.0f, 0.0f}, 4.0f, 1.0f}, // beat 8
        {{120.0f, 0.5f}, 3.5f, 0.5f}, // the grid starts half a second into the music
        {{60.0f, 0.0f}, 6.0f, 0.5f},  // beat 6 of 60 bpm
        {{90.0f, -1.0f}, 3.0f, 0.5f}, // beat 6 at -1 + 6 * 2/3 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.grid.bpm) + " bpm, offset " +
                     std::to_string(c.grid.beatOffset) + ", music " + std::to_string(c.musicTime));
        ParamTrack track = readTrack(json, c.grid);
        ASSERT_TRUE(track.musicClock);
        float out[4] = {};
        // In beats the entry's own time plays no part.
        evaluateParamTrack(track, trackTime(track, 1000.0f, c.musicTime), out);
        EXPECT_NEAR(out[0], c.expected, 1e-4f);
    }
    ParamTrack seconds = readTrack(R"({"keys": [[0, 0], [2, 1]], "unit": "seconds"})");
    EXPECT_FALSE(seconds.musicClock);
    EXPECT_EQ(trackTime(seconds, 1.5f, 99.0f), 1.5f);
}

TEST(ParamTracks, MalformedTracksAreRefusedWithAReason) {
    struct Case {
        const char* json;
        BeatGrid grid;
        const char* error;
    };
    const Case cases[] = {
        {R"({"keys": []})", {}, "keys must be a non-empty array of [time, value]"},
        {R"({"keys": 3})", {}, "keys must be a non-empty array of [time, value]"},
        {R"({"keys": [[1, 0], [0, 1]]})", {}, "key 1 is out of order"},
        {R"({"keys": [[0, 0], [1, [1, 2]]]})", {}, "key 1 is of another kind than key 0"},
        {R"({"keys": [[0, [0, 0]], [1, [1, 2, 3]]]})", {}, "key 1 is of another kind than key 0"},
        {R"({"keys": [[0, 0], [1, "#FFFFFF"]]})", {}, "key 1 is of another kind than key 0"},
        {R"({"keys": [[0, 0, 1]]})", {}, "key 0 is not [time, value]"},
        {R"({"keys": [["0", 1]]})", {}, "key 0 is not [time, value]"},
        {R"({"keys": [[0, [1]]]})", {}, "key 0 has no number, array of 2 to 4 numbers or colour"},
        {R"({"keys": [[0, "red"]]})", {}, "key 0 has no number, array of 2 to 4 numbers or colour"},
        {R"({"keys": [[0, 1]], "ease": "bounce"})",
         {},
         "ease must be \"linear\", \"smooth\" or \"step\""},
        {R"({"keys": [[0, 1]], "unit": "bars"})", {}, "unit must be \"seconds\" or \"beats\""},
        {R"({"keys": [[0, 1]], "unit": "beats"})",
         {},
         "times in beats need a positive \"bpm\" in the audio section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ParamTrack track;
        std::string error;
        EXPECT_FALSE(readParamTrack(parseJson(c.json), c.grid, track, error));
        EXPECT_EQ(error, c.error);
    }
}

// A repeating track against the same keys written out period after period, at times on and
// between the keys, before the first key and far into the repeats.
TEST(ParamTracks, ARepeatingTrackPlaysAsItsKeysWrittenOut) {
    struct Case {
        const char* repeating;
        const char* writtenOut;
        BeatGrid grid;
    };
    const Case cases[] = {
        // A pulse on every beat (seconds): up at the beat, down over a quarter, flat after.
        {R"({"keys": [[0, 1], [0.25, 0], [0.5, 0]], "repeat": 0.5})",
         R"({"keys": [[0, 1], [0.25, 0], [0.5, 0], [0.5, 1], [0.75, 0], [1, 0], [1, 1],
                      [1.25, 0], [1.5, 0], [1.5, 1], [1.75, 0], [2, 0], [2, 1], [2.25, 0]]})",
         {}},
        // Keys not reaching the period: the last value holds until the next repeat; the first
        // key late, so nothing repeats before it.
        {R"({"keys": [[1, 0], [1.5, 2]], "ease": "smooth", "repeat": 2})",
         R"({"keys": [[1, 0], [1.5, 2], [3, 0], [3.5, 2], [5, 0], [5.5, 2], [7, 0], [7.5, 2]],
             "ease": "smooth"})",
         {}},
        // In beats, with a step: one bar of four beats at 120 bpm, from beat 2.
        {R"({"keys": [[2, [0, 1]], [3, [1, 0]], [5, [2, 2]]], "ease": "step", "unit": "beats",
             "repeat": 4})",
         R"({"keys": [[2, [0, 1]], [3, [1, 0]], [5, [2, 2]], [6, [0, 1]], [7, [1, 0]],
                      [9, [2, 2]], [10, [0, 1]], [11, [1, 0]], [13, [2, 2]]],
             "ease": "step", "unit": "beats"})",
         {120.0f, 0.25f}},
        // A sawtooth: the last key sits on the period, the next period starts over at once.
        {R"({"keys": [[0, "#000000"], [1, "#FFFFFF"]], "repeat": 1})",
         R"({"keys": [[0, "#000000"], [1, "#FFFFFF"], [1, "#000000"], [2, "#FFFFFF"],
                      [2, "#000000"], [3, "#FFFFFF"], [3, "#000000"], [4, "#FFFFFF"]]})",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeating);
        const ParamTrack repeating = readTrack(c.repeating, c.grid);
        const ParamTrack writtenOut = readTrack(c.writtenOut, c.grid);
        ASSERT_GT(repeating.repeat, 0.0f);
        const float end = writtenOut.times.back();
        // Steps of 1/64 s land on keys exactly, and between them.
        for (int i = -32; i / 64.0f < end - 0.05f; ++i) {
            const float t = i / 64.0f;
            float a[4] = {};
            float b[4] = {};
            evaluateParamTrack(repeating, t, a);
            evaluateParamTrack(writtenOut, t, b);
            for (int32_t k = 0; k < repeating.components; ++k)
                ASSERT_NEAR(a[k], b[k], 1e-4f) << "at " << t << " s, component " << k;
        }
    }
}

// A repeat that is no period leaves the track playing its keys once, with a warning.
TEST(ParamTracks, ARepeatThatIsNoPeriodPlaysTheKeysOnce) {
    const char* const cases[] = {
        R"({"keys": [[0, 0], [1, 1]], "repeat": 0})",
        R"({"keys": [[0, 0], [1, 1]], "repeat": -2})",
        R"({"keys": [[0, 0], [1, 1]], "repeat": "1"})",
        R"({"keys": [[0, 0], [1, 1]], "repeat": 1e300})",
        R"({"keys": [[0, 0], [1, 1]], "repeat": 1e-300, "unit": "beats"})",
    };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        ParamTrack track;
        std::string error;
        std::string warning;
        ASSERT_TRUE(
            readParamTrack(parseJson(json), BeatGrid{120.0f, 0.0f}, track, error, &warning));
        EXPECT_EQ(warning, "repeat must be a number above 0; the keys play once");
        EXPECT_EQ(track.repeat, 0.0f);
        float out[4] = {};
        evaluateParamTrack(track, 1.75f, out);
        EXPECT_EQ(out[0], 1.0f);
    }
    const JsonValue params = parseJson(R"({"pulse": {"keys": [[0, 1]], "repeat": 0}})");
    ParamTracks tracks;
    const std::string log =
        test::captureStdout([&] { tracks = readParamTracks(params, BeatGrid{}); });
    EXPECT_EQ(log, "    [WARN] Param track \"pulse\": repeat must be a number above 0; the keys "
                   "play once\n");
    EXPECT_EQ(tracks.size(), 1u);
}

TEST(ParamTracks, ParamsKeepTheirTracksInMemberOrderAndWarnAboutTheRest) {
    const JsonValue params = parseJson(R"({
        "speed": 2,
        "zoom": {"keys": [[0, 1], [1, 2]]},
        "broken": {"keys": [[1, 0], [0, 1]]},
        "tint": {"r": 1, "g": 0, "b": 0},
        "flash": {"keys": [[0, 0]], "unit": "beats"}
    })");
    std::string log;
    ParamTracks tracks;
    log = test::captureStdout([&] { tracks = readParamTracks(params, BeatGrid{}); });
    EXPECT_EQ(log, "    [WARN] Param track \"broken\" ignored: key 1 is out of order\n"
                   "    [WARN] Param track \"flash\" ignored: times in beats need a positive "
                   "\"bpm\" in the audio section\n");
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].key, "zoom");
    EXPECT_EQ(tracks[0].member, 1u);
    EXPECT_EQ(findParamTrack(tracks, "zoom"), &tracks[0]);
    EXPECT_EQ(findParamTrack(tracks, "speed"), nullptr);

    log = test::captureStdout([&] { tracks = readParamTracks(params, BeatGrid{128.0f, 0.0f}); });
    EXPECT_EQ(tracks.size(), 2u);
}

} // namespace
} // namespace velmora
