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
