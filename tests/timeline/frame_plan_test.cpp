/*
 * Checks the timeline planning rules one at a time. It covers when an entry is active, which
 * non-overlay entry becomes the base, and how active overlays and show-wide "*" overlays are
 * ordered. It also covers how named scenes are spanned, listed and jumped between, how per-entry
 * clocks advance and resync, and which blend a mode string picks. Most tests build a
 * LoadedTimeline from short rows with makeTimeline and flatten it with allEntries. They compare
 * results as space-separated ids through idsOf or as name@start strings. Output lists are passed
 * in and refilled, so one list serves several calls in a row, as in the show overlay test.
 */
#include "timeline/frame_plan.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "timeline_builder.h"

namespace velmora {
namespace {

using test::idsOf;
using test::makeTimeline;
using test::Row;

// Returns the id of the base that selectBaseEntry picks among every entry at time t, or "(none)"
// when it returns null, so each table case can name its expected base as a plain string.
std::string baseId(LoadedTimeline& timeline, float t) {
    EntryList all;
    allEntries(timeline, all);
    const LoadedEntry* base = selectBaseEntry(all, t);
    return base ? base->entry.id : "(none)";
}

// The cases fix the window as start <= t < start + duration. A duration of 0 or below makes the
// entry endless, but it still waits for its start: duration 0 at t 1.0 with start 2.0 is inactive.
TEST(EntryActivity, StartIsInclusiveEndIsExclusiveAndNoDurationMeansForever) {
    struct Case {
        float start, duration, t;
        bool active;
    };
    const Case cases[] = {
        {2.0f, 3.0f, 1.99f, false}, {2.0f, 3.0f, 2.0f, true},    {2.0f, 3.0f, 4.99f, true},
        {2.0f, 3.0f, 5.0f, false},  {2.0f, 0.0f, 1000.0f, true}, {2.0f, -1.0f, 50.0f, true},
        {2.0f, 0.0f, 1.0f, false},  {-4.0f, 2.0f, -3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "start=" << c.start << " duration=" << c.duration << " t=" << c.t);
        TimelineEntry entry;
        entry.start = c.start;
        entry.duration = c.duration;
        EXPECT_EQ(isEntryActive(entry, c.t), c.active);
    }
}

// Among active entries the latest start wins. If none is active, the latest entry already started
// wins even when expired, and before any start the earliest start wins. Ties on start go to the
// entry earlier in the list, and overlays are never considered, so a list of only overlays has no
// base.
TEST(BaseSelection, NewestActiveThenNewestStartedThenEarliest) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        float t;
        const char* base;
    };
    // In the "active beats newer expired" case, a starts at 0 with duration 0, so it is endless
    // and still active at 4. Meanwhile b, running 2 to 3, has ended, so a wins despite b's later
    // start.
    const Case cases[] = {
        {"an expired base stays until a later one starts",
         {{"", "a", 0, 2}, {"", "b", 4, 2}},
         3.0f,
         "a"},
        {"before every start the earliest is shown",
         {{"", "a", 0, 2}, {"", "b", 4, 2}},
         -1.0f,
         "a"},
        {"the later start wins once active", {{"", "a", 0, 2}, {"", "b", 4, 2}}, 4.0f, "b"},
        {"the last one stays after the end", {{"", "a", 0, 2}, {"", "b", 4, 2}}, 9.0f, "b"},
        {"equal active starts: earlier in the list", {{"", "a", 1, 5}, {"", "b", 1, 5}}, 2.0f, "a"},
        {"an active base beats a newer expired one", {{"", "a", 0, 0}, {"", "b", 2, 1}}, 4.0f, "a"},
        {"equal expired starts: earlier in the list",
         {{"", "a", 1, 1}, {"", "b", 1, 1}, {"", "c", 0, 1}},
         3.0f,
         "a"},
        {"earliest by start, not by list position", {{"", "a", 5, 1}, {"", "b", 3, 1}}, 0.0f, "b"},
        {"equal earliest starts: earlier in the list",
         {{"", "a", 5, 1}, {"", "b", 5, 1}},
         0.0f,
         "a"},
        {"overlays never become the base", {{"", "a", 0, 2}, {"", "o", 5, 10, true}}, 6.0f, "a"},
        {"only overlays: none", {{"", "o", 0, 10, true}}, 1.0f, "(none)"},
        {"empty list: none", {}, 1.0f, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are given as scene, id, start and duration, then optionally the overlay flag and
        // the layer, as the cases here and below use them.
        LoadedTimeline timeline = makeTimeline(c.rows);
        EXPECT_EQ(baseId(timeline, c.t), c.base);
    }
}

// Only overlays active at t are listed, bases never. They come out by layer ascending (negatives
// first), then by start. Entries with equal layer and start keep their list order.
TEST(OverlayOrder, ActiveOverlaysSortedByLayerThenStart) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        float t;
        const char* order;
    };
    // In the tie case w starts at 0 and comes first, then x and y, both starting at 1, in the
    // order they are listed.
    const Case cases[] = {
        {"layer, then start",
         {{"", "l2", 0, 0, true, 2}, {"", "l1s5", 5, 0, true, 1}, {"", "l1s3", 3, 0, true, 1}},
         6.0f,
         "l1s3 l1s5 l2"},
        {"negative layers first",
         {{"", "z", 0, 0, true, 0}, {"", "neg", 1, 0, true, -3}},
         2.0f,
         "neg z"},
        {"inactive overlays and bases are left out",
         {{"", "base", 0, 0},
          {"", "early", 0, 1, true},
          {"", "late", 9, 1, true},
          {"", "on", 1, 5, true}},
         2.0f,
         "on"},
        {"ties keep list order",
         {{"", "x", 1, 0, true, 4}, {"", "y", 1, 0, true, 4}, {"", "w", 0, 0, true, 4}},
         2.0f,
         "w x y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedTimeline timeline = makeTimeline(c.rows);
        EntryList all, overlays;
        allEntries(timeline, all);
        activeOverlays(all, c.t, overlays);
        EXPECT_EQ(idsOf(overlays), c.order);
    }
}

