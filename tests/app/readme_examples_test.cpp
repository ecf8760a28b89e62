// The README's examples are the shows the tests play: every JSON example (a whole config.json or
// a piece of one) and every shader example is copied from the default show or the starter, and
// both of those export here without a single error, skip or warning (--strict).
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

// Every run of blanks becomes one space, so indentation and line breaks may differ.
std::string squeezed(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

// The indented code blocks of a Markdown text, without their four-space indent.
std::vector<std::string> codeBlocks(const std::string& markdown) {
    std::vector<std::string> blocks;
    std::istringstream in(markdown);
    std::string line, block;
    bool previousBlank = true;
    bool inBlock = false;
    while (std::getline(in, line)) {
        const bool indented = line.rfind("    ", 0) == 0;
        const bool blank = line.find_first_not_of(' ') == std::string::npos;
        if (indented && (inBlock || previousBlank)) {
            inBlock = true;
            block += line.substr(4) + "\n";
        } else if (!blank && inBlock) {
            blocks.push_back(block);
            block.clear();
            inBlock = false;
        }
        previousBlank = blank;
    }
    if (inBlock) blocks.push_back(block);
    return blocks;
}

// A JSON example starts like an object or a member; a shader example with its version line.
bool isConfigExample(const std::string& block) {
    const char first = block[block.find_first_not_of(" \n")];
    return first == '{' || first == '"';
}

bool isShaderExample(const std::string& block) {
    return block.rfind("#version", 0) == 0;
}

const std::string kSource = VELMORA_SOURCE_DIR;
// The starter as the build assembles it next to the player, with the default show's shared files.
const std::string kShows[] = {kSource + "/shows/demo", std::string(VELMORA_STARTER_DIR)};

TEST(ReadmeExamples, ShowsTheyComeFromExportWithoutAProblem) {
    for (const std::string& show : kShows) {
        SCOPED_TRACE(show);
        const PlayerRun run = runPlayer({"--export", makeTempDir("readme-show"), "--size", "160x90",
                                         "--frames", "1", "--strict", show + "/config.json"});
        EXPECT_EQ(run.exitCode, 0) << run.joined();
    }
}

TEST(ReadmeExamples, EveryConfigAndShaderExampleIsCopiedFromAnExportedShow) {
    std::string configs, shaders;
    for (const std::string& show : kShows)
        configs += squeezed(readFileBytes(show + "/config.json"));
    shaders =
        squeezed(readFileBytes(kSource + "/templates/starter/assets/shaders/first/First.frag"));

    int checked = 0;
    for (const std::string& block : codeBlocks(readFileBytes(kSource + "/README.md"))) {
        const bool config = isConfigExample(block);
        if (!config && !isShaderExample(block)) continue;
        ++checked;
        std::string wanted = squeezed(block);
        // A piece of a list may end where the show's file has its separating comma.
        if (!wanted.empty() && wanted.back() == ',') wanted.pop_back();
        EXPECT_NE((config ? configs : shaders).find(wanted), std::string::npos)
            << "not found in the default show or the starter:\n"
            << block;
    }
    EXPECT_GE(checked, 8) << "the README's examples were not found";
}

} // namespace
} // namespace velmora::test
