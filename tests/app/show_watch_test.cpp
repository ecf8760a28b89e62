// --watch end to end: an export that plays a long show while a script changes its picture, its
// shader (fixed, then broken) and its config.json, waiting after each edit for the reload line
// and keeping a copy of the frame drawn next. Export mode runs the same loop as a window.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "audio/test_track.h"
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

// The log the watched player wrote, read as a run's output.
PlayerRun readLog(const std::string& path) {
    std::ifstream logFile(path);
    PlayerRun log;
    for (std::string line; std::getline(logFile, line);) log.lines.push_back(line);
    return log;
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
    const PlayerRun log = readLog(dir + "/log.txt");
    const std::string all = log.joined();

    // The picture: its own line, the entry that uses it rebuilt, nothing else.
    const int picture = log.indexOfPrefix("[RELOAD] pic.png changed", 0);
    ASSERT_GE(picture, 0) << all << run.joined();
    EXPECT_EQ(log.lines[picture + 1], "  [LOAD] t=0.000s dur=100000.000s scene=a type=probe");
    const int rebuilt = log.indexOfPrefix("[RELOAD] rebuilt ", picture);
    ASSERT_GE(rebuilt, 0) << all;
    EXPECT_EQ(log.lines[rebuilt].rfind("[RELOAD] rebuilt 1 entries in ", 0), 0u) << all;
    EXPECT_EQ(log.indexOfPrefix("  [OK] probe", picture), rebuilt - 1) << all;
    // The shader, fixed and then broken: the compiler's lines as at start-up, nothing rebuilt.
    const int shader =
        log.indexOfPrefix("[RELOAD] assets/shaders/probe/Probe.frag changed", picture);
    ASSERT_GE(shader, 0) << all;
    const int broken =
        log.indexOfPrefix("[RELOAD] assets/shaders/probe/Probe.frag changed", shader + 1);
    ASSERT_GE(broken, 0) << all;
    EXPECT_GE(log.indexOfPrefix("[SHADER ERROR] probe:", broken), 0) << all;
    EXPECT_GE(log.indexOfPrefix("[RELOAD] rebuilt 0 entries in ", broken), 0) << all;
    // config.json reloads the configuration and the timeline, and the time goes on.
    const int config = log.indexOfPrefix("[RELOAD] config.json changed", broken);
    ASSERT_GE(config, 0) << all;
    EXPECT_GE(log.indexOfPrefix("[TIMELINE] Visual range 0.000s -> 100001.000s", config), 0) << all;
    EXPECT_EQ(log.indexOfPrefix("[SEEK]", 0), -1) << all;
    const int play = log.indexOfPrefix("[PLAY] t=", config);
    ASSERT_GE(play, 0) << all;
    EXPECT_GT(std::stof(log.lines[play].substr(9)), 1.0f) << log.lines[play];

    EXPECT_TRUE(near(readPicture(dir + "/snap0.png").at(16, 16), {200, 0, 0}));
    EXPECT_TRUE(near(readPicture(dir + "/snap1.png").at(16, 16), {0, 0, 200}));
    EXPECT_TRUE(near(readPicture(dir + "/snap2.png").at(16, 16), {26, 204, 26}));
    // The broken shader keeps the last good program on screen.
    EXPECT_TRUE(near(readPicture(dir + "/snap3.png").at(16, 16), {26, 204, 26}));
}

