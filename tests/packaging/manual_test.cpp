// The installed manual pages: they render without a warning, carry the version the programs
// print, and document exactly the options the programs' own usage texts list.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>

#include "packaging/installed_tree.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

struct Page {
    const char* program;
    const char* page;
};
// Each program is paired with its gzipped page in man1, which readInstalledText decompresses.
const Page kPages[] = {{"velmora-player", "velmora-player.1.gz"},
                       {"velmora-pak", "velmora-pak.1.gz"},
                       {"velmora-farm", "velmora-farm.1.gz"}};

std::string manualPage(const Page& p) {
    return readInstalledText(installedPrefix() + "/share/man/man1/" + p.page);
}

// set_difference needs both inputs sorted; optionsInHelp and optionsInManualPage return sorted,
// unique lists.
std::vector<std::string> missingFrom(const std::vector<std::string>& from,
                                     const std::vector<std::string>& in) {
    std::vector<std::string> missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(),
                        std::back_inserter(missing));
    return missing;
}

TEST(ManualPage, DocumentsExactlyTheOptionsOfHelp) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.program);
        const PlayerRun help = runProgram(installedPrefix() + "/bin/" + p.program, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << help.joined();
        const std::vector<std::string> inHelp = optionsInHelp(help.joined());
        const std::vector<std::string> inPage = optionsInManualPage(manualPage(p));
        ASSERT_FALSE(inHelp.empty()) << help.joined();
        // Exact equality; on failure the message lists what is missing in each direction.
        EXPECT_EQ(inHelp, inPage) << "in --help but not in " << p.page << ": "
                                  << joinWords(missingFrom(inHelp, inPage)) << "\nin " << p.page
                                  << " but not in --help: "
                                  << joinWords(missingFrom(inPage, inHelp));
    }
}

TEST(ManualPage, RendersWithoutWarnings) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.page);
        const std::string page = installedPrefix() + "/share/man/man1/" + p.page;
        // -ww: every warning groff knows; -z: format, print nothing.
        const PlayerRun run = runProgram(
            "sh", {"-c", "gzip -d -c \"$0\" | groff -man -ww -z && man -l \"$0\" >/dev/null", page},
            {"MANWIDTH=80"});
        EXPECT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.errorOutput, "");
    }
}

TEST(ManualPage, CarriesTheVersionTheProgramPrints) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    // .TH NAME SECTION DATE "Velmora VERSION" MANUAL
    const std::regex header(R"re(^\.TH \S+ 1 "[^"]*" "Velmora ([^"]+)")re");
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.program);
        const PlayerRun version =
            runProgram(installedPrefix() + "/bin/" + p.program, {"--version"});
        ASSERT_EQ(version.exitCode, 0) << version.joined();
        // --version must print exactly one line, "program version".
        ASSERT_EQ(version.lines.size(), 1u) << version.joined();
        std::smatch m;
        const std::string page = manualPage(p);
        ASSERT_TRUE(std::regex_search(page, m, header)) << page.substr(0, 200);
        EXPECT_EQ(version.lines[0], std::string(p.program) + " " + m[1].str());
        // The page's version must also equal the version the build was configured with.
        EXPECT_EQ(m[1].str(), VELMORA_PROJECT_VERSION);
    }
}

} // namespace
} // namespace velmora::test
