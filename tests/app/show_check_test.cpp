// --check end to end: small broken shows written into a temporary folder, each with every line
// the check must print, and the default show, which must pass clean. The shows are checked from
// their own folder as "config.json", so every file is named relative to it.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "resources/shader_pack.h"
#include "support/files.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

// Vertex shader written as assets/shaders/common/Fullscreen.vert in each show checkShow builds; it
// passes the 2D position at location 0 straight through, and the clean case shows it adds no line
// of its own to the check's output.
const char* const kVertex = "#version 330 core\n"
                            "layout(location = 0) in vec2 aPos;\n"
                            "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
// Probe fragment shader with two uniforms, uSpeed (float) and uTint (vec3). The params cases are
// measured against these names: the clean case's "speed" and the misspelt case's "tint" raise
// nothing, while "colour" is reported as "no uniform colour or uColour". A param therefore reaches
// a uniform under its own name or with a "u" and a capital added. It is also reused wherever a
// case needs a shader that compiles.
const char* const kProbe = "#version 330 core\n"
                           "out vec4 FragColor;\n"
                           "uniform float uSpeed;\n"
                           "uniform vec3 uTint;\n"
                           "void main() { FragColor = vec4(uTint * uSpeed, 1.0); }\n";

// Drivers count columns differently; the line is what matters in a shader. Mesa's are shown as C.
std::vector<std::string> withoutShaderColumns(std::vector<std::string> lines) {
    // Matches only the location at the start of a line whose file ends in .frag or .vert: name,
    // line and column. Group 1 keeps the name, the line and the colon after it. For example
    // "assets/shaders/broken/Broken.frag:4:17: error: ..." becomes "...Broken.frag:4:C: error:
    // ...". config.json and channels.json locations keep their real columns.
    static const std::regex column(R"(^(\S+\.(frag|vert):\d+:)\d+:)");
    // $1 is the kept name and line. Because the vector is taken by value, run.lines itself stays
    // as printed for the failure message.
    for (std::string& line : lines) line = std::regex_replace(line, column, "$1C:");
    return lines;
}

// A show of one "probe" effect plus whatever the case adds; "config.json" is the case's own.
PlayerRun checkShow(const std::map<std::string, std::string>& files) {
    // Both shared shaders are written before the case's own files.
    const std::string dir = makeTempDir("check");
    writeFileBytes(dir + "/assets/shaders/common/Fullscreen.vert", kVertex);
    writeFileBytes(dir + "/assets/shaders/probe/Probe.frag", kProbe);
    // Because this loop runs after the shared shaders are written, a case that names the same path
    // replaces that shader. The overloads case does this with Probe.frag.
    for (const auto& [name, text] : files) writeFileBytes(dir + "/" + name, text);
    // The player runs with dir as its working folder, so "config.json" and each path it prints are
    // relative to the show's folder, as the expected lines require.
    return runPlayer({"--check", "config.json"}, {}, dir);
}

// A show of the probe and the case's files, and what its check must print.
struct CheckCase {
    // Label for the case, shown by SCOPED_TRACE on any failure inside expectCheckPrints.
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> expected; // every line before the count
    // The summary line the check prints last, such as "1 errors, 0 warnings". It also decides the
    // expected exit code, so a show with warnings but no errors ("0 errors, 2 warnings") must
    // still exit 0.
    const char* count;
};

// Checks the case's show: every line it prints, the count last, and the exit code that goes with
// the count. Returns the run for further checks.
PlayerRun expectCheckPrints(const CheckCase& c) {
    // All cases of a test run in one loop inside one TEST, so this label is what tells which case
    // failed.
    SCOPED_TRACE(c.what);
    const PlayerRun run = checkShow(c.files);
    // A copy, because c is const and the count must be appended as the last expected line. The
    // comparison then checks order, the count's position, and that nothing extra was printed.
    std::vector<std::string> expected = c.expected;
    expected.push_back(c.count);
    // Only the actual lines are normalised; the expected lines already carry "C" for shader
    // columns.
    EXPECT_EQ(withoutShaderColumns(run.lines), expected) << run.joined();
    // rfind(prefix, 0) == 0 is a starts-with test, since it only tries position 0. "0 errors, 2
    // warnings" expects exit 0, while "1 errors, ..." gives npos and expects exit 1.
    EXPECT_EQ(run.exitCode, std::string(c.count).rfind("0 errors", 0) == 0 ? 0 : 1);
    return run;
}