// Entries of scene "*" are overlays over the whole show: never a base nor a scene, and apart from
// the scenes' overlays, whatever their own "overlay" says.
TEST(ShowOverlays, BelongToNoScene) {
    // Traced at t 2.0: logo (-1 to 19) and title (1 to 3) are both show overlays, and title comes
    // first because layer 1 sorts before layer 2. Meanwhile ovr-a is the only scene overlay and
    // scene a, begun at 0, the only active scene. At -0.5 logo is active but "*" never counts as a
    // scene, and base-a is chosen as the earliest start though not yet active.
    LoadedTimeline timeline = makeTimeline({{"*", "logo", -1, 20, false, 2},
                                            {"a", "base-a", 0, 4},
                                            {"a", "ovr-a", 0, 4, true, 5},
                                            {"b", "base-b", 3, 4},
                                            {"*", "title", 1, 2, true, 1}});
    struct Case {
        float t;
        const char* base;
        const char* overlays;
        const char* showOverlays;
        const char* scenes;
    };
    // At 25.0 every entry has ended: base-b stays as the latest started base while the overlay,
    // show overlay and scene lists all come back empty.
    const Case cases[] = {
        {-0.5f, "base-a", "", "logo", ""},
        {2.0f, "base-a", "ovr-a", "title logo", "a@0"},
        {3.5f, "base-b", "ovr-a", "logo", "a@0 b@3"},
        {25.0f, "base-b", "", "", ""},
    };
    EntryList all, list;
    allEntries(timeline, all);
    std::vector<SceneMark> marks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(selectBaseEntry(all, c.t)->entry.id, c.base);
        activeOverlays(all, c.t, list);
        EXPECT_EQ(idsOf(list), c.overlays);
        activeShowOverlays(all, c.t, list);
        EXPECT_EQ(idsOf(list), c.showOverlays);
        activeScenes(timeline, c.t, marks);
        std::string names;
        for (const SceneMark& mark : marks)
            names += (names.empty() ? "" : " ") + mark.name + "@" +
                     std::to_string(static_cast<int>(mark.start));
        EXPECT_EQ(names, c.scenes);
    }
    // sceneList leaves out "*", giving only a and b. Jumping back from -0.5 stays on the first
    // scene, and jumping forward from 0.5 reaches b at 3.
    sceneList(timeline, marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].name, "a");
    EXPECT_EQ(marks[1].name, "b");
    EXPECT_EQ(sceneJumpTarget(timeline, -0.5f, -1).name, "a");
    EXPECT_EQ(sceneJumpTarget(timeline, 0.5f, 1).name, "b");
    EXPECT_TRUE(isShowOverlay(timeline[0].entry));
    EXPECT_FALSE(isShowOverlay(timeline[1].entry));
}

