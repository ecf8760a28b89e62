// `--import FILE DIR`: a program saved as the site's JSON becomes a show that plays exactly like
// the same program written by hand, and a file that is not one is refused with nothing written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "support/files.h"
#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

// Quotes text as a JSON string. Only newline, double quote, backslash and slash are escaped; any
// other byte, tab and carriage return included, is copied unchanged.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '/') {
            out += "\\/"; // as the site writes it
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Reads one of the fixture's hand-written shader files byte for byte, so the saved program carries
// exactly the code the reference show runs.
std::string handWritten(const std::string& file) {
    return readFileBytes(fixture("shadertoy_import") + "/assets/shaders/twobuffers/" + file);
}

// The hand-written two-buffer program of the fixture, saved the way the site saves it: buffer
// ids in both of its forms, samplers as strings, a Common tab.
std::string savedProgram(const std::string& name) {
    // Shared by Buffer A and Image. Every value is a string, including "true" and "false", which
    // is how the saved form writes samplers.
    const std::string linear =
        R"("sampler": { "filter": "linear", "wrap": "clamp", "vflip": "true", "srgb": "false",
            "internal": "byte" })";
    // Buffer A reads its own id 257. Buffer B reads the string id "4dXGR8" on channel 1 with
    // nearest filtering and repeat wrapping. Image reads 257 on channel 0 and 258 on channel 2,
    // and the Common tab holds common.glsl. The name is quoted through jsonText, so names
    // containing quotes or backslashes stay valid JSON.
    return R"({ "Shader": { "ver": "0.1",
      "info": { "id": "abcdef", "name": )" +
           jsonText(name) + R"(, "username": "someone", "description": "two buffers" },
      "renderpass": [
        { "name": "Buffer A", "type": "buffer", "description": "",
          "inputs": [ { "id": 257, "channel": 0, "ctype": "buffer",
                        "src": "/media/previz/buffer00.png", )" +
           linear + R"( } ],
          "outputs": [ { "id": 257, "channel": 0 } ],
          "code": )" +
           jsonText(handWritten("BufferA.frag")) + R"( },
        { "name": "Buffer B", "type": "buffer",
          "inputs": [ { "id": "4dXGR8", "channel": 1, "ctype": "buffer",
                        "src": "/media/previz/buffer00.png",
                        "sampler": { "filter": "nearest", "wrap": "repeat", "vflip": "true" } } ],
          "outputs": [ { "id": 258, "channel": 0 } ],
          "code": )" +
           jsonText(handWritten("BufferB.frag")) + R"( },
        { "name": "Common", "type": "common", "inputs": [], "outputs": [],
          "code": )" +
           jsonText(handWritten("common.glsl")) + R"( },
        { "name": "Image", "type": "image",
          "inputs": [ { "id": 257, "channel": 0, "ctype": "buffer", )" +
           linear + R"( },
                      { "id": 258, "channel": 2, "ctype": "buffer", )" +
           linear + R"( } ],
          "outputs": [ { "id": 37, "channel": 0 } ],
          "code": )" +
           jsonText(handWritten("Twobuffers.frag")) + R"( } ] } })";
}

// "[0,0,...,0]" with n zeros.
std::string listOfZeros(int n) {
    // For n = 3 this gives "[0,0,0]"; any n of 1 or less still gives "[0]".
    std::string text = "[0";
    for (int i = 1; i < n; ++i) text += ",0";
    return text + "]";
}

// Renders 6 frames at 160x90 and 10 fps from the show's start, and returns the player's output
// lines so the caller can scan them for complaints.
std::vector<std::string> exportFrames(const std::string& config, const std::string& out) {
    const PlayerRun run =
        runPlayer({"--export", out, "--size", "160x90", "--fps", "10", "--frames", "6", config});
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    return run.lines;
}

TEST(ShadertoyImport, ATwoBufferProgramPlaysAsWrittenByHand) {
    const std::string base = makeTempDir("import");
    const std::string saved = base + "/saved.json";
    writeFileBytes(saved, savedProgram("Two Buffers"));
    const std::string dir = base + "/show";
    const PlayerRun made = runPlayer({"--import", saved, dir});
    ASSERT_EQ(made.exitCode, 0) << made.joined();
    // The whole output is compared line for line, so any extra line from the import, such as a
    // note, also fails the test.
    EXPECT_EQ(made.lines, (std::vector<std::string>{
                              "[IMPORT] twobuffers: BufferA, BufferB, Common, Image in "
                              "assets/shaders/twobuffers",
                              "[NEW] Imported show written to " + dir + " (from " + saved + ")",
                              "[NEW] Play it: velmora-player " + dir + "/config.json"}));
    // Every written file must match the fixture byte for byte, config.json included.
    for (const char* file :
         {"config.json", "assets/shaders/twobuffers/BufferA.frag",
          "assets/shaders/twobuffers/BufferB.frag", "assets/shaders/twobuffers/common.glsl",
          "assets/shaders/twobuffers/Twobuffers.frag"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(readFileBytes(dir + "/" + file),
                  readFileBytes(fixture("shadertoy_import") + "/" + file));
    }

    const std::string imported = makeTempDir("import-frames");
    const std::string byHand = makeTempDir("hand-frames");
    // Only the imported run's lines are scanned; the hand-written run serves only as the reference
    // frames.
    const std::vector<std::string> importedLines = exportFrames(dir + "/config.json", imported);
    exportFrames(fixture("shadertoy_import") + "/config.json", byHand);
    // The shared shaders and fonts came along as for --new: not a single complaint.
    for (const std::string& line : importedLines) {
        for (const char* tag : {"[ERROR]", "[WARN]", "[SKIP]", "not found", "failed"})
            EXPECT_EQ(line.find(tag), std::string::npos) << line;
    }
    // Besides the imported effect's own files, no shader folder named "first" is written into the
    // show.
    EXPECT_FALSE(fileExistsForTest(dir + "/assets/shaders/first/First.frag"));
    // Exact RGBA equality: the imported show must draw the same pixels, not just similar ones.
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        const Picture a = readFrame(imported, frame);
        const Picture b = readFrame(byHand, frame);
        ASSERT_EQ(a.width, 160);
        EXPECT_EQ(a.rgba, b.rgba);
    }
    // The buffers really run: the accumulation changes the picture from frame to frame, and the
    // two halves differ.
    const Picture first = readFrame(imported, 0);
    const Picture last = readFrame(imported, 5);
    // Tolerance 10 per channel. (20,45) and (140,45) sit on the middle row of the 160x90 frame,
    // one in the left half and one in the right.
    EXPECT_FALSE(near(first.at(20, 45), last.at(20, 45), 10));
    EXPECT_FALSE(near(last.at(20, 45), last.at(140, 45), 10));
}

// Each malformed text must give one error line and leave the target folder unwritten.
TEST(ShadertoyImport, AMalformedFileIsRefusedWithNothingWritten) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason; // the end of the error line
    };
    const std::string program = savedProgram("x");
    // The limits are crossed on purpose: 100000 brackets exceed the 512-level parse limit, 40
    // exceed the 32-level limit, 1100000 bytes of code exceed 1048576, and 600000 zeros exceed
    // 500000 values. Programs in a list are counted from 1, so the bare 3 is "program 2".
    const Case cases[] = {
        {"truncated", program.substr(0, program.size() / 2), "not valid JSON at line"},
        {"not JSON", "Shader = {}", "not valid JSON at line 1, column 1"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'),
         "nesting deeper than 512 levels"},
        {"nested past any program", std::string(40, '[') + std::string(40, ']'),
         "nested deeper than 32 levels, which no saved program is"},
        {"a huge string",
         R"({"Shader": {"renderpass": [{"type": "image", "code": ")" + std::string(1100000, 'x') +
             "\"}]}}",
         "a render pass's code is 1100000 bytes, more than the limit of 1048576"},
        {"too many values", listOfZeros(600000),
         "more than 500000 values, which no saved program holds"},
        {"no passes", R"({"Shader": {"info": {"name": "x"}}})", "no \"renderpass\" list"},
        {"no image pass",
         R"({"Shader": {"renderpass": [{"type": "buffer", "name": "Buffer A", "code": ""}]}})",
         "no pass of type \"image\""},
        {"an empty list", "[]", "an empty list of programs"},
        {"a bad program in a list", "[" + program + ", 3]",
         "program 2: not a saved program (an object with \"Shader\" or \"renderpass\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = makeTempDir("refused");
        const std::string saved = base + "/saved.json";
        writeFileBytes(saved, c.text);
        const PlayerRun run = runPlayer({"--import", saved, base + "/show"});
        EXPECT_EQ(run.exitCode, 1);
        // Exactly one output line: the error, and nothing printed before it.
        ASSERT_EQ(run.lines.size(), 1u) << run.joined();
        EXPECT_EQ(run.lines[0].rfind("[ERROR] Cannot import " + saved + ": ", 0), 0u)
            << run.lines[0];
        EXPECT_NE(run.lines[0].find(c.reason), std::string::npos) << run.lines[0];
        // The base folder holds only saved.json, so the show folder was not even created.
        EXPECT_EQ(listDirectory(base).size(), 1u) << "only the saved file";
    }
}

