// What an import makes of each kind of input the site saves: the channel it binds (read back
// through the channels.json reader the player uses) and the line that says what stayed behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shadertoy_import.h"
#include "effects/channel_plan.h"

namespace velmora {
namespace {

// Wraps the given input text as the only entry of Image's inputs, inside a "Shader" object that
// also has Buffer A (output id in the string form "4dXGR8"), Buffer B (numeric output id 258) and
// a cube-map pass (output "4dX3Rr"), so every case resolves against the same set of passes.
std::string programWithInput(const std::string& input) {
    return R"({"Shader": {"info": {"name": "Probe"}, "renderpass": [
        {"name": "Buffer A", "type": "buffer", "code": "a", "inputs": [],
         "outputs": [{"id": "4dXGR8", "channel": 0}]},
        {"name": "Buffer B", "type": "buffer", "code": "b", "inputs": [],
         "outputs": [{"id": 258, "channel": 0}]},
        {"name": "Cube A", "type": "cubemap", "code": "c", "inputs": [],
         "outputs": [{"id": "4dX3Rr", "channel": 0}]},
        {"name": "Image", "type": "image", "code": "main", "inputs": [)" +
           input + R"(], "outputs": []}]}})";
}

// Exact, case-sensitive match on the planned path; the pointer is into show.files and is valid
// only while that ShowImport lives. Returns nullptr when no planned file has the path.
const ImportedFile* findFile(const ShowImport& show, const std::string& path) {
    for (const ImportedFile& file : show.files) {
        if (file.path == path) return &file;
    }
    return nullptr;
}

// Each case puts one input on Image's iChannel1 and checks both the channel the written
// channels.json binds there and the note for anything that could not be brought along.
TEST(ShadertoyImportPlan, EachKindOfInputBindsOrStaysBehind) {
    struct Case {
        const char* name;
        const char* input; // on Image's iChannel1
        ChannelSource source;
        // Compared only when source is Buffer; the other rows hold 0 here, but that value is never
        // checked.
        int32_t buffer;
        ChannelFilter filter;
        ChannelWrap wrap;
        bool vflip;
        // Matched as a substring of the single note, so a row can check just the telling part,
        // such as the placeholder file name "assets/images/probe-1.png" for a src that is only
        // dots and slashes.
        const char* note; // part of the line saying what stayed behind; "" for none
    };
    // Rows without a "sampler" all expect Linear, Clamp and vflip true. Sampler values arrive as
    // strings ("true", "repeat"), as the site saves them. Id 259 names no pass of the program, so
    // the channel stays empty and the note names "#bufferC".
    const Case cases[] = {
        {"buffer by its id", R"({"id": 258, "channel": 1, "ctype": "buffer"})",
         ChannelSource::Buffer, 1, ChannelFilter::Linear, ChannelWrap::Clamp, true, ""},
        {"buffer by the old form of its id",
         R"({"id": "4dXGR8", "channel": 1, "ctype": "buffer",
             "sampler": {"filter": "mipmap", "wrap": "repeat", "vflip": "true"}})",
         ChannelSource::Buffer, 0, ChannelFilter::Mipmap, ChannelWrap::Repeat, true, ""},
        {"buffer by its preview picture",
         R"({"id": 999, "channel": 1, "ctype": "buffer", "src": "/media/previz/buffer01.png"})",
         ChannelSource::Buffer, 1, ChannelFilter::Linear, ChannelWrap::Clamp, true, ""},
        {"a buffer the program lacks", R"({"id": 259, "channel": 1, "ctype": "buffer"})",
         ChannelSource::Empty, 0, ChannelFilter::Linear, ChannelWrap::Clamp, true, "#bufferC"},
        {"keyboard", R"({"id": 33, "channel": 1, "ctype": "keyboard"})", ChannelSource::Keyboard, 0,
         ChannelFilter::Linear, ChannelWrap::Clamp, true, ""},
        {"music", R"({"channel": 1, "ctype": "music", "src": "/media/a/track.mp3"})",
         ChannelSource::Music, 0, ChannelFilter::Linear, ChannelWrap::Clamp, true,
         "probe Image.iChannel1: the site's track \"/media/a/track.mp3\" stays behind; the "
         "channel reads the show's music: put a music file at assets/audio/track.mp3"},
        {"picture",
         R"({"channel": 1, "ctype": "texture", "src": "/media/a/noise.png",
             "sampler": {"filter": "nearest", "wrap": "repeat", "vflip": "false"}})",
         ChannelSource::Empty, 0, ChannelFilter::Nearest, ChannelWrap::Repeat, false,
         "probe Image.iChannel1: the site's picture \"/media/a/noise.png\" stays behind "
         "(channel empty); put a picture at assets/images/noise.png and make it the \"source\" "
         "of Image.iChannel1 in assets/shaders/probe/channels.json"},
        {"picture with a hostile name",
         R"({"channel": 1, "ctype": "texture", "src": "../../..//"})", ChannelSource::Empty, 0,
         ChannelFilter::Linear, ChannelWrap::Clamp, true, "assets/images/probe-1.png"},
        {"cube map", R"({"channel": 1, "ctype": "cubemap", "src": "/media/a/sky.png",
             "sampler": {"filter": "mipmap", "vflip": "true"}})",
         ChannelSource::Empty, 0, ChannelFilter::Mipmap, ChannelWrap::Clamp, true,
         "probe Image.iChannel1: the site's cube map \"/media/a/sky.png\" stays behind (channel "
         "empty); put its six faces (+X, -X, +Y, -Y, +Z, -Z) at assets/images/sky_0.png ... "
         "sky_5.png and make their list the \"source\" of Image.iChannel1 in "
         "assets/shaders/probe/channels.json"},
        {"the cube-map pass", R"({"id": 41, "channel": 1, "ctype": "cubemap"})",
         ChannelSource::CubeBuffer, 0, ChannelFilter::Linear, ChannelWrap::Clamp, true, ""},
        {"the cube-map pass by its preview",
         R"({"id": 7, "channel": 1, "ctype": "cubemap", "src": "/media/previz/cubemap00.png"})",
         ChannelSource::CubeBuffer, 0, ChannelFilter::Linear, ChannelWrap::Clamp, true, ""},
        {"video", R"({"channel": 1, "ctype": "video", "src": "/media/a/clip.webm",
             "sampler": {"filter": "linear", "wrap": "clamp", "vflip": "false"}})",
         ChannelSource::Empty, 0, ChannelFilter::Linear, ChannelWrap::Clamp, false,
         "probe Image.iChannel1: the site's video \"/media/a/clip.webm\" stays behind (channel "
         "empty); put a video (.mp4, .webm, .mkv or .mov) at assets/videos/clip.webm and make it "
         "the \"source\" of Image.iChannel1 in assets/shaders/probe/channels.json"},
        {"webcam", R"({"channel": 1, "ctype": "webcam"})", ChannelSource::Empty, 0,
         ChannelFilter::Linear, ChannelWrap::Clamp, true, "the webcam stays behind"},
        {"microphone", R"({"channel": 1, "ctype": "mic"})", ChannelSource::Empty, 0,
         ChannelFilter::Linear, ChannelWrap::Clamp, true, "the microphone stays behind"},
        {"a kind no one knows", R"({"channel": 1, "ctype": "volume", "src": "/x.bin"})",
         ChannelSource::Empty, 0, ChannelFilter::Linear, ChannelWrap::Clamp, true,
         "an input of kind \"volume\" \"/x.bin\" stays behind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plans a fresh import; nothing is shared between rows.
        const ShowImport show = planShadertoyImport(programWithInput(c.input));
        ASSERT_TRUE(show.ok) << show.error;
        // The single effect is named "probe", from the program's name "Probe" in lower case.
        ASSERT_EQ(show.effects, std::vector<std::string>{"probe"});
        const ImportedFile* channels = findFile(show, "assets/shaders/probe/channels.json");
        ASSERT_NE(channels, nullptr);
        ChannelPlan plan;
        std::vector<ChannelProblem> problems;
        // Problems are collected into the vector rather than thrown, so an empty vector means the
        // player's reader accepts the file as written, even in rows where the channel is left
        // empty.
        applyChannelObject(parseJson(channels->text), nullptr, "show", plan, problems);
        EXPECT_TRUE(problems.empty()) << channels->text;
        // Slot 1 of the Image pass, matching "channel": 1 in every input text.
        const ChannelChoice& choice = plan.passes[kImagePass][1];
        EXPECT_EQ(choice.source, c.source) << channels->text;
        if (c.source == ChannelSource::Buffer) {
            EXPECT_EQ(choice.buffer, c.buffer);
        }
        EXPECT_EQ(choice.filter, c.filter) << channels->text;
        EXPECT_EQ(choice.wrap, c.wrap) << channels->text;
        EXPECT_EQ(choice.vflip, c.vflip) << channels->text;
        // An empty note means the import must report no notes at all; otherwise it must report
        // exactly one.
        if (*c.note == '\0') {
            EXPECT_EQ(show.notes, std::vector<std::string>{});
        } else {
            ASSERT_EQ(show.notes.size(), 1u);
            EXPECT_NE(show.notes[0].find(c.note), std::string::npos) << show.notes[0];
        }
    }
}