// Each case is a show with problems of one kind, and each expected line carries file:line:column
// of the offending text.
TEST(ShowCheck, ReportsEachProblemWithItsPlace) {
    // A real PNG and a real Ogg file are borrowed from other fixtures so the cases have a picture,
    // and later a music file, that decode.
    const std::string png = readFileBytes(fixture("image_fit_modes") + "/assets/images/bands.png");
    const std::string ogg = readFileBytes(fixture("music-formats") + "/tone.ogg");
    const CheckCase cases[] = {
        {"a clean show",
         {{"config.json",
           R"({"entries": [{"type": "probe", "params": {"speed": 1, "uTint": [1, 0, 0]}}]})"}},
         {},
         "0 errors, 0 warnings"},
        {"syntax error: the first one, then a note that nothing else was checked",
         {{"config.json", "{\"entries\": [\n  {\"type\": \"probe\",}\n]}"}},
         {"config.json:2:20: error: trailing comma before '}'",
          "config.json:2:20: note: the rest of the file and the show's other files were not "
          "checked; fix this error and run --check again"},
         "1 errors, 0 warnings"},
        {"a shader that does not compile, on its own file and line",
         {{"config.json", R"({"entries": [{"type": "broken"}]})"},
          {"assets/shaders/broken/Broken.frag",
           "#version 330 core\nout vec4 FragColor;\nvoid main() {\n    FragColor = vec4(x);\n}\n"}},
         {"assets/shaders/broken/Broken.frag:4:C: error: `x' undeclared",
          "assets/shaders/broken/Broken.frag:4:C: error: cannot construct `vec4' from a "
          "non-numeric data type"},
         "2 errors, 0 warnings"},
        {"params that reach no uniform",
         {{"config.json",
           R"({"entries": [{"type": "probe", "params": {"uSpeeed": 1, "tint": [1, 0, 0], "colour": 2}}]})"}},
         {"config.json:1:43: warning: no uniform uSpeeed in assets/shaders/probe/Probe.frag; did "
          "you mean uSpeed?",
          "config.json:1:76: warning: no uniform colour or uColour in "
          "assets/shaders/probe/Probe.frag"},
         "0 errors, 2 warnings"},
        {"an effect type without shaders",
         {{"config.json", R"({"entries": [{"type": "nosuchfx"}]})"}},
         {"config.json:1:23: error: no fragment shader found for type \"nosuchfx\"; the entry is "
          "skipped"},
         "1 errors, 0 warnings"},
        {"pictures: missing, undecodable, and one that decodes",
         {{"config.json", R"({"fallbackImage": "gone.png", "entries": [
  {"type": "probe", "params": {"image": "bad.png", "channel1": "good.png"}},
  {"type": "image", "params": {"image": "missing.png"}}]})"},
          {"bad.png", "not a picture"},
          {"good.png", png}},
         {"config.json:1:19: error: fallback image not found: gone.png",
          "config.json:2:41: error: picture cannot be decoded: bad.png",
          "config.json:3:41: error: picture not found: missing.png"},
         "3 errors, 0 warnings"},
        {"the music: missing, then undecodable",
         {{"config.json", R"({"audio": {"path": "none.ogg"}, "entries": [{"type": "probe"}]})"}},
         {"config.json:1:20: error: music not found: none.ogg"},
         "1 errors, 0 warnings"},
        {"a colour font whose description is not JSON, and an SVG without paths",
         {{"config.json", R"({"entries": [
  {"type": "kinetictext", "params": {"text": "HI", "fontPath": "f.json"}},
  {"type": "shapetext", "params": {"svgPath": "logo.svg"}}]})"},
          {"f.json", "{\n  \"texture\": \"f.png\",\n}\n"},
          {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"},
          {"assets/shaders/Text/KineticText.frag", kProbe},
          {"assets/shaders/Text/ShapeText.frag", kProbe}},
         {"f.json:3:1: error: trailing comma before '}'",
          "config.json:3:47: error: no supported path in logo.svg (the d of a path element, with "
          "M L H V C S Q T Z)"},
         "2 errors, 0 warnings"},
        {"a channel binding: each mistake of channels.json and params.channels at its place, "
         "missing pictures, and BufferB to BufferD compiled like BufferA",
         {{"config.json", R"({"entries": [{"type": "probe", "params": {"channels":
  {"Image": {"iChannel1": {"source": "#bufferA", "wrap": "mirror"}, "iChannel2": "gone.png"}}}}]})"},
          {"assets/shaders/probe/channels.json", R"({
  "Sound": {},
  "BufferA": {"iChannel0": "#bufferA", "iChannel5": "#bufferB"},
  "Image": {"iChannel0": {"source": "#bufferE"}, "iChannel3": {"source": "noise.png",
            "filter": "soft"}, "iChannel1": "missing.png"}
})"},
          {"assets/shaders/probe/BufferA.frag", kProbe},
          {"assets/shaders/probe/BufferC.frag",
           "void mainImage(out vec4 c, in vec2 p) { c = vec4(y); }\n"}},
         {"assets/shaders/probe/BufferC.frag:1:C: error: `y' undeclared",
          "assets/shaders/probe/BufferC.frag:1:C: error: cannot construct `vec4' from a "
          "non-numeric data type",
          "assets/shaders/probe/channels.json:2:3: error: unknown pass \"Sound\"; it is left out",
          "assets/shaders/probe/channels.json:3:40: error: BufferA: unknown channel "
          "\"iChannel5\"; it is left out",
          "assets/shaders/probe/channels.json:4:37: error: Image.iChannel0: unknown source "
          "\"#bufferE\"; it is left out",
          "assets/shaders/probe/channels.json:5:23: error: Image.iChannel3: unknown filter "
          "\"soft\"; it is left out",
          "assets/shaders/probe/channels.json:5:45: error: picture not found: missing.png",
          "config.json:2:58: error: Image.iChannel1: unknown wrap \"mirror\"; it is left out",
          "config.json:2:82: error: picture not found: gone.png"},
         "9 errors, 0 warnings"},
        {"cube maps and videos: a missing face, a missing video, and a CubeA pass that does not "
         "compile",
         {{"config.json", R"({"entries": [{"type": "probe"}]})"},
          {"assets/shaders/probe/channels.json",
           R"({"Image": {"iChannel0": ["f.png", "f.png", "f.png", "f.png", "f.png", "gone.png"],
           "iChannel1": "clip.mp4"}, "CubeA": {"iChannel0": "#cubeA"}})"},
          {"f.png", png},
          {"assets/shaders/probe/CubeA.frag",
           "void mainCubemap(out vec4 c, in vec2 p, in vec3 o, in vec3 d) { c = vec4(z); }\n"}},
         {"assets/shaders/probe/CubeA.frag:1:C: error: `z' undeclared",
          "assets/shaders/probe/CubeA.frag:1:C: error: cannot construct `vec4' from a "
          "non-numeric data type",
          "assets/shaders/probe/channels.json:1:25: error: cube map face not found: gone.png",
          "assets/shaders/probe/channels.json:2:25: error: video not found: clip.mp4"},
         "4 errors, 0 warnings"},
    };
    // Besides printing exactly the expected lines, each case must leave errorOutput empty; this is
    // why expectCheckPrints returns the run.
    for (const CheckCase& c : cases) EXPECT_EQ(expectCheckPrints(c).errorOutput, "") << c.what;

    // Music that is there but is not music.
    const PlayerRun noise = checkShow(
        {{"config.json", R"({"audio": {"path": "noise.ogg"}, "entries": [{"type": "probe"}]})"},
         {"noise.ogg", std::string(4096, 'x')}});
    // Undecodable music is tested outside the table because its line ends with a decoder reason in
    // parentheses that is not fixed. Only the text up to "(" is compared, and the two lines are
    // the error and the count.
    ASSERT_EQ(noise.lines.size(), 2u) << noise.joined();
    // Starts-with test on the first line, as in expectCheckPrints.
    EXPECT_EQ(
        noise.lines[0].rfind("config.json:1:20: error: music cannot be decoded: noise.ogg (", 0),
        0u)
        << noise.joined();
    // The decodable tone under the same kind of config yields just the count line. This shows the
    // error above came from the file's contents, not from how the music is named or placed.
    const PlayerRun music = checkShow(
        {{"config.json", R"({"audio": {"path": "tone.ogg"}, "entries": [{"type": "probe"}]})"},
         {"tone.ogg", ogg}});
    EXPECT_EQ(music.lines, std::vector<std::string>{"0 errors, 0 warnings"}) << music.joined();
}

