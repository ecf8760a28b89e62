// --check end to end: small broken shows written into a temporary folder, each with every line
// the check must print, and the default show, which must pass clean. The shows are checked from
// their own folder as "config.json", so every file is named relative to it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "platform/output_dir.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

const char* const kVertex = "#version 330 core\n"
                            "layout(location = 0) in vec2 aPos;\n"
                            "void main() { gl_Position = vec4(aPos, 0.0, 1.0); }\n";
const char* const kProbe = "#version 330 core\n"
                           "out vec4 FragColor;\n"
                           "uniform float uSpeed;\n"
                           "uniform vec3 uTint;\n"
                           "void main() { FragColor = vec4(uTint * uSpeed, 1.0); }\n";

void writeFile(const std::string& path, const std::string& text) {
    const size_t slash = path.find_last_of('/');
    prepareOutputDirectory(path.substr(0, slash));
    std::ofstream(path, std::ios::binary) << text;
}

std::string copyOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Drivers count columns differently; the line is what matters in a shader. Mesa's are shown as C.
std::vector<std::string> withoutShaderColumns(std::vector<std::string> lines) {
    static const std::regex column(R"(^(\S+\.(frag|vert):\d+:)\d+:)");
    for (std::string& line : lines) line = std::regex_replace(line, column, "$1C:");
    return lines;
}

// A show of one "probe" effect plus whatever the case adds; "config.json" is the case's own.
PlayerRun checkShow(const std::map<std::string, std::string>& files) {
    const std::string dir = makeTempDir("check");
    writeFile(dir + "/assets/shaders/common/Fullscreen.vert", kVertex);
    writeFile(dir + "/assets/shaders/probe/Probe.frag", kProbe);
    for (const auto& [name, text] : files) writeFile(dir + "/" + name, text);
    return runPlayer({"--check", "config.json"}, {}, dir);
}

TEST(ShowCheck, ReportsEachProblemWithItsPlace) {
    const std::string png = copyOf(fixture("image_fit_modes") + "/assets/images/bands.png");
    const std::string ogg = copyOf(fixture("music-formats") + "/tone.ogg");
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> expected; // every line before the count
        const char* count;
    };
    const Case cases[] = {
        {"a clean show",
         {{"config.json",
           R"({"entries": [{"type": "probe", "params": {"speed": 1, "uTint": [1, 0, 0]}}]})"}},
         {},
         "0 errors, 0 warnings"},
        {"syntax error: the first one, then nothing else",
         {{"config.json", "{\"entries\": [\n  {\"type\": \"probe\",}\n]}"}},
         {"config.json:2:20: error: trailing comma before '}'"},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerRun run = checkShow(c.files);
        std::vector<std::string> expected = c.expected;
        expected.push_back(c.count);
        EXPECT_EQ(withoutShaderColumns(run.lines), expected) << run.joined();
        EXPECT_EQ(run.exitCode, std::string(c.count).rfind("0 errors", 0) == 0 ? 0 : 1);
        EXPECT_EQ(run.errorOutput, "");
    }

    // Music that is there but is not music.
    const PlayerRun noise = checkShow(
        {{"config.json", R"({"audio": {"path": "noise.ogg"}, "entries": [{"type": "probe"}]})"},
         {"noise.ogg", std::string(4096, 'x')}});
    ASSERT_EQ(noise.lines.size(), 2u) << noise.joined();
    EXPECT_EQ(
        noise.lines[0].rfind("config.json:1:20: error: music cannot be decoded: noise.ogg (", 0),
        0u)
        << noise.joined();
    const PlayerRun music = checkShow(
        {{"config.json", R"({"audio": {"path": "tone.ogg"}, "entries": [{"type": "probe"}]})"},
         {"tone.ogg", ogg}});
    EXPECT_EQ(music.lines, std::vector<std::string>{"0 errors, 0 warnings"}) << music.joined();
}

TEST(ShowCheck, TheDefaultShowPassesClean) {
    const PlayerRun run =
        runPlayer({"--check", std::string(VELMORA_SOURCE_DIR) + "/shows/demo/config.json"});
    EXPECT_EQ(run.lines, std::vector<std::string>{"0 errors, 0 warnings"}) << run.joined();
    EXPECT_EQ(run.exitCode, 0);
}

TEST(ShowCheck, AMissingConfigurationIsAnError) {
    const PlayerRun run = runPlayer({"--check", "nowhere/config.json"});
    EXPECT_EQ(run.lines,
              (std::vector<std::string>{"nowhere/config.json:1:1: error: cannot read the file",
                                        "1 errors, 0 warnings"}));
    EXPECT_EQ(run.exitCode, 1);
}

} // namespace
} // namespace velmora::test