// Only Image and the cube-map pass are planned. The Sound pass and Buffer Q are each reported in a
// note, and Buffer Q's read of the cube-map pass does not appear in the channels.json.
TEST(ShadertoyImportPlan, PassesThePlayerRunsComeAlongAndTheOthersAreListed) {
    const ShowImport show = planShadertoyImport(R"({"info": {"name": "x"}, "renderpass": [
        {"name": "Image", "type": "image", "code": "i"},
        {"name": "Sound", "type": "sound", "code": "s"},
        {"name": "Cube A", "type": "cubemap", "code": "c",
         "inputs": [{"id": 41, "channel": 0, "ctype": "cubemap"}]},
        {"name": "Buffer Q", "type": "buffer", "code": "q", "outputs": [{"id": 1}],
         "inputs": [{"id": 41, "channel": 2, "ctype": "cubemap"}]}]})");
    ASSERT_TRUE(show.ok) << show.error;
    ASSERT_EQ(show.notes.size(), 2u);
    // rfind at position 0 is a starts-with test: the Sound note only has to begin with this text.
    EXPECT_EQ(show.notes[0].rfind("x Sound pass stays behind", 0), 0u) << show.notes[0];
    EXPECT_EQ(show.notes[1], "x pass \"bufferq\" of kind \"buffer\" stays behind: not a pass "
                             "the player runs");
    // A one-element list whose single string joins the names of the planned passes.
    EXPECT_EQ(show.passes, (std::vector<std::string>{"Image, CubeA"}));
    // The Image pass's file takes the program name "x" with a capital initial, so it is X.frag,
    // not Image.frag.
    EXPECT_NE(findFile(show, "assets/shaders/x/X.frag"), nullptr);
    // The cube-map pass reads its own previous frame under its own key.
    EXPECT_EQ(findFile(show, "assets/shaders/x/CubeA.frag")->text, "c");
    // Only CubeA has an entry, because Image declares no inputs and Buffer Q stays behind; the
    // cube pass's own id 41 becomes "#cubeA".
    EXPECT_EQ(findFile(show, "assets/shaders/x/channels.json")->text,
              "{\n  \"CubeA\": {\n    \"iChannel0\": \"#cubeA\"\n  }\n}\n");
}

