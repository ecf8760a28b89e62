// --strict: an unattended export stops before its first frame, with exit code 1, as soon as the
// loading log holds an "[ERROR]", "[SKIP]" or "[WARN]" line, in the native and the legacy form;
// a clean show and a run without the option go on exactly as before.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "audio/test_track.h"
#include "resources/shader_pack.h"
#include "support/files.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

// A legacy show whose only effect has no shader anywhere: "Frag not found", then a skip.
std::string brokenLegacyShow() {
    // Each call makes a folder of its own, so the two cases below that use this show never share
    // one.
    const std::string dir = makeTempDir("legacy-broken");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the player is run on the file.
    std::ofstream(dir + "/config.json")
        << R"({ "globals": { "width": 64, "height": 48, "loop": false },
               "scenes": [ { "id": "only", "entries": [ { "type": "ghost", "duration": 1 } ] } ] })";
    return dir + "/config.json";
}

// Each case exports two frames, and an exit code of 1 stands for a stop. Every check below follows
// from it: the "--strict" error line and "[EXIT] strict" appear, no first frame is written and
// "[EXIT] export end" is missing. "[DONE]" is printed either way.
TEST(StrictExport, StopsBeforeTheFirstFrameOnALoadingProblem) {
    struct Case {
        const char* name;
        std::string config;
        bool strict;
        int exitCode;
    };
    // Each broken show appears once with --strict and once without it, so a change in the exit
    // code comes from the option alone. The clean native and legacy shows come from the same
    // fixture folder.
    const Case cases[] = {
        {"native show with missing resources", fixture("missing-resources") + "/config.json", true,
         1},
        {"the same without --strict", fixture("missing-resources") + "/config.json", false, 0},
        {"legacy show with a missing shader", brokenLegacyShow(), true, 1},
        {"the same without --strict", brokenLegacyShow(), false, 0},
        {"clean native show", fixture("two-scenes") + "/config.json", true, 0},
        {"clean legacy show", fixture("two-scenes") + "/legacy.json", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::string out = makeTempDir("strict");
        std::vector<std::string> args = {"--export", out, "--frames", "2"};
        if (c.strict) args.push_back("--strict");
        args.push_back(c.config);
        const PlayerRun run = runPlayer(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        const bool stopped = c.exitCode == 1;
        EXPECT_EQ(run.indexOfPrefix("[ERROR] --strict: ") >= 0, stopped) << run.joined();
        EXPECT_EQ(run.hasLine("[EXIT] strict"), stopped) << run.joined();
        EXPECT_EQ(fileExistsForTest(out + "/frame_000000.png"), !stopped);
        EXPECT_EQ(run.hasLine("[EXIT] export end"), !stopped) << run.joined();
        EXPECT_TRUE(run.hasLine("[DONE]")) << run.joined();
    }
}

// Every problem line the loading printed is counted, whichever module printed it.
TEST(StrictExport, CountsEveryProblemLineOfTheLoadingLog) {
    const std::string config = fixture("missing-resources") + "/config.json";
    const PlayerRun plain = runPlayer({"--export", makeTempDir("plain"), "--frames", "1", config});
    int problems = 0;
    for (const std::string& line : plain.lines) {
        // Leading spaces are dropped first, because loading lines can be indented; the tags are
        // then matched only at the start of what is left.
        const std::string rest = line.substr(line.find_first_not_of(' '));
        // No tag is the start of another, so each line adds at most one to the count.
        for (const char* tag : {"[ERROR]", "[SKIP]", "[WARN]", "[SHADER ERROR]"}) {
            if (rest.rfind(tag, 0) == 0) ++problems;
        }
    }
    // More than one line is required, so a message that counted only the first problem would not
    // match the total below.
    ASSERT_GT(problems, 1) << plain.joined();
    const PlayerRun strict =
        runPlayer({"--export", makeTempDir("strict"), "--frames", "1", "--strict", config});
    // The number comes from the plain run: if that run printed three problem lines, this run must
    // say "--strict: 3 problem line(s) while loading; no frame rendered".
    EXPECT_TRUE(strict.hasLine("[ERROR] --strict: " + std::to_string(problems) +
                               " problem line(s) while loading; no frame rendered"))
        << strict.joined();
}

// A pass-through vertex shader. It is written as the shared Fullscreen.vert of every case, and as
// Transition.vert where a transition needs one.
const char* const kVertex = "#version 330 core\n"
                            "layout(location = 0) in vec2 aPos;\n"
                            "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
const char* const kRed = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1, 0, 0, 1); }\n";
// Assigns from x, which nothing declares, so this shader cannot compile.
const char* const kBroken = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(x); }\n";