// The shared code, the music behind "#music" and a config.json caught half-written. The shader
// paints its tint from common.glsl in red and green and the loudest spectrum texel in blue.
TEST(ShowWatch, FollowsCommonCodeAndTheMusicAndKeepsTheShowOverAHalfWrittenConfig) {
    if (test::kWindows) GTEST_SKIP() << "the edits are made by a POSIX shell script while it plays";
    const std::string dir = makeTempDir("watch-more");
    runProgram("mkdir", {"-p", dir + "/assets/shaders/probe", dir + "/edits"});
    const std::string config =
        R"({ "globals": { "width": 32, "height": 32, "loop": true },
  "audio": { "path": "music.wav" },
  "entries": [ { "id": "probe", "type": "probe", "scene": "a", "start": 0, "duration": 20,
                 "params": { "channel0": "#music" } } ] })";
    writeText(dir + "/config.json", config);
    writeText(dir + "/assets/shaders/probe/Probe.frag",
              "#version 330 core\nout vec4 fragColor;\nuniform sampler2D iChannel0;\n"
              "void main() {\n    float level = 0.0;\n"
              "    for (int i = 0; i < 512; ++i)\n"
              "        level = max(level, texelFetch(iChannel0, ivec2(i, 0), 0).r);\n"
              "    fragColor = vec4(tint(), level, 1.0);\n}\n");
    writeText(dir + "/assets/shaders/probe/common.glsl",
              "vec2 tint() { return vec2(0.8, 0.1); }\n");
    writeText(dir + "/edits/common.glsl", "vec2 tint() { return vec2(0.1, 0.8); }\n");
    // The export runs far faster than real time, so the show loops within the music's length.
    // The first music cancels out when mixed down for the channel; the second is a loud tone.
    writeText(dir + "/music.wav", testTrackWav(30));
    writeText(dir + "/edits/music.wav", sineWav(30, 1000.0, 12000.0));
    writeText(dir + "/edits/cut.json", config.substr(0, config.find("\"params\"")));
    std::string longer = config;
    longer.replace(longer.find("20,"), 2, "21");
    writeText(dir + "/edits/config.json", longer);

    // wait_for PATTERN N: until the log holds N lines starting with PATTERN (at most 20 s), then
    // keeps the frame drawn a moment later as snapN.png.
    const std::string script = R"sh(
        "$0" --watch --export out --fps 10 --frames 1000000 config.json > log.txt &
        player=$!
        wait_for() {
            for i in $(seq 400); do
                [ "$(grep -c "^$1" log.txt)" -ge "$2" ] && break
                sleep 0.05
            done
            sleep 0.3
            cp "out/$(ls out | tail -n 2 | head -n 1)" "snap$3.png"
        }
        for i in $(seq 400); do [ -e out/frame_000010.png ] && break; sleep 0.05; done
        cp out/frame_000005.png snap0.png
        cp edits/common.glsl assets/shaders/probe/common.glsl.new
        mv assets/shaders/probe/common.glsl.new assets/shaders/probe/common.glsl
        wait_for '\[RELOAD\] rebuilt' 1 1
        cp edits/music.wav music.wav.new && mv music.wav.new music.wav
        wait_for '\[RELOAD\] rebuilt' 2 2
        cp edits/cut.json config.json
        wait_for '\[RELOAD\] config.json ends before' 1 3
        cp edits/config.json config.json
        wait_for '\[RELOAD\] rebuilt' 3 4
        kill $player
        wait $player
    )sh";
    const PlayerRun run = runProgram("sh", {"-c", script, VELMORA_PLAYER_PATH}, {}, dir);
    const PlayerRun log = readLog(dir + "/log.txt");
    const std::string all = log.joined();

    const int common = log.indexOfPrefix("[RELOAD] assets/shaders/probe/common.glsl changed", 0);
    ASSERT_GE(common, 0) << all << run.joined();
    EXPECT_EQ(log.indexOfPrefix("[RELOAD] rebuilt 1 entries in ", common),
              log.indexOfPrefix("[RELOAD] rebuilt", 0))
        << all;
    const int music = log.indexOfPrefix("[RELOAD] music.wav changed", common);
    ASSERT_GE(music, 0) << all;
    const int cut = log.indexOfPrefix("[RELOAD] config.json changed", music);
    ASSERT_GE(cut, 0) << all;
    EXPECT_EQ(log.lines[cut + 1], "[RELOAD] config.json ends before its brackets close at line 4, "
                                  "column 18; keeping the show that plays")
        << all;
    const int whole = log.indexOfPrefix("[RELOAD] config.json changed", cut + 1);
    ASSERT_GE(whole, 0) << all;
    EXPECT_GE(log.indexOfPrefix("[TIMELINE] Visual range 0.000s -> 21.000s", whole), 0) << all;

    const Rgb first = readPicture(dir + "/snap0.png").at(16, 16);
    EXPECT_TRUE(near(first, {204, 26, 0})) << first.r << " " << first.g << " " << first.b;
    const Rgb tinted = readPicture(dir + "/snap1.png").at(16, 16);
    EXPECT_TRUE(near(tinted, {26, 204, 0})) << tinted.r << " " << tinted.g << " " << tinted.b;
    // The channel hears the new music.
    const Rgb loud = readPicture(dir + "/snap2.png").at(16, 16);
    EXPECT_GT(loud.b, 150) << all;
    // The half-written file changed nothing on screen.
    const Rgb kept = readPicture(dir + "/snap3.png").at(16, 16);
    EXPECT_TRUE(near(kept, {26, 204, kept.b})) << all;
    EXPECT_GT(kept.b, 150);
}

} // namespace
} // namespace velmora::test