// A file past the byte limit is refused before it is parsed.
TEST(ShadertoyImportPlan, AnOversizedTextIsRefusedUnread) {
    // One byte past the limit is enough; the text is spaces, so the message must come from the
    // size check rather than from a parse error.
    const ShowImport show = planShadertoyImport(std::string(kMaxImportFileBytes + 1, ' '));
    EXPECT_FALSE(show.ok);
    EXPECT_EQ(show.error, std::to_string(kMaxImportFileBytes + 1) +
                              " bytes, more than the limit of " +
                              std::to_string(kMaxImportFileBytes));
    // A refused text plans no files at all.
    EXPECT_TRUE(show.files.empty());
}

// A top-level list imports each program as its own effect and scene, in list order.
TEST(ShadertoyImportPlan, AListMakesOneSceneAfterAnother) {
    const std::string one = R"({"Shader": {"info": {"name": "Same"},
        "renderpass": [{"type": "image", "code": "i"}]}})";
    const std::string nameless = R"({"renderpass": [{"type": "image", "code": "j"}]})";
    // Its main file would be BufferA.frag where letter case is ignored.
    const std::string passName = R"({"info": {"name": "Buffer A"},
        "renderpass": [{"type": "image", "code": "k"}]})";
    const ShowImport show =
        planShadertoyImport("[" + one + "," + one + "," + nameless + "," + passName + "]");
    ASSERT_TRUE(show.ok) << show.error;
    // A repeated name gets a suffix ("same", "same2"), a nameless program becomes "toy", and
    // "Buffer A" becomes "buffera2", because "buffera" would clash with the pass file
    // BufferA.frag.
    EXPECT_EQ(show.effects, (std::vector<std::string>{"same", "same2", "toy", "buffera2"}));
    const JsonValue config = parseJson(findFile(show, "config.json")->text);
    const JsonValue& entries = jsonGet(config, "entries");
    ASSERT_EQ(entries.array.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const JsonValue& entry = jsonAt(entries, i);
        EXPECT_EQ(jsonString(jsonGet(entry, "type"), ""), show.effects[i]);
        EXPECT_EQ(jsonString(jsonGet(entry, "scene"), ""), show.effects[i]);
        // Scenes are laid out 60 s apart: entry i starts at 60 * i, so 0, 60, 120 and 180.
        EXPECT_EQ(jsonInt(jsonGet(entry, "start"), -1), 60 * i);
    }
    // The generated show's globals set a width of 800.
    EXPECT_EQ(jsonInt(jsonGet(jsonGet(config, "globals"), "width"), 0), 800);
    EXPECT_EQ(findFile(show, "assets/shaders/same2/Same2.frag")->text, "i");
    EXPECT_EQ(findFile(show, "assets/shaders/toy/Toy.frag")->text, "j");
}

} // namespace
} // namespace velmora