// Names come from the file: one that looks like a path only names the effect, inside DIR.
TEST(ShadertoyImport, NamesNeverLeaveTheFolder) {
    // The first name holds "..", "/" and a backslash; the expected folder "evilname" shows that
    // they are dropped and the rest is lower-cased. Exactly two entries in base (saved.json and
    // show) confirm that nothing was written outside DIR.
    const std::string base = makeTempDir("names");
    const std::string saved = base + "/saved.json";
    writeFileBytes(saved,
                   "[" + savedProgram("../../Evil/..\\Name") + ", " + savedProgram("image") + "]");
    const std::string dir = base + "/show";
    const PlayerRun run = runPlayer({"--import", saved, dir});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(listDirectory(base).size(), 2u);
    EXPECT_TRUE(fileExistsForTest(dir + "/assets/shaders/evilname/Evilname.frag"));
    // "image" is the player's own type: the program gets a name of its own.
    EXPECT_TRUE(fileExistsForTest(dir + "/assets/shaders/image2/Image2.frag"));
    const std::string out = makeTempDir("names-frames");
    // Starting at 61 s lands inside the second program's scene, which begins at 60 s.
    const PlayerRun play = runPlayer({"--export", out, "--size", "32x18", "--start", "61",
                                      "--frames", "1", dir + "/config.json"});
    EXPECT_EQ(play.exitCode, 0) << play.joined();
    // The renamed effect loads with both of its buffer passes attached.
    EXPECT_TRUE(play.hasLine("  [OK] image2 (+BufferA+BufferB)")) << play.joined();
}

