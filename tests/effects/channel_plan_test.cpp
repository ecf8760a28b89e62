// Reading channel plans from channels.json and params.channels: every kind of source, the
// sampler settings with their defaults, overrides, and every malformed value with its problem.
#include "effects/channel_plan.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/locator.h"

namespace velmora {
namespace {

// Pass names map to indices in the order BufferA, BufferB, BufferC, BufferD, Image, CubeA, and
// each direction is checked. Any other name maps to -1, and an index out of range maps to an empty
// name.
TEST(ChannelPlanTest, PassNamesAndIndicesMatch) {
    const char* const names[] = {"BufferA", "BufferB", "BufferC", "BufferD", "Image", "CubeA"};
    for (int32_t i = 0; i < kPassCount; ++i) {
        EXPECT_EQ(channelPassIndex(names[i]), i);
        EXPECT_STREQ(channelPassName(i), names[i]);
    }
    // Lookup is case-sensitive: "image" is not the Image pass.
    EXPECT_EQ(channelPassIndex("image"), -1);
    EXPECT_EQ(channelPassIndex("BufferE"), -1);
    // An index out of range at either end gives an empty string rather than failing, so a caller
    // can print a name for any index.
    EXPECT_STREQ(channelPassName(kPassCount), "");
    EXPECT_STREQ(channelPassName(-1), "");
}

// Each value is read in the two forms a channel takes: a bare source, or an object with "source"
// plus sampler keys. Sampler keys that are left out default to the linear filter, clamp wrap and
// vflip true.
TEST(ChannelPlanTest, ReadsSourcesAndSamplers) {
    struct Case {
        const char* value;
        ChannelSource source;
        int32_t buffer;
        const char* path; // relative to the show folder
        ChannelFilter filter;
        ChannelWrap wrap;
        bool vflip;
    };
    // "#bufferA" to "#bufferD" become Buffer with index 0 to 3, null is Empty, and any other
    // string is a picture path. In the object form, "assets\\noise.png" decodes to a backslash
    // path and still comes out as the native form of "assets/noise.png".
    const Case cases[] = {
        {R"("#bufferA")", ChannelSource::Buffer, 0, "", ChannelFilter::Linear, ChannelWrap::Clamp,
         true},
        {R"("#bufferD")", ChannelSource::Buffer, 3, "", ChannelFilter::Linear, ChannelWrap::Clamp,
         true},
        {R"("#music")", ChannelSource::Music, 0, "", ChannelFilter::Linear, ChannelWrap::Clamp,
         true},
        {R"("#keyboard")", ChannelSource::Keyboard, 0, "", ChannelFilter::Linear,
         ChannelWrap::Clamp, true},
        {"null", ChannelSource::Empty, 0, "", ChannelFilter::Linear, ChannelWrap::Clamp, true},
        {R"("assets/noise.png")", ChannelSource::Picture, 0, "assets/noise.png",
         ChannelFilter::Linear, ChannelWrap::Clamp, true},
        {R"({"source": "assets\\noise.png", "filter": "nearest", "wrap": "repeat",
             "vflip": false})",
         ChannelSource::Picture, 0, "assets/noise.png", ChannelFilter::Nearest, ChannelWrap::Repeat,
         false},
        {R"({"source": "#bufferB", "filter": "mipmap"})", ChannelSource::Buffer, 1, "",
         ChannelFilter::Mipmap, ChannelWrap::Clamp, true},
        {R"({"source": null, "wrap": "clamp", "filter": "linear"})", ChannelSource::Empty, 0, "",
         ChannelFilter::Linear, ChannelWrap::Clamp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ChannelPlan plan;
        std::vector<ChannelProblem> problems;
        // The value is spliced in as BufferC's iChannel2, so the choice is read back from
        // passes[2][2]: BufferC is pass 2 and iChannel2 is slot 2.
        const JsonValue object =
            parseJson(std::string(R"({"BufferC": {"iChannel2": )") + c.value + "}}");
        // No position table is given. "show" is the folder that relative picture paths are joined
        // to.
        applyChannelObject(object, nullptr, "show", plan, problems);
        // gtest streams the message only when the expectation fails, so front() is reached only
        // when there is a problem to show.
        EXPECT_TRUE(problems.empty()) << problems.front().text;
        // A plan is marked bound whenever an object was read, whatever that object set.
        EXPECT_TRUE(plan.bound);
        const ChannelChoice& choice = plan.passes[2][2];
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.buffer, c.buffer);
        // A picture path is joined to the show folder after its separators are made native. Other
        // sources keep an empty path.
        EXPECT_EQ(choice.path,
                  c.path[0] ? joinPath("show", toNativeSeparators(c.path)) : std::string());
        EXPECT_EQ(choice.filter, c.filter);
        EXPECT_EQ(choice.wrap, c.wrap);
        EXPECT_EQ(choice.vflip, c.vflip);
        // Nothing else is touched.
        EXPECT_EQ(plan.passes[2][1].source, ChannelSource::Empty);
        EXPECT_EQ(plan.passes[kImagePass][2].source, ChannelSource::Empty);
    }
}

