// --scale-text: the default show rendered at half its configured size looks like the full-size
// render scaled down, text included, at moments that show every kind of text effect. Without
// the option the small render keeps its text in pixels and visibly differs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/player_process.h"

namespace velmora::test {
namespace {

std::string demoConfig() {
    return std::string(VELMORA_DEMO_SHOW_DIR) + "/config.json";
}

// The one frame shown at show time t: frame 0 shows start + 1/fps.
Picture frameAt(float t, const char* size, bool scaleText) {
    const std::string out = makeTempDir("scale-text");
    char start[32];
    std::snprintf(start, sizeof start, "%.3f", t - 0.1f);
    std::vector<std::string> args = {"--export", out,       "--size", size,       "--fps",
                                     "10",       "--start", start,    "--frames", "1"};
    if (scaleText) args.push_back("--scale-text");
    args.push_back(demoConfig());
    const PlayerRun run = runPlayer(args);
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    return readFrame(out, 0);
}

// Mean absolute difference per channel, 0..255, between `small` and `large` halved by averaging
// each 2x2 block.
double meanErrorOfHalved(const Picture& large, const Picture& small) {
    if (large.width != 2 * small.width || large.height != 2 * small.height) return 255.0;
    double total = 0.0;
    for (int32_t y = 0; y < small.height; ++y) {
        for (int32_t x = 0; x < small.width; ++x) {
            const Rgb a = large.at(2 * x, 2 * y), b = large.at(2 * x + 1, 2 * y);
            const Rgb c = large.at(2 * x, 2 * y + 1), d = large.at(2 * x + 1, 2 * y + 1);
            const Rgb s = small.at(x, y);
            total += std::fabs((a.r + b.r + c.r + d.r) / 4.0 - s.r);
            total += std::fabs((a.g + b.g + c.g + d.g) / 4.0 - s.g);
            total += std::fabs((a.b + b.b + c.b + d.b) / 4.0 - s.b);
        }
    }
    return total / (3.0 * small.width * small.height);
}

TEST(ScaleText, HalfSizeExportMatchesTheFullSizeOneHalved) {
    struct Moment {
        float t;
        const char* text; // what is on screen
    };
    const Moment moments[] = {
        {5.0f, "kinetic title over pictures"},
        {12.0f, "SVG logo and a two-line kinetic title"},
        {20.0f, "bitmap caption and kinetic punch"},
        {27.0f, "lower third"},
        {45.5f, "lower third over cables"},
        {84.0f, "credit roll beside a picture"},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.text);
        const Picture large = frameAt(m.t, "1280x720", true);
        const Picture scaled = frameAt(m.t, "640x360", true);
        const Picture unscaled = frameAt(m.t, "640x360", false);
        const double withOption = meanErrorOfHalved(large, scaled);
        const double without = meanErrorOfHalved(large, unscaled);
        std::printf("t=%.1f mean error %.2f with --scale-text, %.2f without\n", m.t, withOption,
                    without);
        EXPECT_LT(withOption, 2.5);
        EXPECT_GT(without, withOption * 3.0) << "the text did not need scaling here";
    }
}

} // namespace
} // namespace velmora::test