// One diagnostic per mistake, in every pass (BufferA too), by the name the file has on disk, and a
// near name offered for a misspelt one.
TEST(ShowCheck, SpeaksOncePerMistakeByTheFilesRealName) {
    const char* const overloads = "#version 330 core\n"
                                  "out vec4 FragColor;\n"
                                  "float f(vec2 v) { return v.x; }\n"
                                  "float f(vec3 v) { return v.x; }\n"
                                  "void main() {\n"
                                  "    float a = f(1.0);\n"
                                  "    float b = f(2.0);\n"
                                  "    FragColor = vec4(1.0);\n"
                                  "}\n";
    const char* const noSemicolon =
        "#version 330 core\nout vec4 FragColor;\nvoid main() {\n    FragColor = vec4(1.0)\n}\n";
    // Compiles, but the function is declared and never defined: the link fails.
    const char* const undefined = "float shade(vec2 p);\n"
                                  "void mainImage(out vec4 c, in vec2 p) {\n"
                                  "    c = vec4(shade(p));\n"
                                  "}\n";
    // Shared by the cases whose shader file, not the config, holds the mistake.
    const std::string probeEntry = R"({"entries": [{"type": "probe"}]})";
    // The suggestion cases rely on columns of the type value. In `{"entries": [{"type": "prboe"},
    // {"type": "imgae"}]}` the quotes of "prboe" and "imgae" open at columns 23 and 42. "bouncy"
    // gets no "did you mean", showing that a suggestion is offered only when a known name is near.
    const CheckCase cases[] = {
        {"two calls that match no overload: two errors, the candidates folded in",
         {{"config.json", probeEntry}, {"assets/shaders/probe/Probe.frag", overloads}},
         {"assets/shaders/probe/Probe.frag:6:C: error: no matching function for call to "
          "`f(float)'; candidates are: float f(vec2); float f(vec3)",
          "assets/shaders/probe/Probe.frag:7:C: error: no matching function for call to "
          "`f(float)'; candidates are: float f(vec2); float f(vec3)"},
         "2 errors, 0 warnings"},
        {"a BufferA pass that does not compile, by its own name",
         {{"config.json", probeEntry}, {"assets/shaders/probe/BufferA.frag", noSemicolon}},
         {"assets/shaders/probe/BufferA.frag:5:C: error: syntax error, unexpected '}', "
          "expecting ',' or ';'"},
         "1 errors, 0 warnings"},
        {"a BufferA pass that does not link, by its own name",
         {{"config.json", probeEntry}, {"assets/shaders/probe/BufferA.frag", undefined}},
         {"assets/shaders/probe/BufferA.frag:1:C: error: the program does not link: error: "
          "unresolved reference to function `shade'"},
         "1 errors, 0 warnings"},
        {"files found ignoring letter case, named as they are spelt on disk",
         {{"config.json", R"({"entries": [{"type": "glow"}]})"},
          {"assets/shaders/Glow/glow.frag", noSemicolon}},
         {"assets/shaders/Glow/glow.frag:5:C: error: syntax error, unexpected '}', expecting ',' "
          "or ';'"},
         "1 errors, 0 warnings"},
        {"a misspelt shader type and a misspelt built-in kind",
         {{"config.json", R"({"entries": [{"type": "prboe"}, {"type": "imgae"}]})"}},
         {"config.json:1:23: error: no fragment shader found for type \"prboe\"; the entry is "
          "skipped; did you mean \"probe\"?",
          "config.json:1:42: error: no fragment shader found for type \"imgae\"; the entry is "
          "skipped; did you mean \"image\"?"},
         "2 errors, 0 warnings"},
        {"a misspelt key",
         {{"config.json", R"({"entries": [{"type": "probe", "durtion": 2}]})"}},
         {"config.json:1:32: warning: unknown key \"durtion\" in an entry; did you mean "
          "\"duration\"?"},
         "0 errors, 1 warnings"},
        {"a misspelt transition mode",
         {{"config.json",
           R"({"transitions": {"a": {"type": "wipee"}}, "entries": [{"type": "probe", "scene": "a"}]})"},
          {"assets/shaders/transition/Transition.vert", kVertex},
          {"assets/shaders/transition/Transition.frag", kProbe}},
         {"config.json:1:32: warning: unknown transition \"wipee\"; a fade is used; did you mean "
          "\"wipe\"?"},
         "0 errors, 1 warnings"},
        {"a misspelt ease and unit of tracks",
         {{"config.json", R"({"entries": [{"type": "probe", "params": {
  "uSpeed": {"keys": [[0, 1]], "ease": "smoth"},
  "uTint": {"keys": [[0, [1, 0, 0]]], "unit": "beat"}}}]})"}},
         {"config.json:2:13: error: track \"uSpeed\" is ignored: ease must be \"linear\", "
          "\"smooth\" or \"step\"; did you mean \"smooth\"?",
          "config.json:3:12: error: track \"uTint\" is ignored: unit must be \"seconds\" or "
          "\"beats\"; did you mean \"beats\"?"},
         "2 errors, 0 warnings"},
        {"a name far from every known one gets no suggestion",
         {{"config.json", R"({"entries": [{"type": "probe", "params": {
  "uSpeed": {"keys": [[0, 1]], "ease": "bouncy"}}}]})"}},
         {"config.json:2:13: error: track \"uSpeed\" is ignored: ease must be \"linear\", "
          "\"smooth\" or \"step\""},
         "1 errors, 0 warnings"},
        {"a repeat that is no period",
         {{"config.json", R"({"entries": [{"type": "probe", "params": {
  "uSpeed": {"keys": [[0, 1], [0.5, 0]], "repeat": 0}}}]})"}},
         {"config.json:2:52: warning: track \"uSpeed\": repeat must be a number above 0; the "
          "keys play once"},
         "0 errors, 1 warnings"},
        {"an overlay over the whole show is no scene: no overlap without a transition",
         {{"config.json", R"({"entries": [
  {"type": "probe", "scene": "a", "duration": 2},
  {"type": "probe", "scene": "*", "duration": 4, "overlay": true},
  {"type": "probe", "scene": "b", "start": 2, "duration": 2}]})"}},
         {},
         "0 errors, 0 warnings"},
    };
    // Unlike the first test, errorOutput is not checked here; each case only has to match its
    // lines and exit code.
    for (const CheckCase& c : cases) expectCheckPrints(c);
}

