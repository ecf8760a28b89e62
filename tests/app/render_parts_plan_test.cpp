// The pure side of renders in parts: where a start falls on the frame grid, the part record's
// text both ways, and the checks that parts make one range of one render.
#include <gtest/gtest.h>

#include "app/render_parts.h"

namespace velmora {
namespace {

// exportFirstFrame returns the frame index of start counted from showStart at fps, or -1 when
// start is not a whole number of frame steps past showStart. For example, 2.5 s with the show
// starting at 0.5 s at 30 fps is 2.0 × 30 = 60, but 3.05 s at 10 fps is 30.5 steps, so -1. One
// third of a second at 60 fps must still give 20 despite float rounding, and 1e7 s at 1000 fps
// gives 10000000000, which needs the 64-bit result.
TEST(RenderPartsPlan, FirstFrameOnTheGridOnly) {
    const struct {
        float start, showStart;
        int32_t fps;
        int64_t first;
    } cases[] = {
        {0.0f, 0.0f, 60, 0},      {5.0f, 0.0f, 10, 50},
        {7.3f, 0.0f, 10, 73},     {2.5f, 0.5f, 30, 60},
        {1.0f / 3, 0.0f, 60, 20}, {3.05f, 0.0f, 10, -1},
        {1.0f, 2.0f, 10, -1},     {1.0e7f, 0.0f, 1000, 10000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(exportFirstFrame(c.start, c.showStart, c.fps), c.first);
    }
}

TEST(RenderPartsPlan, PartRecordReadsBackWhatWasWritten) {
    // The show path goes last and holds ';' and '=', so reading it back shows that everything
    // after "show=" is taken as the path.
    const std::string text = partTagText("/shows/a;b=c/config.json", 24, 480, 20.0f, 3840, 2160);
    EXPECT_EQ(text, "fps=24;first=480;start=20;size=3840x2160;show=/shows/a;b=c/config.json");
    PartRecord part;
    ASSERT_TRUE(readPartTag(text, part));
    EXPECT_EQ(part.show, "/shows/a;b=c/config.json");
    EXPECT_EQ(part.fps, 24);
    EXPECT_EQ(part.first, 480);
    EXPECT_EQ(part.start, 20.0f);
    EXPECT_EQ(part.width, 3840);
    EXPECT_EQ(part.height, 2160);

    // Each of these must be refused as a whole, so no record is returned with some fields filled
    // from a bad tag.
    const char* broken[] = {
        "",
        "fps=24;first=480;start=20;size=3840x2160",          // no show
        "first=480;start=20;size=3840x2160;show=/a.json",    // no fps
        "fps=0;first=480;start=20;size=3840x2160;show=/a",   // fps out of range
        "fps=24;first=x;start=20;size=3840x2160;show=/a",    // not a number
        "fps=24;first=4;start=nan;size=3840x2160;show=/a",   // not a finite time
        "fps=24;first=4;start=2;size=3840;show=/a",          // no height
        "fps=24;first=4;start=2;size=16x16;show=",           // empty show
        "fps=24;first=4;start=2;size=16x16;garbage;show=/a", // a field without a value
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        PartRecord ignored;
        EXPECT_FALSE(readPartTag(text, ignored));
    }
}

// Every field but path, first and frames is the same for each part, so a case changes only the one
// field it tests.
PartRecord part(const char* path, int64_t first, int64_t frames) {
    PartRecord p;
    p.path = path;
    p.show = "/show/config.json";
    p.fps = 10;
    p.first = first;
    p.width = 64;
    p.height = 48;
    p.codec = "h264";
    p.frames = frames;
    p.rateNum = 10;
    p.extradata = {1, 2, 3};
    return p;
}

// Parts may come in any order: the first case gives b, a, c and still joins. Frame ranges in
// messages are inclusive, first to first + frames - 1, so a.mp4 from 0 with 10 frames is "frames
// 0-9".
TEST(RenderPartsPlan, ChecksNameTheFirstProblem) {
    PartRecord otherShow = part("o.mp4", 10, 5);
    otherShow.show = "/other/config.json";
    PartRecord otherRate = part("r.mp4", 10, 5);
    otherRate.fps = 30;
    otherRate.rateNum = 30;
    PartRecord otherCodec = part("v.mp4", 10, 5);
    otherCodec.codec = "vp9";
    PartRecord otherSettings = part("s.mp4", 10, 5);
    otherSettings.extradata = {1, 2, 4};
    const struct {
        std::vector<PartRecord> parts;
        const char* error; // empty: joins
    } cases[] = {
        {{part("b.mp4", 10, 5), part("a.mp4", 0, 10), part("c.mp4", 15, 1)}, ""},
        {{part("a.mp4", 40, 10)}, ""},
        {{}, "no part to join"},
        {{part("a.mp4", 0, 10), part("c.mp4", 12, 3)},
         "frames 10-11 are missing between a.mp4 (frames 0-9) and c.mp4 (frames 12-14)"},
        {{part("a.mp4", 0, 10), part("b.mp4", 9, 3)},
         "b.mp4 (frames 9-11) overlaps a.mp4 (frames 0-9)"},
        {{part("a.mp4", 0, 10), part("a.mp4", 0, 10)},
         "a.mp4 (frames 0-9) overlaps a.mp4 (frames 0-9)"},
        {{part("a.mp4", 0, 10), otherShow},
         "o.mp4 is of another show (/other/config.json, not /show/config.json)"},
        {{part("a.mp4", 0, 10), otherRate}, "r.mp4 is at 30 fps, not 10"},
        {{part("a.mp4", 0, 10), otherCodec}, "v.mp4 is vp9 video, not h264"},
        {{part("a.mp4", 0, 10), otherSettings},
         "s.mp4 was encoded with other settings (--crf or size) than a.mp4"},
        {{part("a.mp4", 0, 10), part("e.mp4", 10, 0)}, "e.mp4 has no frame"},
        {{part("a.mp4", -1, 10)},
         "a.mp4 does not begin on the frame grid of a render from the show's start (its "
         "--start is not a whole number of frame steps)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<PartRecord> parts = c.parts;
        std::string error;
        // checkJoinParts returns true exactly when it leaves error empty, and the message must
        // name only the first problem found.
        EXPECT_EQ(checkJoinParts(parts, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
        // After a successful join the vector is left sorted by first, with each part starting
        // right where the previous one ends.
        for (size_t i = 1; i < parts.size() && error.empty(); ++i)
            EXPECT_EQ(parts[i].first, parts[i - 1].first + parts[i - 1].frames);
    }
}

} // namespace
} // namespace velmora
