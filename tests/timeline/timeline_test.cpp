/*
 * Checks sceneDuration and loadScene against configurations built by hand. sceneOf turns bare
 * (start, delay, duration) triples into a SceneDef, so each case sets only the timing fields these
 * functions read.
 */
#include "timeline/timeline.h"

#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Timing {
    float start, delay, duration;
};

SceneDef sceneOf(const std::vector<Timing>& timings) {
    SceneDef scene;
    for (const Timing& timing : timings) {
        TimelineEntry entry;
        entry.start = timing.start;
        entry.delay = timing.delay;
        entry.duration = timing.duration;
        scene.entries.push_back(entry);
    }
    return scene;
}

TEST(SceneDuration, LongestDelayPlusDurationWithNegativeDelaysCountingAsZero) {
    struct Case {
        const char* what;
        std::vector<Timing> timings;
        float length;
    };
    // Worked case: {0, -2, 3} ends at max(0, -2) + 3 = 3 and {0, 1, 1.5} at 2.5, so the scene
    // lasts 3. In the third case a start of 100 leaves 1 + 1 = 2.
    const Case cases[] = {
        {"a negative delay counts as 0", {{0, -2, 3}, {0, 1, 1.5f}}, 3.0f},
        {"the latest end wins", {{0, 0, 2}, {0, 4, 1}}, 5.0f},
        {"start plays no part", {{100, 1, 1}}, 2.0f},
        {"non-positive lengths give 0", {{0, 0, -4}, {0, -1, 0}}, 0.0f},
        {"a scene without entries lasts 0", {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerConfig config;
        // An empty scene 0 in front makes every case ask for index 1, so the lookup goes by index
        // rather than just taking the first scene.
        config.scenes.push_back(SceneDef{});
        config.scenes.push_back(sceneOf(c.timings));
        EXPECT_FLOAT_EQ(sceneDuration(config, 1), c.length);
    }
}

TEST(SceneDuration, AnIndexPastTheLastSceneLastsZero) {
    PlayerConfig config;
    config.scenes.push_back(sceneOf({{0, 0, 4}}));
    EXPECT_FLOAT_EQ(sceneDuration(config, 0), 4.0f);
    EXPECT_FLOAT_EQ(sceneDuration(config, 1), 0.0f);
    // A configuration with no scenes at all also gives 0, not an out-of-range read.
    EXPECT_FLOAT_EQ(sceneDuration(PlayerConfig{}, 0), 0.0f);
}

TEST(SceneLoading, AnIndexPastTheEndResetsTheClockAndLoadsNothingSilently) {
    PlayerConfig config;
    config.scenes.push_back(sceneOf({{0, 0, 4}}));
    LoadedTimeline timeline;
    float clock = 3.5f;
    // Stdout is captured to prove that an out-of-range load prints nothing, on top of resetting
    // the clock from 3.5 to 0.
    testing::internal::CaptureStdout();
    loadScene(timeline, clock, config, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FLOAT_EQ(clock, 0.0f);
    EXPECT_TRUE(timeline.empty());
}

} // namespace
} // namespace velmora