// The problems the player finds while reading a show, each found by --check too, at its place and
// counted: tracks it leaves out, a damaged pack, entry times it reads as missing, types it refuses,
// blends without the shaders they mix with, shared code nested past the call depth limit.
TEST(ShowCheck, FindsWhatThePlayerFindsWhileReading) {
    // A well-formed pack holding the probe shader, which is then damaged in place.
    std::vector<uint8_t> pack;
    ASSERT_TRUE(writePackBytes({{"probe/Probe.frag", kProbe}}, pack));
    // The expected message, "1 of the 9 entries it declares", follows from this one change to the
    // packed bytes.
    for (int i = 0; i < 4; ++i) pack[8 + i] = i == 0 ? 9 : 0; // declares 9 entries, holds 1
    std::string deepChain = "float f0() { return 1.0; }\n";
    for (int i = 1; i < 70; ++i)
        deepChain +=
            "float f" + std::to_string(i) + "() { return f" + std::to_string(i - 1) + "(); }\n";
    // "bpm": 0 makes the beats track invalid. The "../probe" entry yields two errors, the refused
    // type and the missing shader, so its case counts 2 errors and 2 warnings from four lines.
    const CheckCase cases[] = {
        {"tracks: a number track on alpha plays; keys out of order, of mixed kinds or in beats "
         "without a bpm are left out",
         {{"config.json", R"({"audio": {"bpm": 0}, "entries": [
  {"type": "probe", "params": {"alpha": {"keys": [[0, 1], [1, 0]]},
    "uSpeed": {"keys": [[1, 0], [0, 1]]},
    "uTint": {"keys": [[0, [1, 0, 0]], [1, 2]]}}},
  {"type": "probe", "params": {"alpha": {"unit": "beats", "keys": [[0, 1]]}}}]})"}},
         {"config.json:3:15: error: track \"uSpeed\" is ignored: key 1 is out of order",
          "config.json:4:14: error: track \"uTint\" is ignored: key 1 is of another kind than key "
          "0",
          "config.json:5:41: error: track \"alpha\" is ignored: times in beats need a positive "
          "\"bpm\" in the audio section"},
         "3 errors, 0 warnings"},
        {"a damaged shader pack",
         {{"config.json", R"({"entries": [{"type": "probe"}]})"},
          {"shaders.pak", std::string(pack.begin(), pack.end())}},
         {"shaders.pak:1:1: error: damaged shader pack: 1 of the 9 entries it declares can be "
          "read; the rest are missing"},
         "1 errors, 0 warnings"},
        {"times the player reads as missing and a type it refuses, enabled or not",
         {{"config.json", R"({"entries": [
  {"type": "probe", "start": 1e308},
  {"type": "probe", "enabled": false, "duration": -1e99},
  {"type": "../probe"}]})"}},
         {"config.json:2:30: warning: Entry probe: \"start\" is not a usable time (1e+308); read "
          "as missing",
          "config.json:3:51: warning: Entry probe: \"duration\" is not a usable time (-1e+99); "
          "read as missing",
          "config.json:4:12: error: Entry ../probe: type \"../probe\" is not a word (no path "
          "separators or \"..\"); effect refused",
          "config.json:4:12: error: no fragment shader found for type \"../probe\"; the entry is "
          "skipped"},
         "2 errors, 2 warnings"},
        {"a blend without the transition shaders it mixes with",
         {{"config.json",
           R"({"entries": [{"type": "blend", "params": {"source": {"type": "probe"}, "target": {"type": "probe"}}}]})"}},
         {"config.json:1:23: error: type \"blend\" mixes through the transition shaders "
          "(assets/shaders/transition/Transition.vert and .frag), which are missing; the entry is "
          "skipped"},
         "1 errors, 0 warnings"},
        {"shared code nested past the call depth limit, at the function that passes it",
         {{"config.json", R"({"entries": [{"type": "deep"}]})"},
          {"assets/shaders/deep/Deep.frag",
           "void mainImage(out vec4 c, in vec2 p) {\n    c = vec4(f69());\n}\n"},
          {"assets/shaders/deep/common.glsl", deepChain}},
         {"assets/shaders/deep/common.glsl:65:7: error: calls from f64 nest 65 functions deep, "
          "more than the limit of 64 (the longest chain, from mainImage, is 71 deep)"},
         "1 errors, 0 warnings"},
    };
    // As in the previous test, only lines and exit code are checked.
    for (const CheckCase& c : cases) expectCheckPrints(c);
}