// Scene names compare whole and case-sensitively, so "Intro" is left out, and the scene's overlays
// (c) are included. The empty name selects the entries that belong to no scene.
TEST(SceneLists, EntriesOfSceneMatchTheNameExactly) {
    LoadedTimeline timeline = makeTimeline(
        {{"intro", "a", 0, 5}, {"Intro", "b", 0, 5}, {"intro", "c", 2, 5, true}, {"", "d", 0, 5}});
    EntryList list;
    entriesOfScene(timeline, "intro", list);
    EXPECT_EQ(idsOf(list), "a c");
    entriesOfScene(timeline, "", list);
    EXPECT_EQ(idsOf(list), "d");
}

// A scene starts at its earliest item's start and ends at the latest start plus duration: for a,
// items 4 to 6 and 1 to 11 give 1 and 11. The endless item of c adds only its start, 3, and an
// unknown scene gives 0 for both.
TEST(SceneLists, SceneTimesSpanEveryItemOfTheScene) {
    LoadedTimeline timeline =
        makeTimeline({{"a", "1", 4, 2}, {"a", "2", 1, 10}, {"b", "3", -5, 2}, {"c", "4", 3, 0}});
    EXPECT_FLOAT_EQ(sceneStartTime(timeline, "a"), 1.0f);
    EXPECT_FLOAT_EQ(sceneEndTime(timeline, "a"), 11.0f);
    // The end is a running maximum from 0, so a scene over before 0 ends at 0.
    EXPECT_FLOAT_EQ(sceneStartTime(timeline, "b"), -5.0f);
    EXPECT_FLOAT_EQ(sceneEndTime(timeline, "b"), 0.0f);
    EXPECT_FLOAT_EQ(sceneEndTime(timeline, "c"), 3.0f);
    EXPECT_FLOAT_EQ(sceneStartTime(timeline, "missing"), 0.0f);
    EXPECT_FLOAT_EQ(sceneEndTime(timeline, "missing"), 0.0f);
}

// Formats each mark as name@start with the start truncated to whole seconds, separated by single
// spaces; an empty list gives an empty string.
std::string marksOf(const std::vector<SceneMark>& marks) {
    std::string text;
    for (const SceneMark& mark : marks) {
        if (!text.empty()) text += ' ';
        text += mark.name + "@" + std::to_string(static_cast<int>(mark.start));
    }
    return text;
}

// At 7.0, l1 (6 to 16), m1, m2 and the endless l2 are active, g (0 to 1) has ended and free has no
// scene. Each scene appears once, carrying the earliest start over all its items, not the start of
// whichever item made it active.
TEST(SceneLists, ActiveScenesAreNamedOnceAndOrderedBySceneStart) {
    // Scene "late" has an item active early on, but its start is its earliest item's.
    LoadedTimeline timeline = makeTimeline({{"late", "l1", 6, 10},
                                            {"main", "m1", 2, 10},
                                            {"main", "m2", 3, 10, true},
                                            {"late", "l2", 0, 0, true},
                                            {"", "free", 0, 0},
                                            {"gone", "g", 0, 1}});
    std::vector<SceneMark> marks;
    activeScenes(timeline, 7.0f, marks);
    EXPECT_EQ(marksOf(marks), "late@0 main@2");
    // At 0.5 late and gone both start at 0, and late, whose first item is listed first, comes
    // before gone, so equal starts here do not fall back to the name order sceneList uses.
    activeScenes(timeline, 0.5f, marks);
    EXPECT_EQ(marksOf(marks), "late@0 gone@0");
    // At 20.0 only the endless l2 keeps a scene active.
    activeScenes(timeline, 20.0f, marks);
    EXPECT_EQ(marksOf(marks), "late@0");
    LoadedTimeline empty;
    activeScenes(empty, 1.0f, marks);
    EXPECT_TRUE(marks.empty());
}

// Each named scene is listed once at its earliest start, so b sits at 0 though it also has an item
// at 20. Ties at 10 go by name byte by byte, putting uppercase B before a and c. The unnamed entry
// 5 gives no mark.
TEST(SceneLists, SceneListSortsByStartThenName) {
    LoadedTimeline timeline = makeTimeline({{"c", "1", 10, 5},
                                            {"b", "2", 0, 5},
                                            {"a", "3", 10, 5},
                                            {"b", "4", 20, 5},
                                            {"", "5", 3, 5},
                                            {"B", "6", 10, 5}});
    std::vector<SceneMark> marks;
    sceneList(timeline, marks);
    EXPECT_EQ(marksOf(marks), "b@0 B@10 a@10 c@10");
}

