/*
 * Checks the layout arithmetic of the player's time bar and error panel: how show times are
 * written, how timeline entries merge into scene spans, which texts and rectangles layoutTimeBar
 * places at a given window size, and how clicks and drags on the strip become seek times. Each
 * test fills a TimeBarInput, or passes a message for the panel, calls the layout function and
 * compares what it wrote into a layout object that is reused across cases. timeBarHit,
 * timeBarTimeAt and followBarPointer read a layout made earlier, so layoutTimeBar runs before
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/time_bar.h"
#include "text/builtin_font.h"

namespace velmora {
namespace {

// Sets only the scene, start and duration; every other field keeps its default.
TimelineEntry entry(const char* scene, float start, float duration) {
    TimelineEntry e;
    e.scene = scene;
    e.start = start;
    e.duration = duration;
    return e;
}

// Only the first length characters of the slot's buffer belong to the text; the rest is cut off.
std::string textOf(const TimeBarLayout& layout, BarTextSlot slot) {
    const BarText& text = layout.texts[static_cast<size_t>(slot)];
    return std::string(text.text.data(), static_cast<size_t>(text.length));
}

TEST(TimeBar, ShowTimeReadsMinutesSecondsAndHundredths) {
    // Rounding to hundredths carries upward, so 59.999 reads 1:00.00. A negative time shows its
    // sign only when it rounds to a non-zero value, so -0.001 reads 0:00.00. Minutes do not wrap
    // at the hour: 3600 reads 60:00.00. 1e30 reads as 166666666 minutes and 40 seconds, which is
    // 10^10 seconds and fits the buffer.
    const struct {
        float t;
        const char* text;
    } cases[] = {{0.0f, "0:00.00"},     {1.5f, "0:01.50"},           {65.25f, "1:05.25"},
                 {59.999f, "1:00.00"},  {-2.5f, "-0:02.50"},         {-0.001f, "0:00.00"},
                 {3600.0f, "60:00.00"}, {1.0e30f, "166666666:40.00"}};
    for (const auto& c : cases) {
        // Zero-filled, so the string compare stops at the end of whatever formatShowTime wrote.
        std::array<char, 64> out{};
        formatShowTime(c.t, out);
        EXPECT_STREQ(out.data(), c.text) << c.t;
    }
}

TEST(TimeBar, ScenesSpanTheirEntriesInOrderOfStart) {
    const VisualRange range{0.0f, 30.0f, 30.0f};
    // Entries merge by scene name, and each span runs from the earliest start to the latest end.
    // Main's 10–15 and 12–20 give 10–20, and intro's 0–4 and 2–8 give 0–8. The unnamed entry makes
    // no span. Outro has no duration and is expected to reach 30, the end of the range. Spans come
    // out ordered by start although the entries are not.
    const std::vector<TimelineEntry> entries = {
        entry("main", 10.0f, 5.0f), entry("intro", 0.0f, 4.0f), entry("main", 12.0f, 8.0f),
        entry("", 0.0f, 30.0f),     entry("intro", 2.0f, 6.0f), entry("outro", 20.0f, 0.0f)};
    const std::vector<SceneSpan> spans = sceneSpans(entries, range);
    ASSERT_EQ(spans.size(), 3u);
    const struct {
        const char* name;
        float start, end;
    } expected[] = {{"intro", 0.0f, 8.0f}, {"main", 10.0f, 20.0f}, {"outro", 20.0f, 30.0f}};
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].name, expected[i].name);
        EXPECT_EQ(spans[i].start, expected[i].start);
        EXPECT_EQ(spans[i].end, expected[i].end);
    }
}

// The texts of one frame: which appear, what they say, left to right on one row.
TEST(TimeBar, TextsSayTheTimeRateSceneBeatAndPause) {
    const std::vector<SceneSpan> scenes = {{"intro", 0.0f, 8.0f}, {"main", 8.0f, 20.0f}};
    struct Case {
        float time;
        float frameSeconds;
        bool paused;
        float bpm, beatOffset, startOffset;
        const char *timeText, *rate, *scene, *beat, *pausedText;
    };
    // Beats count four to a bar. At 9 s and 120 bpm that is 18 beats: bar 18 / 4 + 1 = 5, beat 18
    // % 4 + 1 = 3. The third case has 0 + 1.0 - 0.25 = 0.75 s, or 1.5 beats, giving bar 1 beat 2.
    // The fourth has 0.1 - 2.0 = -1.9 s, which floors to beat -2, giving bar 0 beat 3. At 1e30 bpm
    // the count tops out at 10^9 beats, giving bar 250000001 beat 1. A frame time of zero gives no
    // rate.
    const Case cases[] = {
        {1.25f, 1.0f / 60.0f, false, 0.0f, 0.0f, 0.0f, "0:01.25", "60.0 fps 16.7 ms", "intro", "",
         ""},
        {9.0f, 0.04f, true, 120.0f, 0.0f, 0.0f, "0:09.00", "25.0 fps 40.0 ms", "main",
         "bar 5 beat 3", "paused"},
        // The beat counts music time: show time plus the offset, less the first beat.
        {0.0f, 0.0f, false, 120.0f, 0.25f, 1.0f, "0:00.00", "-- fps", "intro", "bar 1 beat 2", ""},
        {0.1f, 0.02f, false, 60.0f, 2.0f, 0.0f, "0:00.10", "50.0 fps 20.0 ms", "intro",
         "bar 0 beat 3", ""},
        // Past the last scene: no scene text.
        {25.0f, 0.02f, false, 1.0e30f, 0.0f, 0.0f, "0:25.00", "50.0 fps 20.0 ms", "",
         "bar 250000001 beat 1", ""},
    };
    // One layout serves every case, so each call must rewrite every slot, including those that end
    // up empty.
    TimeBarLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeText);
        TimeBarInput in;
        in.width = 1280;
        in.height = 720;
        in.time = c.time;
        in.frameSeconds = c.frameSeconds;
        in.paused = c.paused;
        in.bpm = c.bpm;
        in.beatOffset = c.beatOffset;
        in.startOffset = c.startOffset;
        // The range ends with the last scene, so the 25 s case lies past both scenes and gets no
        // scene text.
        in.range = VisualRange{0.0f, 20.0f, 20.0f};
        in.scenes = &scenes;
        layoutTimeBar(in, layout);
        EXPECT_EQ(textOf(layout, BarTextSlot::Time), c.timeText);
        EXPECT_EQ(textOf(layout, BarTextSlot::Rate), c.rate);
        EXPECT_EQ(textOf(layout, BarTextSlot::Scene), c.scene);
        EXPECT_EQ(textOf(layout, BarTextSlot::Beat), c.beat);
        EXPECT_EQ(textOf(layout, BarTextSlot::Paused), c.pausedText);
        // One row, above the strip, each text after the one before with two cells between.
        float x = 0.0f;
        for (const BarText& text : layout.texts) {
            if (text.length == 0) continue;
            EXPECT_GE(text.x, x);
            EXPECT_EQ(text.y, layout.background.y + 4.0f * layout.scale);
            EXPECT_LT(text.y + kBuiltinGlyphRows * layout.scale, layout.strip.y);
            x = text.x + static_cast<float>(text.length + 2) * kBuiltinCellWidth * layout.scale;
        }
    }
}

// Where the bar and its strip lie at each window size, and what the strip shows.
TEST(TimeBar, StripPlacesScenesLoopAndPlayheadOnTheShowsLength) {
    const std::vector<SceneSpan> scenes = {{"intro", 0.0f, 10.0f}, {"main", 10.0f, 40.0f}};
    struct Case {
        int32_t width, height;
        float scale;
        BarRect background, strip;
    };
    // The scale is 1 at heights 20 to 360, 2 at 720 and 3 at 1080. The bar is 27 times the scale
    // high at the window's bottom, or at y 0 when it does not fit. The strip sits 15 times the
    // scale below the bar's top, is inset 4 times the scale on each side and is 8 times the scale
    // high. At 1280x720 (scale 2) the bar y is 720 - 54 = 666, the strip y is 666 + 30 = 696 and
    // its width is 1280 - 16 = 1264. A window 4 pixels wide leaves no width.
    const Case cases[] = {
        {1280, 720, 2.0f, {0, 666, 1280, 54}, {8, 696, 1264, 16}},
        {640, 360, 1.0f, {0, 333, 640, 27}, {4, 348, 632, 8}},
        {1920, 1080, 3.0f, {0, 999, 1920, 81}, {12, 1044, 1896, 24}},
        // A window lower than the bar: the bar from the top, cut off by the window.
        {64, 20, 1.0f, {0, 0, 64, 27}, {4, 15, 56, 8}},
        {4, 200, 1.0f, {0, 173, 4, 27}, {4, 188, 0, 8}},
    };
    TimeBarLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TimeBarInput in;
        in.width = c.width;
        in.height = c.height;
        in.time = 30.0f;
        in.range = VisualRange{0.0f, 40.0f, 40.0f};
        // On a 40 s show, the checks below expect the loop to start half-way along the strip and
        // cover a quarter of it (20 to 30 s), and the playhead at 30 s to be centred at three
        // quarters.
        in.loop = LoopSection{true, true, 20.0f, 30.0f};
        in.scenes = &scenes;
        layoutTimeBar(in, layout);
        EXPECT_EQ(layout.scale, c.scale);
        for (const auto& [got, want] :
             {std::pair{layout.background, c.background}, std::pair{layout.strip, c.strip}}) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.w, want.w);
            EXPECT_EQ(got.h, want.h);
        }
        const BarRect& strip = layout.strip;
        // A zero-width strip gets no scenes, no loop and no playhead.
        if (strip.w == 0.0f) {
            EXPECT_TRUE(layout.scenes.empty());
            EXPECT_FALSE(layout.hasPlayhead);
            EXPECT_FALSE(layout.hasLoop);
            continue;
        }
        ASSERT_EQ(layout.scenes.size(), 2u);
        // Scene rectangles are proportional to time: intro's 10 of 40 seconds is a quarter of the
        // strip, and main fills the rest up to the right edge.
        EXPECT_FLOAT_EQ(layout.scenes[0].x, strip.x);
        EXPECT_FLOAT_EQ(layout.scenes[0].w, strip.w / 4.0f);
        EXPECT_FLOAT_EQ(layout.scenes[1].x, strip.x + strip.w / 4.0f);
        EXPECT_FLOAT_EQ(layout.scenes[1].x + layout.scenes[1].w, strip.x + strip.w);
        ASSERT_TRUE(layout.hasLoop);
        EXPECT_FLOAT_EQ(layout.loop.x, strip.x + strip.w / 2.0f);
        EXPECT_FLOAT_EQ(layout.loop.w, strip.w / 4.0f);
        ASSERT_TRUE(layout.hasPlayhead);
        EXPECT_FLOAT_EQ(layout.playhead.x + layout.playhead.w / 2.0f, strip.x + strip.w * 0.75f);
    }
}

// With no B point the loop mark is a single pixel at A: 5 of 10 seconds puts it in the strip's
// middle. With an empty range nothing is placed, and any x maps to time 0.
TEST(TimeBar, LoopMarkWithoutBAndNothingToScaleWithoutLength) {
    const std::vector<SceneSpan> scenes = {{"only", 0.0f, 10.0f}};
    TimeBarInput in;
    in.width = 640;
    in.height = 360;
    in.scenes = &scenes;
    in.range = VisualRange{0.0f, 10.0f, 10.0f};
    in.loop = LoopSection{true, false, 5.0f, 0.0f};
    TimeBarLayout layout;
    layoutTimeBar(in, layout);
    ASSERT_TRUE(layout.hasLoop);
    EXPECT_FLOAT_EQ(layout.loop.x, layout.strip.x + layout.strip.w / 2.0f);
    EXPECT_FLOAT_EQ(layout.loop.w, 1.0f);

    // Value-initialised, so the range has no length to scale by.
    in.range = VisualRange{};
    layoutTimeBar(in, layout);
    EXPECT_TRUE(layout.scenes.empty());
    EXPECT_FALSE(layout.hasLoop);
    EXPECT_FALSE(layout.hasPlayhead);
    EXPECT_EQ(timeBarTimeAt(layout, in.range, 300.0f), 0.0f);
}

// A click's x on the strip is the share of the show's length; the ends clamp as a seek does.
TEST(TimeBar, ClickOnTheStripMeansAShowTime) {
    TimeBarInput in;
    in.width = 640;
    in.height = 360; // the strip runs from x 4 to 636 and y 348 to 356
    in.range = VisualRange{10.0f, 90.0f, 80.0f};
    TimeBarLayout layout;
    layoutTimeBar(in, layout);
    // The strip maps 632 pixels to 80 s, starting at 10 s: x 162 gives 10 + 158 / 632 * 80 = 30.
    // Hits reach 4 pixels above and below the strip (y 344 to 360) but not past its ends in x.
    // Times outside the strip clamp to 10 s and to just below 90 s; even x -1e30 gives 10.
    const struct {
        float x, y;
        bool hit;
        float time;
    } cases[] = {
        {4.0f, 350.0f, true, 10.0f},      {320.0f, 350.0f, true, 50.0f},
        {162.0f, 348.0f, true, 30.0f},    {636.0f, 356.0f, true, 89.999f},
        {320.0f, 344.0f, true, 50.0f},    {320.0f, 360.0f, true, 50.0f},
        {320.0f, 343.0f, false, 50.0f},   {320.0f, 361.0f, false, 50.0f},
        {2.0f, 350.0f, false, 10.0f},     {638.0f, 350.0f, false, 89.999f},
        {-1.0e30f, 348.0f, false, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(timeBarHit(layout, c.x, c.y), c.hit);
        EXPECT_NEAR(timeBarTimeAt(layout, in.range, c.x), c.time, 1e-4f);
    }
}

// Presses, drags and releases, one frame's events at a time: what each asks for.
TEST(TimeBar, PressAndDragOnTheStripSeekReleaseEndsTheDrag) {
    TimeBarInput in;
    in.width = 640;
    in.height = 360; // the strip runs from x 4 to 636 and y 348 to 356: 8 s per 632 pixels
    in.range = VisualRange{0.0f, 8.0f, 8.0f};
    TimeBarLayout layout;
    layoutTimeBar(in, layout);
    // Only the kind and position are set; the last case uses a default-built event instead.
    const auto event = [](WindowEventKind kind, int32_t x, int32_t y) {
        WindowEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        return e;
    };
    const WindowEventKind down = WindowEventKind::MouseDown;
    const WindowEventKind move = WindowEventKind::MouseMove;
    const WindowEventKind up = WindowEventKind::MouseUp;
    struct Case {
        const char* what;
        bool shown;
        bool draggingBefore;
        std::vector<WindowEvent> events;
        bool seek;
        float to;
        bool draggingAfter;
    };
    // At 8 s per 632 pixels, x 162 is 158 / 632 * 8 = 2 s and x 320 is 4 s. A press on the strip
    // seeks and starts a drag. While dragging, moves seek wherever the pointer is, clamped to just
    // under 8 s. A release ends the drag, so a move after it asks for nothing. A press off the
    // strip, or with the bar hidden, starts nothing.
    const Case cases[] = {
        {"a click", true, false, {event(down, 162, 350), event(up, 162, 350)}, true, 2.0f, false},
        {"a press, then a drag",
         true,
         false,
         {event(down, 4, 350), event(move, 320, 100)},
         true,
         4.0f,
         true},
        {"a drag goes on off the strip, clamped",
         true,
         true,
         {event(move, 2000, 0)},
         true,
         7.999f,
         true},
        {"a release ends it",
         true,
         true,
         {event(up, 320, 350), event(move, 162, 350)},
         false,
         0.0f,
         false},
        {"moves without a press", true, false, {event(move, 320, 350)}, false, 0.0f, false},
        {"a press off the strip",
         true,
         false,
         {event(down, 320, 200), event(move, 320, 350)},
         false,
         0.0f,
         false},
        {"the bar hidden", false, false, {event(down, 320, 350)}, false, 0.0f, false},
        {"keys", true, false, {WindowEvent{}}, false, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // dragging carries the drag state in and out. to starts at 0, and the cases that ask for
        // no seek expect it still at 0.
        bool dragging = c.draggingBefore;
        float to = 0.0f;
        EXPECT_EQ(followBarPointer(layout, in.range, c.shown, c.events, dragging, to), c.seek);
        EXPECT_NEAR(to, c.to, 1e-4f);
        EXPECT_EQ(dragging, c.draggingAfter);
    }
}

// An error message wrapped at the window's width and cut at its height.
TEST(TimeBar, ErrorPanelWrapsAndCutsTheMessage) {
    struct Case {
        const char* what;
        std::string message;
        int32_t width, height;
        std::vector<std::string> lines;
    };
    const std::string longLine(45, 'x');
    // Cells are 6 pixels wide and rows 9 pixels high inside a 4-pixel margin. 100 pixels fit (100
    // - 8) / 6 = 15 characters, so 45 x's make three full lines. Empty lines inside the message
    // stay; a \r before a newline and empty lines at the end do not. At a height of 10 pixels, (10
    // - 8) / 9 leaves no rows.
    const Case cases[] = {
        {"two lines", "a.frag\n0:3(1): error: oops\n", 640, 360, {"a.frag", "0:3(1): error: oops"}},
        // 640 pixels hold (640 - 8) / 6 = 105 characters; 100 pixels hold 15.
        {"wrapped",
         longLine,
         100,
         360,
         {std::string(15, 'x'), std::string(15, 'x'), std::string(15, 'x')}},
        {"empty lines kept inside", "a\n\nb\r\n\n", 640, 360, {"a", "", "b"}},
        // (40 - 8) / 9 = 3 rows.
        {"cut at the height", "1\n2\n3\n4\n5", 640, 40, {"1", "2", "3"}},
        {"no room", "1\n2", 640, 10, {}},
        {"nothing", "", 640, 360, {}},
    };
    // Reused across cases, so each call must replace the lines of the case before.
    ErrorPanelLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        layoutErrorPanel(c.message, c.width, c.height, layout);
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        size_t longest = 0;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const PanelLine& line = layout.lines[i];
            // Lines are offsets into the message, so each one is checked by cutting the message
            // itself.
            EXPECT_EQ(c.message.substr(line.offset, line.length), c.lines[i]);
            EXPECT_EQ(line.x, 4.0f);
            EXPECT_EQ(line.y, 4.0f + 9.0f * static_cast<float>(i));
            longest = std::max(longest, c.lines[i].size());
        }
        if (c.lines.empty()) {
            EXPECT_EQ(layout.background.w, 0.0f);
            continue;
        }
        // The background is as wide as the longest line plus 8 pixels, and 9 pixels per line plus
        // 6 high. Two lines of at most 19 characters give 122 by 24.
        EXPECT_EQ(layout.background.w, static_cast<float>(longest) * 6.0f + 8.0f);
        EXPECT_EQ(layout.background.h, 9.0f * static_cast<float>(c.lines.size()) + 6.0f);
    }
}

} // namespace
} // namespace velmora