// One line of each kind of loading problem, each in a show that otherwise plays clean: every one
// stops the run before its first frame.
TEST(StrictExport, EveryKindOfLoadingProblemStopsTheRun) {
    // An open JSON object: each case appends its own members and the closing brace.
    const std::string show = R"({"globals": {"width": 32, "height": 24, "loop": false}, )";
    // A WAV whose header says it has no channels.
    std::string noChannels = pcmWav(std::string(400, '\0'));
    // Only these two header bytes change; the rest is the 400 zero bytes that pcmWav wrapped. The
    // case below therefore expects a refusal line rather than a decode failure.
    noChannels[22] = noChannels[23] = '\0';
    const std::string red = R"({"type": "red", "duration": 1})";
    // f1999 calls f1998, and so on down to f0, so Deep.frag's single call to f1999 nests 2000
    // calls.
    std::string deepChain = "float f0() { return 1.0; }\n";
    for (int i = 1; i < 2000; ++i)
        deepChain +=
            "float f" + std::to_string(i) + "() { return f" + std::to_string(i - 1) + "(); }\n";
    std::vector<uint8_t> pack;
    // The pack comes from the pack writer, so only the count changed below is wrong. Its one entry
    // is the Red.frag that every red entry needs, which is why it still holds every shader.
    ASSERT_TRUE(writePackBytes({{"red/Red.frag", kRed}}, pack));
    for (int i = 0; i < 4; ++i) pack[8 + i] = i == 0 ? 9 : 0; // declares 9 entries, holds 1
    // files maps paths inside the show folder to their contents. A null problem marks the control,
    // which must export its frame.
    const struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* problem; // the start of the line that reports it
        const char* next;    // the line right after it, where the order matters; or null
    } cases[] = {
        {"a clean show (the control)",
         {{"config.json", show + R"("entries": [)" + red + "]}"},
          {"assets/shaders/transition/Transition.vert", kVertex},
          {"assets/shaders/transition/Transition.frag", kRed}},
         nullptr,
         nullptr},
        {"a BufferA pass that does not compile",
         {{"config.json", show + R"("entries": [{"type": "fx", "duration": 1}]})"},
          {"assets/shaders/fx/Fx.frag", kRed},
          {"assets/shaders/fx/BufferA.frag", kBroken}},
         "[SHADER ERROR] fx_Buf:",
         "[SHADER ERROR] in assets/shaders/fx/BufferA.frag"},
        {"a transition shader that does not compile",
         {{"config.json",
           show + R"("entries": [)" + red + R"(], "transitions": {"a": {"type": "wipe"}}})"},
          {"assets/shaders/transition/Transition.vert", kVertex},
          {"assets/shaders/transition/Transition.frag", kBroken}},
         "[SHADER ERROR] transition:",
         "[SHADER ERROR] in assets/shaders/transition/Transition.frag"},
        {"transitions without transition shaders",
         {{"config.json",
           show + R"("entries": [)" + red + R"(], "transitions": {"a": {"type": "wipe"}}})"}},
         "[WARN] 1 scene transition(s) cut: no usable transition shaders",
         nullptr},
        {"an invalid shader pack",
         {{"config.json", show + R"("entries": [)" + red + "]}"},
          {"shaders.pak", "not a pack at all"}},
         "[SHADERPACK] Invalid pack:",
         nullptr},
        {"a damaged shader pack that still holds every shader",
         {{"config.json", show + R"("entries": [)" + red + "]}"},
          {"shaders.pak", std::string(pack.begin(), pack.end())}},
         "[SHADERPACK] Damaged pack:",
         nullptr},
        {"missing music",
         {{"config.json", show + R"("audio": {"path": "none.ogg"}, "entries": [)" + red + "]}"}},
         "[AUDIO] File not found: ",
         nullptr},
        {"music that does not decode",
         {{"config.json", show + R"("audio": {"path": "noise.ogg"}, "entries": [)" + red + "]}"},
          {"noise.ogg", std::string(4096, 'x')}},
         "[AUDIO] BASS_StreamCreateFile failed: ",
         nullptr},
        {"music its header says cannot be played",
         {{"config.json", show + R"("audio": {"path": "none.wav"}, "entries": [)" + red + "]}"},
          {"none.wav", noChannels}},
         "[AUDIO] Music refused: ",
         nullptr},
        {"a missing picture",
         {{"config.json",
           show +
               R"("entries": [{"type": "image", "duration": 1, "params": {"image": "gone.png"}}]})"}},
         "  [WARN] Picture not found: ",
         "  [OK] image"},
        {"shared code nested past the call depth limit",
         {{"config.json", show + R"("entries": [{"type": "deep", "duration": 1}]})"},
          {"assets/shaders/deep/Deep.frag",
           "void mainImage(out vec4 c, in vec2 p) { c = vec4(f1999()); }\n"},
          {"assets/shaders/deep/common.glsl", deepChain}},
         "[SHADER ERROR] deep:",
         "[SHADER ERROR] in assets/shaders/deep/Deep.frag"},
    };
    // Every case starts from a fresh folder holding the shared vertex shader and Red.frag. A
    // case's own files are written after these, so they could replace either one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = makeTempDir("strict-show");
        writeFileBytes(dir + "/assets/shaders/common/Fullscreen.vert", kVertex);
        writeFileBytes(dir + "/assets/shaders/red/Red.frag", kRed);
        for (const auto& [name, text] : c.files) writeFileBytes(dir + "/" + name, text);
        const std::string out = makeTempDir("strict-frames");
        const PlayerRun run =
            runPlayer({"--export", out, "--frames", "1", "--strict", dir + "/config.json"});
        const bool problem = c.problem != nullptr;
        EXPECT_EQ(run.exitCode, problem ? 1 : 0) << run.joined();
        const int at = problem ? run.indexOfPrefix(c.problem) : -1;
        if (problem) {
            ASSERT_GE(at, 0) << run.joined();
        }
        // Checks the line right after the report. A shader error must be followed by the name of
        // the file that failed, and the missing picture's warning by the image effect still
        // loading.
        if (c.next != nullptr) {
            EXPECT_EQ(run.lines[at + 1], c.next) << run.joined();
        }
        // The strict stop is expected exactly when a problem line was printed, so the control
        // shows that a clean show is not stopped.
        EXPECT_EQ(run.indexOfPrefix("[ERROR] --strict: ") >= 0, problem) << run.joined();
        EXPECT_EQ(fileExistsForTest(out + "/frame_000000.png"), !problem) << run.joined();
    }
}

} // namespace
} // namespace velmora::test