// The tracks the player leaves out are the tracks --check calls errors, one for one, in entries,
// children of composites and scene transitions.
TEST(ShowCheck, TracksAreJudgedByThePlayersOwnReader) {
    // Built by hand rather than with checkShow because the show also needs the transition shaders,
    // and both --check and an export run on the same folder.
    const std::string dir = makeTempDir("tracks");
    writeFileBytes(dir + "/assets/shaders/common/Fullscreen.vert", kVertex);
    writeFileBytes(dir + "/assets/shaders/probe/Probe.frag", kProbe);
    // Transition shaders as in the misspelt transition case, so the show's transition with its
    // params is part of a show that loads.
    writeFileBytes(dir + "/assets/shaders/transition/Transition.vert", kVertex);
    writeFileBytes(dir + "/assets/shaders/transition/Transition.frag", kProbe);
    // Thirteen tracks. The first four are valid; beats is invalid because bpm is 0, and so are the
    // eight after it, making 9 that must be ignored. The same set is placed in three places, so 27
    // ignored tracks are expected.
    const char* const tracks[][2] = {
        {"good", R"({"keys": [[0, 1], [1, 0]], "ease": "smooth"})"},
        {"jump", R"({"keys": [[0, 0], [0, 1], [1, 1]]})"},
        {"vector", R"({"keys": [[0, [1, 2]], [1, [3, 4]]]})"},
        {"colour", R"({"keys": [[0, "#ff0000"], [2, "#00ff0080"]], "ease": "step"})"},
        {"beats", R"({"unit": "beats", "keys": [[0, 0], [4, 1]]})"},
        {"unsorted", R"({"keys": [[1, 0], [0, 1]]})"},
        {"mixed", R"({"keys": [[0, 1], [1, [1, 2]]]})"},
        {"empty", R"({"keys": []})"},
        {"notPairs", R"({"keys": [[0]]})"},
        {"badEase", R"({"keys": [[0, 1]], "ease": "bouncy"})"},
        {"badUnit", R"({"keys": [[0, 1]], "unit": "frames"})"},
        {"badValue", R"({"keys": [[0, "red"]]})"},
        {"timeBackwards", R"({"keys": [[0, 1], [2, 2], [1, 3]]})"},
    };
    // Joined as `"name": {...}` pairs; the ", " separator is left out before the first pair.
    std::string params;
    // Each pair is written into the same params text, used by the entry, the chain's source and
    // the transition.
    for (const auto& t : tracks)
        params += std::string(params.empty() ? "" : ", ") + "\"" + t[0] + "\": " + t[1];
    // Scene b starts at 0.5 while scene a runs to 1, so the two overlap under the transition of a.
    // Width and height of 16 and loop false keep the single exported frame small.
    writeFileBytes(dir + "/config.json",
                   R"({"schemaVersion": "native-runtime/v1", "audio": {"bpm": 0},
  "globals": {"width": 16, "height": 16, "loop": false},
  "entries": [
    {"type": "probe", "scene": "a", "duration": 1, "params": {)" +
                       params + R"(}},
    {"type": "chain", "scene": "a", "duration": 1, "params": {"source": {"type": "probe",
      "params": {)" + params +
                       R"(}}, "postProcess": {"type": "probe"}}},
    {"type": "probe", "scene": "b", "start": 0.5, "duration": 1}],
  "transitions": {"a": {"type": "wipe", "params": {)" +
                       params + "}}}}");
    // --check and an export of one frame read the same folder and config.
    const PlayerRun check = runPlayer({"--check", "config.json"}, {}, dir);
    const PlayerRun play = runPlayer(
        {"--export", makeTempDir("tracks-frames"), "--frames", "1", "config.json"}, {}, dir);
    // The export must succeed, or its log would hold no warnings to compare against.
    ASSERT_EQ(play.exitCode, 0) << play.joined();
    // "    [WARN] Param track "KEY" ignored: REASON" against "...: error: track "KEY" is ignored:
    // REASON", in the order each reads them.
    static const std::regex ignored(R"re(Param track "(\w+)" ignored: (.*)$)re");
    // Same capture groups as the player's pattern, so both kinds of line reduce to "KEY: REASON".
    static const std::regex reported(R"re(error: track "(\w+)" is ignored: (.*)$)re");
    std::vector<std::string> byPlayer;
    std::vector<std::string> byCheck;
    // One match object is reused by both loops; each result is copied out as a string before the
    // next search.
    std::smatch m;
    for (const std::string& line : play.lines)
        if (std::regex_search(line, m, ignored)) byPlayer.push_back(m[1].str() + ": " + m[2].str());
    for (const std::string& line : check.lines)
        if (std::regex_search(line, m, reported)) byCheck.push_back(m[1].str() + ": " + m[2].str());
    // 3 places times 9 invalid tracks. This guards against both lists being empty and comparing
    // equal.
    EXPECT_EQ(byPlayer.size(), 3u * 9u) << play.joined();
    // Same tracks, same reasons, in the same order as the player reports them.
    EXPECT_EQ(byCheck, byPlayer) << check.joined();
    // The made-up names also reach no uniform and no transition setting: those are warnings.
    EXPECT_EQ(check.lines.back().rfind(std::to_string(byPlayer.size()) + " errors, ", 0), 0u)
        << check.joined();
}

// A loose shader edited after packing is hidden by the pack: the player says so when it loads,
// and --check names the file.
TEST(ShowCheck, ALooseShaderNewerThanThePackIsNamed) {
    // A show whose probe shader exists both in shaders.pak and as a loose file.
    const std::string dir = makeTempDir("stale-pack");
    writeFileBytes(dir + "/assets/shaders/common/Fullscreen.vert", kVertex);
    writeFileBytes(dir + "/config.json", R"({"entries": [{"type": "probe", "duration": 1}]})");
    std::vector<uint8_t> pack;
    ASSERT_TRUE(writePackBytes({{"probe/Probe.frag", kProbe}}, pack));
    // The pack holds the original kProbe.
    writeFileBytes(dir + "/shaders.pak", std::string(pack.begin(), pack.end()));
    // The loose copy differs only by a trailing comment, so it compiles and raises nothing but the
    // staleness warning.
    writeFileBytes(dir + "/assets/shaders/probe/Probe.frag", std::string(kProbe) + "// edited\n");
    // touch -d "+1 hour" moves the loose file's modification time an hour ahead. It is newer than
    // the pack even when both writes fall within the same second.
    runProgram("touch", {"-d", "+1 hour", dir + "/assets/shaders/probe/Probe.frag"});
    const PlayerRun check = runPlayer({"--check", "config.json"}, {}, dir);
    // One warning at 1:1 of the loose file, and no error.
    EXPECT_EQ(check.lines,
              (std::vector<std::string>{"assets/shaders/probe/Probe.frag:1:1: warning: newer than "
                                        "shaders.pak, whose copy is played instead; pack the "
                                        "shaders again",
                                        "0 errors, 1 warnings"}));
    // The player, exporting one frame, must report the same staleness in its own log.
    const PlayerRun play = runPlayer(
        {"--export", makeTempDir("stale-frames"), "--frames", "1", "config.json"}, {}, dir);
    // Exactly one such log line, with one stale file counted.
    EXPECT_EQ(play.countPrefix("[SHADERPACK] 1 loose shader file(s) newer than the pack"), 1)
        << play.joined();
}

// The demo show in the source tree, passed by absolute path; any problem the check finds in it
// fails this test.
TEST(ShowCheck, TheDefaultShowPassesClean) {
    const PlayerRun run =
        runPlayer({"--check", std::string(VELMORA_SOURCE_DIR) + "/shows/demo/config.json"});
    EXPECT_EQ(run.lines, std::vector<std::string>{"0 errors, 0 warnings"}) << run.joined();
    EXPECT_EQ(run.exitCode, 0);
}

// Channels that read a cube map are compiled as the player wraps them: samplerCube, no error.
TEST(ShowCheck, CubeMapChannelsCompileAsThePlayerWrapsThem) {
    // Both configs of the cube map fixture are checked, each labelled by SCOPED_TRACE.
    for (const char* config : {"faces.json", "rays.json"}) {
        SCOPED_TRACE(config);
        // Full fixture path, so the paths inside each config resolve against the fixture folder.
        const PlayerRun run = runPlayer({"--check", fixture("shadertoy_cubemaps") + "/" + config});
        EXPECT_EQ(run.lines, std::vector<std::string>{"0 errors, 0 warnings"}) << run.joined();
        EXPECT_EQ(run.exitCode, 0);
    }
}

// A path that does not exist is reported at 1:1 under the name as given, counted as one error, and
// the exit code is 1.
TEST(ShowCheck, AMissingConfigurationIsAnError) {
    const PlayerRun run = runPlayer({"--check", "nowhere/config.json"});
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"nowhere/config.json:1:1: error: cannot read the file",
                                        "1 errors, 0 warnings"}));
    EXPECT_EQ(run.exitCode, 1);
}

} // namespace
} // namespace velmora::test