// Scenes A, B, C and D start at 0, 10, 20 and 30; the unnamed overlay spans them all and plays no
// part. Going back more than 1 s into a scene restarts it, while 1 s or less goes to the scene
// before. A scene up to 0.05 s ahead already counts as current, so "next" from 19.95 passes C and
// lands on D.
TEST(SceneNavigation, JumpTargets) {
    LoadedTimeline timeline = makeTimeline({{"A", "a", 0, 10},
                                            {"B", "b", 10, 10},
                                            {"C", "c", 20, 10},
                                            {"D", "d", 30, 10},
                                            {"", "free", 0, 40, true}});
    struct Case {
        const char* what;
        float t;
        int32_t direction;
        const char* scene;
    };
    const Case cases[] = {
        {"previous 0.5 s into a scene goes back a scene", 20.5f, -1, "B"},
        {"previous 1.5 s into a scene restarts it", 21.5f, -1, "C"},
        {"previous exactly 1 s in still goes back", 21.0f, -1, "B"},
        {"previous on the first scene stays on it", 0.5f, -1, "A"},
        {"next", 12.0f, +1, "C"},
        {"next on the last scene stays on it", 35.0f, +1, "D"},
        {"a scene 0.05 s ahead is already current", 19.95f, +1, "D"},
        {"a scene 0.06 s ahead is not yet current", 19.94f, +1, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SceneMark target = sceneJumpTarget(timeline, c.t, c.direction);
        EXPECT_EQ(target.name, c.scene);
        // Every target carries the same start that sceneStartTime reports for its scene.
        EXPECT_FLOAT_EQ(target.start, sceneStartTime(timeline, c.scene));
    }
}

// The target then has an empty name and t itself, 4.5, as its start.
TEST(SceneNavigation, WithoutNamedScenesTheClockStays) {
    LoadedTimeline timeline = makeTimeline({{"", "a", 0, 10}});
    const SceneMark target = sceneJumpTarget(timeline, 4.5f, +1);
    EXPECT_EQ(target.name, "");
    EXPECT_FLOAT_EQ(target.start, 4.5f);
}

// The step is scaled by timeScale before it is added, 1.0 + 0.2 × 0.5 = 1.1. The frame counter
// grows by exactly one per call whatever the scale.
TEST(InstanceClocks, DrawingAdvancesByScaledStepAndOneFrame) {
    EffectInstance instance;
    instance.timeScale = 0.5f;
    instance.time = 1.0f;
    instance.frame = 7;
    advanceEntryClock(instance, 0.2f);
    EXPECT_FLOAT_EQ(instance.time, 1.1f);
    EXPECT_EQ(instance.frame, 8);
}

// Summed in float, 6000 steps of 1/60 s once came to 100.0069 s: the clock ran 7 ms ahead of
// the show after 100 s at 60 fps.
TEST(InstanceClocks, ManyStepsDoNotDrift) {
    // Each case compares the advanced time with steps / fps × timeScale computed in double, for
    // example 6000 / 60 × 0.3 = 30 s, and expects the frame counter to equal the number of calls.
    struct Case {
        int32_t fps;
        float timeScale;
        int32_t steps;
    } cases[] = {
        {60, 1.0f, 6000}, {60, 0.3f, 6000}, {30, 1.0f, 3000}, {120, 1.0f, 36000}, {1, 1.0f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, scale " << c.timeScale);
        EffectInstance instance;
        instance.timeScale = c.timeScale;
        for (int32_t i = 0; i < c.steps; ++i)
            advanceEntryClock(instance, 1.0f / static_cast<float>(c.fps));
        const double exact = double(c.steps) / c.fps * c.timeScale;
        // Two float steps at that time, where float sums were off by hundreds.
        EXPECT_NEAR(instance.time, exact, exact * 2.5e-7);
        EXPECT_EQ(instance.frame, c.steps);
    }
    // A clock set from outside between steps counts on from there.
    EffectInstance instance;
    advanceEntryClock(instance, 0.25f);
    instance.time = 10.0f;
    advanceEntryClock(instance, 0.25f);
    EXPECT_EQ(instance.time, 10.25f);
}

// Time is (t − start) × timeScale, and zero before the start. The frame is the unscaled elapsed
// time × 60, rounded away from zero: t 5 with start 2 gives 3 s and 180 frames. A negative scale
// gives negative time but positive frames, and a count past the int32 range, as with 1e30,
// saturates at its maximum.
TEST(InstanceClocks, ResyncedClockRunsFromTheEntryStartAtSixtyFrames) {
    struct Case {
        float t, start, timeScale;
        float time;
        int32_t frame;
    };
    const Case cases[] = {
        {5.0f, 2.0f, 1.0f, 3.0f, 180},
        {1.0f, 2.0f, 1.0f, 0.0f, 0},     // not started yet
        {2.5f, 0.0f, 2.0f, 5.0f, 150},   // the scale speeds up time, not frames
        {0.125f, 0.0f, 1.0f, 0.125f, 8}, // 7.5 frames round away from zero
        {3.0f, 0.0f, -1.0f, -3.0f, 180},
        {1e30f, 0.0f, 1.0f, 1e30f, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t << " start=" << c.start);
        const EntryClock clock = resyncedClock(c.t, c.start, c.timeScale);
        EXPECT_FLOAT_EQ(clock.time, c.time);
        EXPECT_EQ(clock.frame, c.frame);
    }
}

// At t 4, a with scale 2 gets (4 − 0) × 2 = 8 s and 240 frames, and b, starting at 8, is set to 0
// and 0. Each earlier value of 99 is overwritten.
TEST(InstanceClocks, ResyncSetsEveryInstanceWithItsOwnScale) {
    LoadedTimeline timeline = makeTimeline({{"", "a", 0, 5}, {"", "b", 8, 5}, {"", "c", 2, 1}});
    timeline[0].instance.timeScale = 2.0f;
    for (LoadedEntry& item : timeline) {
        item.instance.time = 99.0f;
        item.instance.frame = 99;
    }
    resyncEntryClocks(timeline, 4.0f);
    EXPECT_FLOAT_EQ(timeline[0].instance.time, 8.0f);
    EXPECT_EQ(timeline[0].instance.frame, 240);
    EXPECT_FLOAT_EQ(timeline[1].instance.time, 0.0f);
    EXPECT_EQ(timeline[1].instance.frame, 0);
    // Expired entries are set too, as if they had kept running.
    EXPECT_FLOAT_EQ(timeline[2].instance.time, 2.0f);
    EXPECT_EQ(timeline[2].instance.frame, 120);
}

// overlayBlend, and legacyBlend with a nonzero first argument or a true second one, give Additive
// only for the exact lowercase "additive". Any other case, trailing spaces or other mode gives
// Alpha, and legacyBlend with 0 and false gives Off whatever the mode.
TEST(BlendChoices, OnlyExactAdditiveIsAdditive) {
    struct Case {
        const char* mode;
        BlendChoice choice;
    };
    const Case cases[] = {
        {"additive", BlendChoice::Additive}, {"Additive", BlendChoice::Alpha},
        {"ADDITIVE", BlendChoice::Alpha},    {"additive ", BlendChoice::Alpha},
        {"alpha", BlendChoice::Alpha},       {"", BlendChoice::Alpha},
        {"multiply", BlendChoice::Alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(overlayBlend(c.mode), c.choice);
        EXPECT_EQ(legacyBlend(1, false, c.mode), c.choice);
        EXPECT_EQ(legacyBlend(0, true, c.mode), c.choice);
        EXPECT_EQ(legacyBlend(0, false, c.mode), BlendChoice::Off);
    }
}

// Unlike isEntryActive, the end is inclusive: delay 2 with duration 3 is drawn at clock 5.0 but
// not 5.01. A negative delay is drawn at clock 0 and still ends at the duration (delay −2,
// duration 3 ends at 3). Duration 0 draws forever from the delay.
TEST(LegacyItems, DrawnFromTheDelayToTheEndInclusive) {
    struct Case {
        float delay, duration, clock;
        bool drawn;
    };
    const Case cases[] = {
        {2.0f, 3.0f, 1.99f, false},  {2.0f, 3.0f, 2.0f, true},   {2.0f, 3.0f, 5.0f, true},
        {2.0f, 3.0f, 5.01f, false},  {-2.0f, 3.0f, 0.0f, true},  {-2.0f, 3.0f, 3.0f, true},
        {-2.0f, 3.0f, 3.01f, false}, {1.0f, 0.0f, 500.0f, true}, {1.0f, 0.0f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "delay=" << c.delay << " duration=" << c.duration << " clock=" << c.clock);
        TimelineEntry entry;
        entry.delay = c.delay;
        entry.duration = c.duration;
        EXPECT_EQ(isLegacyItemDrawn(entry, c.clock), c.drawn);
    }
}

} // namespace
} // namespace velmora
