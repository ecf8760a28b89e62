// --strict: an unattended export stops before its first frame, with exit code 1, as soon as the
// loading log holds an "[ERROR]", "[SKIP]" or "[WARN]" line, in the native and the legacy form;
// a clean show and a run without the option go on exactly as before.
#include <gtest/gtest.h>

#include <fstream>

#include "support/player_process.h"

namespace velmora::test {
namespace {

// A legacy show whose only effect has no shader anywhere: "Frag not found", then a skip.
std::string brokenLegacyShow() {
    const std::string dir = makeTempDir("legacy-broken");
    std::ofstream(dir + "/config.json")
        << R"({ "globals": { "width": 64, "height": 48, "loop": false },
               "scenes": [ { "id": "only", "entries": [ { "type": "ghost", "duration": 1 } ] } ] })";
    return dir + "/config.json";
}

TEST(StrictExport, StopsBeforeTheFirstFrameOnALoadingProblem) {
    struct Case {
        const char* name;
        std::string config;
        bool strict;
        int exitCode;
    };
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
        const std::string rest = line.substr(line.find_first_not_of(' '));
        for (const char* tag : {"[ERROR]", "[SKIP]", "[WARN]"}) {
            if (rest.rfind(tag, 0) == 0) ++problems;
        }
    }
    ASSERT_GT(problems, 1) << plain.joined();
    const PlayerRun strict =
        runPlayer({"--export", makeTempDir("strict"), "--frames", "1", "--strict", config});
    EXPECT_TRUE(strict.hasLine("[ERROR] --strict: " + std::to_string(problems) +
                               " [ERROR]/[SKIP]/[WARN] line(s) while loading; no frame rendered"))
        << strict.joined();
}

} // namespace
} // namespace velmora::test
