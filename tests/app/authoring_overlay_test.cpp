// The author's overlays end to end: the time bar (Tab) and the errors drawn over the picture, in a
// window on SDL's offscreen driver with scripted keys and clicks, and never in an export.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/time_bar.h"
#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

const Rgb kRed{204, 26, 26};

// The two-scenes fixture (64x48, red "intro" 0-2 s, blue "main" 2-4 s) copied where its
// screenshots can go.
std::string twoScenesCopy() {
    const std::string show = makeTempDir("show");
    EXPECT_EQ(runProgram("cp", {"-R", fixture("two-scenes") + "/.", show}).exitCode, 0);
    return show;
}

constexpr const char* kNoOffscreenWindow =
    "a window on the SDL offscreen driver has no OpenGL on Windows";

PlayerRun playWindowed(const std::vector<std::string>& args) {
    return runPlayer(args, {"SDL_VIDEODRIVER=offscreen"});
}

// The picture named by the run's n-th "[SCREENSHOT]" line.
Picture screenshot(const PlayerRun& run, int n) {
    int at = -1;
    for (int i = 0; i <= n; ++i) at = run.indexOfPrefix("[SCREENSHOT] ", at + 1);
    EXPECT_GE(at, 0) << run.joined();
    return at >= 0 ? readPicture(run.lines[at].substr(13)) : Picture{};
}

TEST(AuthoringOverlays, TheTimeBarIsNeverInAnExport) {
    const std::string show = fixture("two-scenes") + "/config.json";
    const std::string plain = makeTempDir("frames");
    const std::string barred = makeTempDir("frames");
    ASSERT_EQ(runPlayer({"--export", plain, "--fps", "10", show}).exitCode, 0);
    const PlayerRun run = runPlayer(
        {"--export", barred, "--fps", "10", "--key", "0.2:tab", "--click", "0.5:40,44", show});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    // No seek from the click either: there is no bar to click on.
    EXPECT_EQ(run.countPrefix("[SEEK]"), 0) << run.joined();
    for (int frame = 0; frame < 40; ++frame)
        EXPECT_EQ(readFrame(plain, frame).rgba, readFrame(barred, frame).rgba) << frame;
}

TEST(AuthoringOverlays, TabShowsTheBarOverTheBottomOfTheWindow) {
    if (kWindows) GTEST_SKIP() << kNoOffscreenWindow;
    const std::string show = twoScenesCopy() + "/config.json";
    const PlayerRun bare =
        playWindowed({"--key", "0.1:space", "--key", "0.3:f12", "--key", "0.5:escape", show});
    ASSERT_EQ(bare.exitCode, 0) << bare.joined();
    const PlayerRun barred = playWindowed({"--key", "0.1:space", "--key", "0.2:tab", "--key",
                                           "0.3:f12", "--key", "0.5:escape", show});
    ASSERT_EQ(barred.exitCode, 0) << barred.joined();
    const Picture without = screenshot(bare, 0);
    const Picture with = screenshot(barred, 0);
    ASSERT_EQ(with.width, 64);
    ASSERT_EQ(with.height, 48);
    // The bar is 27 pixels high at this size: above it the same picture, in it another.
    int differing = 0;
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            const bool same = near(with.at(x, y), without.at(x, y), 0);
            if (y < 48 - 27) {
                ASSERT_TRUE(same) << x << "," << y;
            } else {
                differing += same ? 0 : 1;
            }
        }
    }
    EXPECT_GT(differing, 64 * 27 / 2);
    EXPECT_TRUE(near(with.at(32, 10), kRed));
    EXPECT_TRUE(near(without.at(32, 40), kRed));
}

