// Every GL object of the default show is released exactly once: the player runs three passes of
// the looping show (two loop wraps, each reloading the timeline) and shuts down with a ledger
// preloaded that counts every object it makes and deletes, kind by kind. Resident memory after
// the third pass stays within a few MB of the second (outside AddressSanitizer builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/player_process.h"

namespace velmora::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string demoConfig() {
    return std::string(VELMORA_DEMO_SHOW_DIR) + "/config.json";
}

// The ledger's line of every kind says nothing is left and nothing was deleted twice; every kind
// but `unused` was made at least three times.
void expectEveryObjectReleasedOnce(const PlayerRun& run, const std::vector<std::string>& unused) {
    for (const char* kind : {"shaders", "programs", "textures", "buffers", "vertex-arrays",
                             "framebuffers", "renderbuffers", "samplers"}) {
        SCOPED_TRACE(kind);
        const int at = run.indexOfPrefix(std::string("[LEDGER] ") + kind + " ");
        ASSERT_GE(at, 0) << run.joined();
        long made = -1, alive = -1, stray = -1;
        ASSERT_EQ(std::sscanf(run.lines[at].c_str() + 10 + std::string(kind).size(),
                              "made=%ld alive=%ld stray=%ld", &made, &alive, &stray),
                  3)
            << run.lines[at];
        EXPECT_EQ(alive, 0) << run.lines[at];
        EXPECT_EQ(stray, 0) << run.lines[at];
        if (std::find(unused.begin(), unused.end(), kind) == unused.end()) {
            EXPECT_GE(made, 3) << run.lines[at];
        }
    }
}

std::string ledgerPreload() {
    return "LD_PRELOAD=" + std::string(VELMORA_GL_LEDGER_PATH);
}

TEST(GlLedger, ThreePassesOfTheDefaultShowReleaseEveryObjectOnce) {
    const int fps = 2;
    // The length of one pass, from the show's own range line.
    PlayerRun probe = runPlayer(
        {"--export", makeTempDir("probe"), "--size", "64x36", "--frames", "1", demoConfig()});
    const int rangeLine = probe.indexOfPrefix("[TIMELINE] Visual range ");
    ASSERT_GE(rangeLine, 0) << probe.joined();
    float duration = 0.0f;
    ASSERT_EQ(std::sscanf(probe.lines[rangeLine].c_str(),
                          "[TIMELINE] Visual range %*fs -> %*fs (duration=%fs)", &duration),
              1);
    const int pass = static_cast<int>(std::ceil(duration * fps));
    ASSERT_GT(pass, 2);

    const char* inherited = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = inherited != nullptr ? std::string(inherited) + ":" : "";
    // Frame k is drawn at (k + 1) / fps: frame pass - 1 ends the first pass.
    const int endOfSecond = 2 * pass - 2;
    const int endOfThird = 3 * pass - 2;
    PlayerRun run =
        runPlayer({"--export", makeTempDir("ledger"), "--size", "64x36", "--fps",
                   std::to_string(fps), "--frames", std::to_string(endOfThird + 1), demoConfig()},
                  {ledgerPreload(),
                   "VELMORA_LEDGER_RSS_FRAMES=" + std::to_string(endOfSecond) + "," +
                       std::to_string(endOfThird),
                   // The sanitizer runtime must otherwise come first of all.
                   "ASAN_OPTIONS=" + asanOptions + "verify_asan_link_order=0"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[TIMELINE] Loading "), 3) << "two loop wraps expected";

    // The default show uses every kind but renderbuffers and samplers, each reloaded at every
    // wrap.
    expectEveryObjectReleasedOnce(run, {"renderbuffers", "samplers"});

    long second = -1, third = -1;
    const std::string prefix = "[LEDGER] rss frame=";
    const int a = run.indexOfPrefix(prefix + std::to_string(endOfSecond) + " ");
    const int b = run.indexOfPrefix(prefix + std::to_string(endOfThird) + " ");
    ASSERT_GE(a, 0) << run.joined();
    ASSERT_GE(b, 0) << run.joined();
    ASSERT_EQ(std::sscanf(run.lines[a].c_str(), "[LEDGER] rss frame=%*d kb=%ld", &second), 1);
    ASSERT_EQ(std::sscanf(run.lines[b].c_str(), "[LEDGER] rss frame=%*d kb=%ld", &third), 1);
    // AddressSanitizer holds freed memory back in its quarantine, so there resident memory grows
    // by design; the comparison means something in the other builds only.
    if (!kSanitized) {
        // Measured over six passes the growth settles: +11.6, +4.1, +2.1, +0.6, +0.3 MB (the
        // driver's and the allocator's caches filling); a leak would grow by the same each pass.
        EXPECT_LT(third - second, 6 * 1024) << "resident memory grew from " << second << " kB to "
                                            << third << " kB over the third pass";
    }
}

// Four buffer passes with bound channels, each channel with its own sampler, over three passes
// of a one-second looping show: every wrap rebuilds the effect and frees the old one.
TEST(GlLedger, MultiPassProgramReleasesItsSamplersAndTargetsOnce) {
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    PlayerRun run = runPlayer({"--export", makeTempDir("ledger-passes"), "--fps", "8", "--frames",
                               "20", fixture("shadertoy_passes") + "/config.json"},
                              {ledgerPreload(), "ASAN_OPTIONS=" + (asan.empty() ? "" : asan + ":") +
                                                    "verify_asan_link_order=0"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[TIMELINE] Loading "), 3) << "two loop wraps expected";
    // The shared quad is the show's only vertex array and buffer, made once.
    expectEveryObjectReleasedOnce(run, {"renderbuffers", "vertex-arrays", "buffers"});
}

} // namespace
} // namespace velmora::test
