// --watch end to end: an export that plays a long show while a script changes its picture, its
// shader (fixed, then broken) and its config.json, waiting after each edit for the reload line
// and keeping a copy of the frame drawn next. Export mode runs the same loop as a window.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/image_io.h"
#include "platform/output_dir.h"
#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

const char* const kConfig =
    R"({ "globals": { "width": 32, "height": 32, "loop": false },
  "entries": [ { "id": "probe", "type": "probe", "scene": "a", "start": 0, "duration": 100000,
                 "params": { "image": "pic.png" } } ] })";
const char* const kSampler = "#version 330 core\nin vec2 vUV;\nout vec4 fragColor;\n"
                             "uniform sampler2D iChannel0;\n"
                             "void main() { fragColor = texture(iChannel0, vec2(0.5)); }\n";
const char* const kGreen = "#version 330 core\nout vec4 fragColor;\n"
                           "void main() { fragColor = vec4(0.1, 0.8, 0.1, 1.0); }\n";
const char* const kBroken = "#version 330 core\nout vec4 fragColor;\n"
                            "void main() { fragColor = vec4(0.1) + notDeclared; }\n";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void writeSolidPng(const std::string& path, Rgb colour) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 8 * 8; ++i) {
        pixels.push_back(static_cast<uint8_t>(colour.r));
        pixels.push_back(static_cast<uint8_t>(colour.g));
        pixels.push_back(static_cast<uint8_t>(colour.b));
    }
    ASSERT_TRUE(writePngRgb(path, 8, 8, pixels));
}

TEST(ShowWatch, RebuildsWhatChangedWhileItPlaysAndKeepsTheTime) {
    if (test::kWindows) GTEST_SKIP() << "the edits are made by a POSIX shell script while it plays";
    const std::string dir = makeTempDir("watch");
    prepareOutputDirectory(dir + "/assets/shaders/probe");
    prepareOutputDirectory(dir + "/edits");
    writeText(dir + "/assets/shaders/probe/Probe.frag", kSampler);
    writeText(dir + "/config.json", kConfig);
    writeSolidPng(dir + "/pic.png", {200, 0, 0});
    writeSolidPng(dir + "/edits/blue.png", {0, 0, 200});
    writeText(dir + "/edits/green.frag", kGreen);
    writeText(dir + "/edits/broken.frag", kBroken);
    std::string longer = kConfig;
    longer.replace(longer.find("100000"), 6, "100001");
    writeText(dir + "/edits/config.json", longer);

    // wait_for N: until the log holds N "[RELOAD] rebuilt" lines (at most 20 s), then keeps the
    // frame drawn a moment later as snapN.png. mv replaces a file in one step, as editors do.
    const std::string script = R"sh(
        "$0" --watch --export out --fps 10 --frames 1000000 config.json > log.txt &
        player=$!
        wait_for() {
            for i in $(seq 400); do
                [ "$(grep -c '^\[RELOAD\] rebuilt' log.txt)" -ge "$1" ] && break
                sleep 0.05
            done
            sleep 0.3
            cp "out/$(ls out | tail -n 2 | head -n 1)" "snap$1.png"
        }
        for i in $(seq 400); do [ -e out/frame_000010.png ] && break; sleep 0.05; done
        cp out/frame_000005.png snap0.png
        cp edits/blue.png pic.png.new && mv pic.png.new pic.png
        wait_for 1
        cp edits/green.frag assets/shaders/probe/Probe.frag
        wait_for 2
        cp edits/broken.frag assets/shaders/probe/Probe.frag
        wait_for 3
        cp edits/config.json config.json
        wait_for 4
        kill $player
        wait $player
    )sh";
    const PlayerRun run = runProgram("sh", {"-c", script, VELMORA_PLAYER_PATH}, {}, dir);
    std::ifstream logFile(dir + "/log.txt");
    std::vector<std::string> log;
    for (std::string line; std::getline(logFile, line);) log.push_back(line);
    std::string all;
    for (const std::string& line : log) all += line + "\n";

    auto indexOf = [&](const std::string& prefix, size_t from) {
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // The picture: its own line, the entry that uses it rebuilt, nothing else.
    const int picture = indexOf("[RELOAD] pic.png changed", 0);
    ASSERT_GE(picture, 0) << all << run.joined();
    EXPECT_EQ(log[picture + 1], "  [LOAD] t=0.000s dur=100000.000s scene=a type=probe");
    const int rebuilt = indexOf("[RELOAD] rebuilt ", picture);
    ASSERT_GE(rebuilt, 0) << all;
    EXPECT_EQ(log[rebuilt].rfind("[RELOAD] rebuilt 1 entries in ", 0), 0u) << all;
    EXPECT_EQ(indexOf("  [OK] probe", picture), rebuilt - 1) << all;
    // The shader, fixed and then broken: the compiler's lines as at start-up, nothing rebuilt.
    const int shader = indexOf("[RELOAD] assets/shaders/probe/Probe.frag changed", picture);
    ASSERT_GE(shader, 0) << all;
    const int broken = indexOf("[RELOAD] assets/shaders/probe/Probe.frag changed", shader + 1);
    ASSERT_GE(broken, 0) << all;
    EXPECT_GE(indexOf("[SHADER ERROR] probe:", broken), 0) << all;
    EXPECT_GE(indexOf("[RELOAD] rebuilt 0 entries in ", broken), 0) << all;
    // config.json reloads the configuration and the timeline, and the time goes on.
    const int config = indexOf("[RELOAD] config.json changed", broken);
    ASSERT_GE(config, 0) << all;
    EXPECT_GE(indexOf("[TIMELINE] Visual range 0.000s -> 100001.000s", config), 0) << all;
    EXPECT_EQ(indexOf("[SEEK]", 0), -1) << all;
    const int play = indexOf("[PLAY] t=", config);
    ASSERT_GE(play, 0) << all;
    EXPECT_GT(std::stof(log[play].substr(9)), 1.0f) << log[play];

    EXPECT_TRUE(near(readPicture(dir + "/snap0.png").at(16, 16), {200, 0, 0}));
    EXPECT_TRUE(near(readPicture(dir + "/snap1.png").at(16, 16), {0, 0, 200}));
    EXPECT_TRUE(near(readPicture(dir + "/snap2.png").at(16, 16), {26, 204, 26}));
    // The broken shader keeps the last good program on screen.
    EXPECT_TRUE(near(readPicture(dir + "/snap3.png").at(16, 16), {26, 204, 26}));
}

} // namespace
} // namespace velmora::test