// A write that fails half-way (the file size limit, as on a full disk) leaves nothing behind.
TEST(ShadertoyImport, AFailedWriteLeavesNothing) {
    if (kWindows) GTEST_SKIP() << "the file size limit is set by a POSIX shell";
    const std::string base = makeTempDir("import-full");
    const std::string saved = base + "/saved.json";
    writeFileBytes(saved, savedProgram("x"));
    const std::string dir = base + "/new/show";
    // The shell ignores SIGXFSZ, so an oversized write fails with an error instead of killing the
    // player, and it caps every file the player writes at 8 blocks. $0, $1 and $2 receive the
    // player path, the saved file and the target folder.
    const PlayerRun run = runProgram(
        "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --import \"$1\" \"$2\"",
                    VELMORA_PLAYER_PATH, saved, dir});
    EXPECT_EQ(run.exitCode, 1) << run.joined();
    ASSERT_EQ(run.lines.size(), 1u) << run.joined();
    EXPECT_EQ(run.lines[0].rfind("[ERROR] Cannot write the imported show: " + dir + "/", 0), 0u)
        << run.lines[0];
    // Not even the "new" parent folder, which the import had to create, is left behind.
    EXPECT_EQ(listDirectory(base).size(), 1u) << "only the saved file";
}

// The saved file sits in the target folder itself, so that folder is not empty, and the import
// must refuse it and leave it unchanged.
TEST(ShadertoyImport, RefusesAFolderThatHoldsSomething) {
    const std::string base = makeTempDir("occupied-import");
    const std::string saved = base + "/saved.json";
    writeFileBytes(saved, savedProgram("x"));
    const PlayerRun run = runPlayer({"--import", saved, base});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, std::vector<std::string>{"[ERROR] Not an empty folder: " + base});
    EXPECT_EQ(listDirectory(base).size(), 1u);
}

} // namespace
} // namespace velmora::test
