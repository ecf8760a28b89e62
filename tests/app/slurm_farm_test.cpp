// velmora-farm on a real Slurm cluster: one node on this machine, started from Debian's
// slurm-wlm and munge by tests/support/slurm-cluster.sh (state, sockets and logs in a temporary
// folder, ports of its own) and stopped after the test. Ten seconds of the resume-feedback show
// (two feedback loops) are rendered in four parts and joined; the result is checked against a
// single render: every frame, the duration and the music. A part that fails is reported with
// its task and log, and the same command run again renders only that part.
//
// Without the packages, or where the daemons cannot start, the test is skipped saying why;
// with VELMORA_REQUIRE_SLURM set (CI) that is a failure instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/player_process.h"
#include "support/system.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

// Stops the cluster whatever way the test ends.
struct Cluster {
    std::string dir;
    ~Cluster() { runProgram("bash", {VELMORA_SLURM_CLUSTER, "stop", dir}); }
};

void writeText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

TEST(SlurmFarm, RendersInPartsOnAOneNodeClusterAndJoinsIntoASingleRender) {
    const std::string dir = makeTempDir("farm");
    const PlayerRun start = runProgram("bash", {VELMORA_SLURM_CLUSTER, "start", dir + "/cluster"});
    if (start.exitCode != 0 || start.lines.empty()) {
        const std::string why = "no one-node Slurm cluster: " + start.joined();
        if (std::getenv("VELMORA_REQUIRE_SLURM") != nullptr) FAIL() << why;
        GTEST_SKIP() << why;
    }
    const Cluster cluster{dir + "/cluster"};
    const std::string slurmConf = "SLURM_CONF=" + start.lines.back();
    const std::string show = fixture("resume-feedback") + "/config.json";

    const std::string single = dir + "/single.mp4";
    const PlayerRun whole =
        runPlayer({"--video", single, "--crf", "0", "--fps", "10", "--size", "64x48", show});
    ASSERT_EQ(whole.exitCode, 0) << whole.joined();

    // A player that refuses the third part, as a node without the show's folder would.
    const std::string failing = dir + "/failing-player";
    writeText(failing,
              std::string("#!/bin/sh\ncase \" $* \" in *\" --start 5.000000000 \"*)\n"
                          "    echo \"[ERROR] Config not found: part refused\"; exit 3 ;;\n"
                          "esac\nexec ") +
                  VELMORA_PLAYER + " \"$@\"\n");
    ASSERT_EQ(runProgram("chmod", {"+x", failing}).exitCode, 0);

    const std::string video = dir + "/joined.mp4";
    const std::vector<std::string> args = {"--parts", "4", "--video", video,   "--fps",  "10",
                                           "--crf",   "0", "--size",  "64x48", "--wait", show};
    const PlayerRun failed =
        runProgram(VELMORA_FARM, args, {slurmConf, "VELMORA_PLAYER=" + failing});
    EXPECT_EQ(failed.exitCode, 1) << failed.joined();
    EXPECT_GE(failed.indexOfPrefix("[FARM] parts: job "), 0) << failed.joined();
    EXPECT_GE(failed.indexOfPrefix("[FARM] join: job "), 0) << failed.joined();
    const int report = failed.indexOfPrefix("[FARM] part 2 (task ");
    ASSERT_GE(report, 0) << failed.joined();
    EXPECT_NE(failed.lines[static_cast<size_t>(report)].find("_2) failed, exit status 3; log " +
                                                             video + ".parts/part-2.log"),
              std::string::npos)
        << failed.joined();
    EXPECT_TRUE(failed.hasLine("    [ERROR] Config not found: part refused")) << failed.joined();
    EXPECT_EQ(failed.countPrefix("[FARM] part "), 1) << failed.joined();
    EXPECT_FALSE(fileExistsForTest(video));
    EXPECT_FALSE(fileExistsForTest(video + ".parts/part-2.mp4"));
    EXPECT_TRUE(fileExistsForTest(video + ".parts/part-3.mp4"));

    const PlayerRun again = runProgram(VELMORA_FARM, args, {slurmConf});
    ASSERT_EQ(again.exitCode, 0) << again.joined();
    EXPECT_TRUE(again.hasLine("[FARM] 3 of 4 part(s) already rendered; rendering 2"))
        << again.joined();
    EXPECT_TRUE(again.hasLine("[FARM] joined: " + video)) << again.joined();

    const VideoProbe reference = probeVideo(single);
    const VideoProbe joined = probeVideo(video);
    ASSERT_EQ(reference.error, "");
    ASSERT_EQ(joined.error, "");
    ASSERT_EQ(reference.frames.size(), 100u);
    ASSERT_EQ(joined.frames.size(), reference.frames.size());
    for (size_t i = 0; i < reference.frames.size(); ++i)
        ASSERT_TRUE(joined.frames[i] == reference.frames[i]) << "frame " << i;
    EXPECT_NEAR(joined.duration, reference.duration, 0.05);
    EXPECT_EQ(joined.audioCodec, "aac");
    ASSERT_EQ(joined.audio.size(), reference.audio.size());
    double worst = 0.0;
    for (size_t i = 0; i < reference.audio.size(); ++i)
        worst =
            std::max(worst, static_cast<double>(std::fabs(joined.audio[i] - reference.audio[i])));
    EXPECT_LT(worst, 1e-4);
}

} // namespace
} // namespace velmora::test
