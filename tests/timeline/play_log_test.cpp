/*
 * These tests check the [PLAY] state line, which is printed only when the visible state differs
 * from the key kept in PlayLog, and the final-frame line, which is printed every time. Each test
 * builds a LoadedTimeline from rows, picks the base and active overlays at t as a native frame
 * does, and compares captured stdout with the exact text expected. Transition lines go through the
 * same PlayLog, so plain and transition frames compare against one shared key, and emptying
 * lastKey forces the next line out.
 */
#include "timeline/play_log.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "timeline_builder.h"

namespace velmora {
namespace {

using test::makeTimeline;

// stdout is flushed before the capture ends, so printf output still held in the buffer is
// included.
template <typename Fn> std::string printed(Fn&& fn) {
    testing::internal::CaptureStdout();
    fn();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// One plain frame's state line, as the native frame logs it.
std::string playFrame(PlayLog& log, LoadedTimeline& timeline, float t) {
    // The lists are rebuilt for each call, so the PlayLog is the only state carried from frame to
    // frame.
    return printed([&] {
        EntryList all, overlays;
        allEntries(timeline, all);
        activeOverlays(all, t, overlays);
        logPlayState(log, timeline, t, selectBaseEntry(all, t), overlays);
    });
}

// The bg base runs 0-10 s, the logo overlay 2-5 s on layer 1, an unnamed tunnel base starts at 5 s
// with duration 0, and the stars overlay runs 8-12 s on layer 2; rows left at the default type
// print as type=plasma.
LoadedTimeline showTimeline() {
    test::Row logo{"intro", "logo", 2, 3, true, 1};
    logo.type = "image";
    // Duration 0 places no end on it: it stays the base at 12 s, and its entry and scene times
    // both show 5.000s.
    test::Row tunnel{"", "", 5, 0};
    tunnel.type = "tunnel";
    test::Row stars{"outro", "stars", 8, 4, true, 2};
    return makeTimeline({{"intro", "bg", 0, 10}, logo, tunnel, stars});
}

// t itself is not part of the key: 1.0, 4.5 and 11.0 s print nothing because base, scene and
// overlays have not changed, and at 12 s the stars overlay, which ends at 12, is gone, so the line
// prints again.
TEST(PlayLine, PrintedOnlyWhenTheVisibleStateChanges) {
    LoadedTimeline timeline = showTimeline();
    PlayLog log;
    struct Step {
        float t;
        const char* output;
    };
    const Step steps[] = {
        {0.0f, "[PLAY] t=0.000s scene=intro sceneIn=0.000s sceneOut=10.000s base=bg type=plasma "
               "entryIn=0.000s entryOut=10.000s overlays=0\n"},
        {1.0f, ""},
        {2.0f, "[PLAY] t=2.000s scene=intro sceneIn=0.000s sceneOut=10.000s base=bg type=plasma "
               "entryIn=0.000s entryOut=10.000s overlays=1\n"
               "       [OVR] scene=intro id=logo type=image entryIn=2.000s entryOut=5.000s "
               "dur=3.000s layer=1\n"},
        {4.5f, ""},
        // The unnamed base takes over; its scene times are those of the unnamed entries.
        {5.0f, "[PLAY] t=5.000s scene=(none) sceneIn=5.000s sceneOut=5.000s base=(none) "
               "type=tunnel entryIn=5.000s entryOut=5.000s overlays=0\n"},
        {8.5f, "[PLAY] t=8.500s scene=(none) sceneIn=5.000s sceneOut=5.000s base=(none) "
               "type=tunnel entryIn=5.000s entryOut=5.000s overlays=1\n"
               "       [OVR] scene=outro id=stars type=plasma entryIn=8.000s entryOut=12.000s "
               "dur=4.000s layer=2\n"},
        {11.0f, ""},
        {12.0f, "[PLAY] t=12.000s scene=(none) sceneIn=5.000s sceneOut=5.000s base=(none) "
                "type=tunnel entryIn=5.000s entryOut=5.000s overlays=0\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "t=" << step.t);
        EXPECT_EQ(playFrame(log, timeline, step.t), step.output);
    }
}

TEST(PlayLine, AnEmptiedKeyPrintsTheSameStateAgain) {
    LoadedTimeline timeline = showTimeline();
    PlayLog log;
    EXPECT_NE(playFrame(log, timeline, 1.0f), "");
    EXPECT_EQ(playFrame(log, timeline, 1.5f), "");
    // Emptying the key makes the next frame print even though nothing visible has changed.
    log.lastKey.clear();
    EXPECT_EQ(playFrame(log, timeline, 1.5f),
              "[PLAY] t=1.500s scene=intro sceneIn=0.000s sceneOut=10.000s base=bg type=plasma "
              "entryIn=0.000s entryOut=10.000s overlays=0\n");
}

// Both bases are in scene s with no overlays, so only the id differs between 0 and 2 s, and that
// alone prints the line.
TEST(PlayLine, ABaseOfAnotherIdAloneIsAChange) {
    LoadedTimeline timeline = makeTimeline({{"s", "one", 0, 2}, {"s", "two", 2, 2}});
    PlayLog log;
    EXPECT_NE(playFrame(log, timeline, 0.0f), "");
    EXPECT_NE(playFrame(log, timeline, 2.0f), "");
    EXPECT_EQ(playFrame(log, timeline, 3.0f), "");
}

TEST(PlayLine, WithoutABaseOnlyTheCountIsPrinted) {
    // An overlay on its own has no base, so the line keeps only scene, base and the overlay count.
    LoadedTimeline timeline = makeTimeline({{"s", "glow", 0, 0, true}});
    PlayLog log;
    EXPECT_EQ(playFrame(log, timeline, 1.0f),
              "[PLAY] t=1.000s scene=(none) base=(none) overlays=1\n");
    // An empty timeline prints its line once; the second frame matches the key and prints nothing.
    LoadedTimeline empty;
    PlayLog emptyLog;
    EXPECT_EQ(playFrame(emptyLog, empty, 0.0f),
              "[PLAY] t=0.000s scene=(none) base=(none) overlays=0\n");
    EXPECT_EQ(playFrame(emptyLog, empty, 1.0f), "");
}

// Progress is left out of the key: 0.5 at 9 s prints nothing, while losing the incoming base at
// 9.5 s prints again with "[IN] (none)".
TEST(PlayLine, TransitionLinesIgnoreProgressAndShareTheKeyWithPlainLines) {
    LoadedTimeline timeline = makeTimeline({{"A", "a", 0, 10}, {"B", "b", 8, 10}});
    PlayLog log;
    const LoadedEntry* a = &timeline[0];
    const LoadedEntry* b = &timeline[1];
    auto transition = [&](float t, const LoadedEntry* inBase, float progress) {
        return printed(
            [&] { logTransitionState(log, timeline, t, "A", "B", a, inBase, progress); });
    };
    EXPECT_EQ(transition(8.0f, b, 0.0f),
              "[PLAY] t=8.000s transition 0.000 scene=A sceneIn=0.000s sceneOut=10.000s -> "
              "scene=B sceneIn=8.000s sceneOut=18.000s\n"
              "       [OUT] scene=A id=a type=plasma entryIn=0.000s entryOut=10.000s "
              "dur=10.000s layer=0\n"
              "       [IN] scene=B id=b type=plasma entryIn=8.000s entryOut=18.000s "
              "dur=10.000s layer=0\n");
    EXPECT_EQ(transition(9.0f, b, 0.5f), "");
    EXPECT_EQ(transition(9.5f, nullptr, 0.75f),
              "[PLAY] t=9.500s transition 0.750 scene=A sceneIn=0.000s sceneOut=10.000s -> "
              "scene=B sceneIn=8.000s sceneOut=18.000s\n"
              "       [OUT] scene=A id=a type=plasma entryIn=0.000s entryOut=10.000s "
              "dur=10.000s layer=0\n"
              "       [IN] (none)\n");
    // Back on the plain path the key differs, so the plain line prints.
    EXPECT_NE(playFrame(log, timeline, 10.0f), "");
}

// Unlike the play line, the final-frame line does not go through a PlayLog, so two identical calls
// print the same text twice.
TEST(FinalFrame, PrintedEveryTimeWithTheStateAtT) {
    LoadedTimeline timeline = showTimeline();
    const std::string expected =
        "[TIMELINE] Final frame t=3.000s scene=intro sceneIn=0.000s sceneOut=10.000s base=bg "
        "type=plasma entryIn=0.000s entryOut=10.000s overlays=1\n"
        "       [OVR] scene=intro id=logo type=image entryIn=2.000s entryOut=5.000s dur=3.000s "
        "layer=1\n";
    EXPECT_EQ(printed([&] { logFinalFrame(timeline, 3.0f); }), expected);
    EXPECT_EQ(printed([&] { logFinalFrame(timeline, 3.0f); }), expected);
    LoadedTimeline empty;
    EXPECT_EQ(printed([&] { logFinalFrame(empty, 2.5f); }),
              "[TIMELINE] Final frame t=2.500s scene=(none) base=(none) overlays=0\n");
}

} // namespace
} // namespace velmora