// A click on the strip seeks to the time the layout puts there, with the [SEEK] line of a seek by
// keys; a click while the bar is hidden does nothing.
TEST(AuthoringOverlays, AClickOnTheStripSeeks) {
    if (kWindows) GTEST_SKIP() << kNoOffscreenWindow;
    const std::string show = twoScenesCopy() + "/config.json";
    TimeBarInput in;
    in.width = 64;
    in.height = 48;
    in.range = VisualRange{0.0f, 4.0f, 4.0f};
    TimeBarLayout layout;
    layoutTimeBar(in, layout);
    const int x = static_cast<int>(layout.strip.x + layout.strip.w * 0.8f);
    const int y = static_cast<int>(layout.strip.y + layout.strip.h / 2.0f);
    ASSERT_TRUE(timeBarHit(layout, static_cast<float>(x), static_cast<float>(y)));
    char expected[64];
    std::snprintf(expected, sizeof expected, "[SEEK] t=%.3fs scene=main",
                  timeBarTimeAt(layout, in.range, static_cast<float>(x)));
    const std::string click = std::to_string(x) + "," + std::to_string(y);
    const PlayerRun run = playWindowed({"--click", "0.1:" + click, "--key", "0.2:tab", "--click",
                                        "0.3:" + click, "--key", "0.6:escape", show});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[SEEK]"), 1) << run.joined();
    EXPECT_TRUE(run.hasLine(expected)) << expected << "\n" << run.joined();
}

// The starter has no text shaders of its own; its mistakes still show, in the built-in font,
// until the file is fixed. Screenshots are taken every quarter second while a script breaks and
// fixes the shader and then config.json, waiting for the player's line after each edit.
TEST(AuthoringOverlays, ErrorsShowInTheStarterUntilTheFileIsFixed) {
    if (kWindows) GTEST_SKIP() << "the edits are made by a POSIX shell script while it plays";
    const std::string dir = makeTempDir("starter") + "/show";
    ASSERT_EQ(runPlayer({"--new", dir}).exitCode, 0);
    ASSERT_EQ(runProgram("sed", {"-i",
                                 "s/\"width\": 1280, \"height\": 720/\"width\": 160, "
                                 "\"height\": 90/",
                                 dir + "/config.json"})
                  .exitCode,
              0);
    std::vector<std::string> keys;
    for (int i = 1; i <= 160; ++i) keys.push_back("--key " + std::to_string(i * 0.25) + ":f12");
    std::string args;
    for (const std::string& key : keys) args += key + " ";
    // shots_after LINE: waits (20 s at most) for a line starting with LINE, then for a
    // screenshot after it, and prints that screenshot's path.
    const std::string script = R"sh(
        frag=assets/shaders/first/First.frag
        cp $frag good.frag && cp config.json good.json
        sed 's/float bands = /float bands = notDeclared + /' good.frag > $frag
        "$0" --watch )sh" + args +
                               R"sh( config.json > log.txt &
        player=$!
        shot_after() {
            for i in $(seq 400); do
                n=$(grep -n "^$1" log.txt | head -n 1 | cut -d: -f1)
                if [ -n "$n" ]; then
                    s=$(tail -n +"$n" log.txt | grep '^\[SCREENSHOT\] ' | head -n 1)
                    [ -n "$s" ] && { echo "$2 ${s#\[SCREENSHOT\] }"; return; }
                fi
                sleep 0.05
            done
        }
        shot_after '\[SHADER ERROR\] in' broken
        cp good.frag $frag
        shot_after '\[RELOAD\] rebuilt' fixed
        printf '{ "entries": [ ' > config.json
        shot_after '\[RELOAD\] config.json ends before' json
        cp good.json config.json
        shot_after '\[RELOAD\] rebuilt 2' restored
        kill $player
        wait $player
        cat log.txt
    )sh";
    const PlayerRun run =
        runProgram("sh", {"-c", script, VELMORA_PLAYER_PATH}, {"SDL_VIDEODRIVER=offscreen"}, dir);
    EXPECT_TRUE(run.hasLine("[SHADER ERROR] in assets/shaders/first/First.frag")) << run.joined();
    // Pixels of the panel's first row in its colour; the show itself is never that red.
    const auto errorPixels = [&](const char* name) {
        const int at = run.indexOfPrefix(std::string(name) + " ");
        EXPECT_GE(at, 0) << name << "\n" << run.joined();
        if (at < 0) return -1;
        const Picture shot = readPicture(run.lines[at].substr(std::string(name).size() + 1));
        int count = 0;
        for (int y = 4; y < 11 && y < shot.height; ++y)
            for (int x = 4; x < shot.width; ++x)
                count += near(shot.at(x, y), {255, 115, 102}, 8) ? 1 : 0;
        return count;
    };
    EXPECT_GT(errorPixels("broken"), 40);
    EXPECT_EQ(errorPixels("fixed"), 0);
    EXPECT_GT(errorPixels("json"), 40);
    EXPECT_EQ(errorPixels("restored"), 0);
}

} // namespace
} // namespace velmora::test