// Each case holds one mistake and must give exactly one problem, with its text and its position.
// Every case is run twice, once with a position table and once without.
TEST(ChannelPlanTest, ReportsWhatItCannotReadWhereItIsWrittenAndKeepsTheRest) {
    struct Case {
        const char* object;
        const char* problem;
        const char* at; // the problem's column is where this text first begins
    };
    const Case cases[] = {
        {R"({"Sound": {}})", R"(unknown pass "Sound")", R"("Sound")"},
        {R"({"Image": "#bufferA"})", "Image is not an object", R"("#bufferA")"},
        {R"({"Image": {"iChannel4": "#bufferA"}})", R"(Image: unknown channel "iChannel4")",
         R"("iChannel4")"},
        {R"({"Image": {"iChannel0": "#bufferE"}})", R"(Image.iChannel0: unknown source "#bufferE")",
         R"("#bufferE")"},
        {R"({"Image": {"iChannel0": 3}})", "Image.iChannel0: source is not a string", "3"},
        {R"({"Image": {"iChannel0": ""}})", "Image.iChannel0: source is not a string", R"("")"},
        {R"({"Image": {"iChannel0": {"source": "#bufer"}}})",
         R"(Image.iChannel0: unknown source "#bufer")", R"("#bufer")"},
        {R"({"Image": {"iChannel0": {"source": "#bufferA", "filter": "soft"}}})",
         R"(Image.iChannel0: unknown filter "soft")", R"("soft")"},
        {R"({"Image": {"iChannel0": {"source": "#bufferA", "wrap": "mirror"}}})",
         R"(Image.iChannel0: unknown wrap "mirror")", R"("mirror")"},
        {R"({"Image": {"iChannel0": {"source": "#bufferA", "vflip": "yes"}}})",
         "Image.iChannel0: vflip is not true or false", R"("yes")"},
        {R"({"Image": {"iChannel0": {"source": "#bufferA", "type": "buffer"}}})",
         R"(Image.iChannel0: unknown key "type")", R"("type")"},
        {R"({"Image": {"iChannel0": ["a.png", "b.png"]}})",
         "Image.iChannel0: a cube map is a list of 6 pictures, not 2", R"(["a.png")"},
        {R"({"Image": {"iChannel0": {"source": ["a", "b", "c", "d", "e", 6]}}})",
         "Image.iChannel0: cube map face 6 is not a picture path", R"(["a")"},
        {R"({"CubeA": {"iChannel0": "#cubeB"}})", R"(CubeA.iChannel0: unknown source "#cubeB")",
         R"("#cubeB")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The strict parser also records where each value starts. The assertion keeps every case
        // valid JSON, so each problem comes from the channel reader and not from the parser.
        const StrictJson document = parseStrictJson(c.object);
        ASSERT_TRUE(document.ok);
        for (const JsonPositions* where : {&document.positions, (const JsonPositions*)nullptr}) {
            ChannelPlan plan;
            // Image iChannel0 is first set to a source that no case sets. This shows that a
            // rejected entry neither overwrites nor clears an earlier choice.
            plan.passes[kImagePass][0].source = ChannelSource::Music;
            std::vector<ChannelProblem> problems;
            applyChannelObject(document.root, where, "show", plan, problems);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].text, c.problem);
            EXPECT_EQ(problems[0].at.line, 1);
            const size_t column = where ? std::string(c.object).find(c.at) + 1 : 1;
            EXPECT_EQ(problems[0].at.column, static_cast<int32_t>(column));
            // The plan is bound even though its only entry was rejected.
            EXPECT_TRUE(plan.bound);
            EXPECT_EQ(plan.passes[kImagePass][0].source, ChannelSource::Music);
        }
    }

    // A root that is not an object sets nothing, leaves the plan unbound and gives exactly one
    // problem.
    ChannelPlan plan;
    std::vector<ChannelProblem> problems;
    applyChannelObject(parseJson("[1, 2]"), nullptr, "show", plan, problems);
    EXPECT_FALSE(plan.bound);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text, "not a JSON object");
}

// Six pictures make a cube map whose faces keep their top row at t = 0 unless vflip says
// otherwise; "#cubeA" reads the cube-map pass, whose own channels are those of "CubeA".
TEST(ChannelPlanTest, ReadsCubeMaps) {
    // In the raw string, "sky\\nz.png" is a JSON-escaped backslash. The last face is therefore
    // sky, a backslash, then nz.png, and not a newline.
    const char* const faces =
        R"(["px.png", "nx.png", "py.png", "ny.png", "pz.png", "sky\\nz.png"])";
    struct Case {
        std::string value;
        ChannelSource source;
        bool vflip;
        ChannelFilter filter;
    };
    // A bare list keeps vflip false, and the object form can turn vflip on and choose the filter.
    // "#cubeA" keeps the channel default of vflip true.
    const Case cases[] = {
        {faces, ChannelSource::CubeMap, false, ChannelFilter::Linear},
        {std::string(R"({"source": )") + faces + R"(, "vflip": true, "filter": "mipmap"})",
         ChannelSource::CubeMap, true, ChannelFilter::Mipmap},
        {R"("#cubeA")", ChannelSource::CubeBuffer, true, ChannelFilter::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ChannelPlan plan;
        std::vector<ChannelProblem> problems;
        // The value is placed as CubeA's iChannel3, so it is read back from passes[kCubePass][3].
        applyChannelObject(parseJson(R"({"CubeA": {"iChannel3": )" + c.value + "}}"), nullptr,
                           "show", plan, problems);
        EXPECT_TRUE(problems.empty()) << problems.front().text;
        const ChannelChoice& choice = plan.passes[kCubePass][3];
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.vflip, c.vflip);
        EXPECT_EQ(choice.filter, c.filter);
        if (c.source == ChannelSource::CubeMap) {
            // Faces keep their list order and are joined to the show folder like single pictures.
            // The backslash in the sixth face becomes the native separator.
            EXPECT_EQ(choice.faces[0], joinPath("show", "px.png"));
            EXPECT_EQ(choice.faces[5], joinPath("show", toNativeSeparators("sky/nz.png")));
        }
    }
}

// A second object changes only the channels it names. Each channel it names is replaced whole,
// source and sampler together.
TEST(ChannelPlanTest, LaterObjectsOverrideSingleChannels) {
    ChannelPlan plan;
    std::vector<ChannelProblem> problems;
    applyChannelObject(parseJson(R"({"Image": {"iChannel0": "#bufferA", "iChannel1": "#music"}})"),
                       nullptr, "show", plan, problems);
    applyChannelObject(parseJson(R"({"Image": {"iChannel1": {"source": "#bufferB",
                                                              "filter": "nearest"}}})"),
                       nullptr, "show", plan, problems);
    // Problems from both calls collect in the same vector, so an empty vector means neither call
    // reported one.
    EXPECT_TRUE(problems.empty());
    // iChannel0, which the second object leaves out, keeps the "#bufferA" set by the first.
    EXPECT_EQ(plan.passes[kImagePass][0].source, ChannelSource::Buffer);
    EXPECT_EQ(plan.passes[kImagePass][0].buffer, 0);
    EXPECT_EQ(plan.passes[kImagePass][1].source, ChannelSource::Buffer);
    EXPECT_EQ(plan.passes[kImagePass][1].buffer, 1);
    EXPECT_EQ(plan.passes[kImagePass][1].filter, ChannelFilter::Nearest);
}

} // namespace
} // namespace velmora
