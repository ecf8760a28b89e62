// The player end to end on hostile shows: times that are not usable, stop requests, and what an
// export leaves behind, run headlessly through export mode.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/output_dir.h"
#include "resources/shader_pack.h"
#include "support/player_process.h"
#include "support/system.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

// A start of 1e308 and a duration of Infinity once made the show endless: an export without a
// bound wrote frames until the disk was full, and a scene jump set the clock to infinity.
TEST(PlayerReliability, TimesThatAreNotUsableNeverReachTheClock) {
    const std::string out = makeTempDir("frames");
    PlayerRun run = runPlayer({"--export", out, "--fps", "10", "--key", "0.2:right", "--key",
                               "0.4:up", fixture("two-scenes") + "/endless.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine(
        "  [WARN] Entry blue-base: \"start\" is not a usable time (1e+308); read as missing"))
        << run.joined();
    EXPECT_TRUE(run.hasLine(
        "  [WARN] Entry blue-base: \"duration\" is not a usable time (inf); read as missing"));
    EXPECT_EQ(run.countPrefix("  [WARN] Entry "), 2);
    EXPECT_TRUE(run.hasLine("[TIMELINE] Visual range 0.000s -> 5.000s (duration=5.000s)"));
    EXPECT_TRUE(run.hasLine("[EXIT] native timeline end"));
    for (const std::string& line : run.lines) {
        if (line.rfind("[SEEK]", 0) != 0) continue;
        EXPECT_EQ(line.find("inf"), std::string::npos) << line;
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
    // Seeking to the end stops the run there, with the frames up to it written.
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000004.png"));
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000051.png"));
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const char* const kRedShader =
    "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.8, 0.1, 0.1, 1.0); }\n";

// A damaged pack still loads what it holds, but says so; an effect whose shader it lost is named
// with its type and the folders searched before the "Frag not found" line with the empty name.
TEST(PlayerReliability, ADamagedPackAndTheShadersItLostAreNamed) {
    std::vector<uint8_t> whole;
    ASSERT_TRUE(
        writePackBytes({{"red/Red.frag", kRedShader}, {"blue/Blue.frag", kRedShader}}, whole));
    std::vector<uint8_t> cutShort(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> impossibleCount = whole;
    const uint32_t claimed = 4000000000u;
    for (int i = 0; i < 4; ++i) impossibleCount[8 + i] = static_cast<uint8_t>(claimed >> (8 * i));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* counts;
        bool blueLost;
    } cases[] = {
        {"cut short", cutShort, "(read 1 of the 2 entries it declares)", true},
        {"impossible count", impossibleCount, "(read 2 of the 4000000000 entries it declares)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir("pack");
        writeFile(dir + "/shaders.pak", std::string(c.bytes.begin(), c.bytes.end()));
        writeFile(dir + "/config.json",
                  "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},\"entries\":["
                  "{\"type\":\"red\",\"duration\":1},{\"type\":\"blue\",\"duration\":1},"
                  "{\"type\":\"\",\"duration\":1}]}");
        PlayerRun run =
            runPlayer({"--export", makeTempDir("frames"), "--frames", "1", dir + "/config.json"});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        const int loaded = run.indexOfPrefix("[SHADERPACK] Loaded ");
        ASSERT_GE(loaded, 0) << run.joined();
        EXPECT_EQ(run.lines[loaded + 1],
                  "[SHADERPACK] Damaged pack: " + dir + "/shaders.pak " + c.counts);
        const std::string folders = " in " + dir + "/DemoSceneResources/assets/shaders, " + dir +
                                    "/assets/shaders or shaders.pak";
        const int blue = run.indexOf("    [ERROR] No fragment shader for type \"blue\"" + folders);
        EXPECT_EQ(blue >= 0, c.blueLost) << run.joined();
        if (blue >= 0) {
            EXPECT_EQ(run.lines[blue + 1], "    [ERROR] Frag not found: ");
        }
        const int untyped = run.indexOf("    [ERROR] No fragment shader for type \"\"" + folders);
        ASSERT_GE(untyped, 0) << run.joined();
        EXPECT_EQ(run.lines[untyped + 1], "    [ERROR] Frag not found: ");
    }
}

// Files that are there but cannot be read: each is named before the effect degrades.
TEST(PlayerReliability, FilesThatCannotBeReadAreNamed) {
    if (test::kWindows) GTEST_SKIP() << "named pipes and symbolic links are POSIX kinds of file";
    const std::string dir = makeTempDir("unreadable");
    ASSERT_TRUE(makeSymlink(fixture("text_setup_failures") + "/assets", dir + "/assets"));
    writeFile(dir + "/empty.svg", "");
    ASSERT_TRUE(makeFifo(dir + "/pipe.png"));
    ASSERT_TRUE(makeSymlink("loop-b.png", dir + "/loop-a.png"));
    ASSERT_TRUE(makeSymlink("loop-a.png", dir + "/loop-b.png"));
    ASSERT_TRUE(makeDirectory(dir + "/folder.png"));
    writeFile(
        dir + "/config.json",
        "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},\"entries\":["
        "{\"type\":\"shapetext\",\"duration\":1,\"params\":{\"svgPath\":\"empty.svg\"}},"
        "{\"type\":\"kinetictext\",\"duration\":1,\"overlay\":true,\"params\":{"
        "\"channel1\":\"pipe.png\",\"channel2\":\"loop-a.png\",\"channel3\":\"folder.png\"}}]}");
    PlayerRun run =
        runPlayer({"--export", makeTempDir("frames"), "--frames", "1", dir + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const int reason =
        run.indexOf("[SHAPETEXT] SVG is empty or cannot be read: " + dir + "/empty.svg");
    ASSERT_GE(reason, 0) << run.joined();
    EXPECT_GT(run.indexOf("  [SKIP] shapetext (shader failed)", reason), reason);
    for (const char* name : {"pipe.png", "loop-a.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(run.hasLine("  [WARN] Texture is not a readable file: " + dir + "/" + name))
            << run.joined();
    }
}

// A windowed run whose window cannot be opened still prints its size line first.
TEST(PlayerReliability, AWindowThatCannotOpenStillPrintsItsSizeLine) {
    PlayerRun run = runPlayer({fixture("two-scenes") + "/config.json"},
                              {"SDL_VIDEODRIVER=velmora-no-such-driver"});
    EXPECT_EQ(run.exitCode, 1);
    const int size = run.indexOf("[WIN] Client size: 0x0 (requested=64x48, fullscreen=false)");
    ASSERT_GE(size, 0) << run.joined();
    EXPECT_EQ(run.lines[size + 1].rfind("[ERROR] Cannot create window: ", 0), 0u);
}

std::string nestedBlend(int levels) {
    std::string json = "{\"type\":\"solid\"}";
    for (int i = 0; i < levels; ++i)
        json = "{\"type\":\"blend\",\"params\":{\"source\":" + json +
               ",\"target\":{\"type\":\"solid\"}}}";
    return json;
}

// One line of the description must not cost unbounded work: each absurd size is refused or cut
// with one line naming what it concerns, and the show goes on.
TEST(PlayerReliability, AbsurdSizesAreRefusedOrCutWithOneLine) {
    const std::string huge(1000000, 'W');
    const std::string bigShader(1024 * 1024 + 1, ' ');
    const struct {
        const char* name;
        const char* assets;
        std::string entry;
        std::string line; // {dir} stands for the show's folder
        const char* after;
    } cases[] = {
        {"composites at the limit", "composite-effects",
         nestedBlend(15).insert(1, "\"id\":\"deep\","), "", "  [OK] blend"},
        {"composites past the limit", "composite-effects",
         nestedBlend(17).insert(1, "\"id\":\"deep\","),
         "    [ERROR] Entry deep: composites nested deeper than 16 levels; refused",
         "  [SKIP] blend (shader failed)"},
        {"a fragment shader over 1 MiB", "composite-effects", "{\"type\":\"huge\"}",
         "    [ERROR] Shader source too large: {dir}/assets/shaders/huge/Huge.frag (1048577 "
         "bytes, limit 1048576)",
         "  [SKIP] huge (shader failed)"},
        {"a lower third title of a million characters", "text_setup_failures",
         "{\"id\":\"banner\",\"type\":\"lowerthird\",\"params\":{\"title\":\"" + huge + "\"}}",
         "    [WARN] banner: text longer than 65536 bytes cut there", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir("absurd");
        ASSERT_TRUE(makeDirectory(dir + "/assets"));
        ASSERT_TRUE(makeDirectory(dir + "/assets/shaders"));
        for (const char* folder : {"common", "solid", "transition", "Text"}) {
            const std::string from = fixture(c.assets) + "/assets/shaders/" + folder;
            if (!fileExistsForTest(from)) continue;
            std::string failed;
            ASSERT_TRUE(copyDirectoryTree(from, dir + "/assets/shaders/" + folder, failed))
                << failed;
        }
        ASSERT_TRUE(makeDirectory(dir + "/assets/shaders/huge"));
        writeFile(dir + "/assets/shaders/huge/Huge.frag", bigShader);
        writeFile(dir + "/config.json",
                  "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},\"entries\":[" +
                      c.entry + "]}");
        PlayerRun run =
            runPlayer({"--export", makeTempDir("frames"), "--frames", "1", dir + "/config.json"});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        int at = -1;
        if (!c.line.empty()) {
            std::string line = c.line;
            const size_t slot = line.find("{dir}");
            if (slot != std::string::npos) line.replace(slot, 5, dir);
            at = run.indexOf(line);
            ASSERT_GE(at, 0) << run.joined();
            EXPECT_EQ(run.countPrefix(line.substr(0, 12)), 1);
        }
        if (*c.after != '\0') {
            EXPECT_GT(run.indexOf(c.after, at + 1), at) << run.joined();
        }
        EXPECT_TRUE(run.hasLine("[EXIT] export end"));
    }
}

constexpr const char* kSignalsArePosix =
    "stopped with POSIX signals sent from a shell; on Windows Ctrl+C, Ctrl+Break and closing the "
    "console take their place";

// Runs the player in the background, sends it `signal` once the shell condition `ready` holds
// (tried for up to a minute; $LOG names the player's log), waits for it to end and returns its
// exit code and output.
PlayerRun runPlayerAndStop(const std::vector<std::string>& args, const std::string& ready,
                           const char* signal) {
    const std::string log = makeTempDir("signal") + "/log.txt";
    const std::string script = std::string("\"$0\" \"$@\" >\"$LOG\" & pid=$!\n"
                                           "i=0\n"
                                           "until eval \"$READY\" || [ $i -ge 1200 ]; do\n"
                                           "  sleep 0.05; i=$((i + 1))\n"
                                           "done\n"
                                           "kill -") +
                               signal + " $pid\nwait $pid\ncode=$?\ncat \"$LOG\"\nexit $code\n";
    std::vector<std::string> shellArgs = {"-c", script, VELMORA_PLAYER_PATH};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/sh", shellArgs, {"LOG=" + log, "READY=" + ready});
}

// Each signal stops an export before its end: the run says so, exits with the shell's code for
// it, and keeps every frame it wrote whole.
TEST(PlayerReliability, AnExportStoppedByASignalSaysSoAndKeepsItsFrames) {
    if (test::kWindows) GTEST_SKIP() << kSignalsArePosix;
    const struct {
        const char* signal;
        int exitCode;
    } cases[] = {{"INT", 130}, {"TERM", 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::string out = makeTempDir("frames");
        PlayerRun run = runPlayerAndStop(
            {"--export", out, "--fps", "1000", fixture("two-scenes") + "/config.json"},
            "[ -e " + out + "/frame_000003.png ]", c.signal);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        ASSERT_GE(run.lines.size(), 2u) << run.joined();
        EXPECT_EQ(run.lines[run.lines.size() - 2], std::string("[EXIT] SIG") + c.signal);
        EXPECT_EQ(run.lines.back(), "[DONE]");
        EXPECT_GE(run.indexOfPrefix("[EXPORT] "), 0);
        EXPECT_TRUE(near(readFrame(out, 3).at(10, 10), Rgb{204, 26, 26}));
        // 4000 frames make the whole show; the stop came long before.
        EXPECT_FALSE(fileExistsForTest(out + "/frame_003999.png"));
    }
}

// A video export stopped by a signal ends its file properly: the video holds the frames rendered
// before the stop, under its own name, and no temporary file is left beside it.
TEST(PlayerReliability, AVideoExportStoppedByASignalKeepsAPlayableVideo) {
    if (test::kWindows) GTEST_SKIP() << kSignalsArePosix;
    const std::string dir = makeTempDir("long-video");
    ASSERT_TRUE(makeSymlink(fixture("two-scenes") + "/assets", dir + "/assets"));
    writeFile(dir + "/config.json",
              "{\"globals\":{\"width\":64,\"height\":48,\"loop\":false},\"entries\":["
              "{\"type\":\"red\",\"start\":0,\"duration\":600}]}");
    const std::string out = makeTempDir("video");
    PlayerRun run =
        runPlayerAndStop({"--video", out + "/show.mkv", "--fps", "50", dir + "/config.json"},
                         "grep -q '^\\[EXPORT\\] frame' \"$LOG\"", "INT");
    EXPECT_EQ(run.exitCode, 130) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] SIGINT"));
    const VideoProbe video = probeVideo(out + "/show.mkv");
    ASSERT_EQ(video.error, "") << run.joined();
    ASSERT_GE(video.frames.size(), 1u);
    EXPECT_LT(video.frames.size(), 30000u);
    const std::vector<uint8_t>& first = video.frames.front();
    const size_t centre = (24 * 64 + 32) * 3;
    EXPECT_GT(first[centre], 150);
    EXPECT_LT(first[centre + 2], 80);
    EXPECT_EQ(listDirectory(out).size(), 1u);
}

// A windowed show stopped by a signal shuts down as on Escape, under the signal's name.
TEST(PlayerReliability, AWindowedShowStoppedByASignalEndsAsOnEscape) {
    if (test::kWindows) GTEST_SKIP() << kSignalsArePosix;
    const std::string log = makeTempDir("windowed") + "/log.txt";
    PlayerRun run = runProgram("/bin/sh",
                               {"-c",
                                "SDL_VIDEODRIVER=offscreen \"$0\" \"$@\" >\"$LOG\" & pid=$!\n"
                                "i=0\n"
                                "until grep -q '^\\[PLAY\\]' \"$LOG\" || [ $i -ge 1200 ]; do sleep "
                                "0.05; i=$((i + 1)); done\n"
                                "kill -TERM $pid\nwait $pid\ncode=$?\ncat \"$LOG\"\nexit $code\n",
                                VELMORA_PLAYER_PATH, fixture("two-scenes") + "/config.json"},
                               {"LOG=" + log});
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    ASSERT_GE(run.lines.size(), 2u) << run.joined();
    EXPECT_EQ(run.lines[run.lines.size() - 2], "[EXIT] SIGTERM");
    EXPECT_EQ(run.lines.back(), "[DONE]");
}

// A long load notices the request between entries instead of building the whole show first.
TEST(PlayerReliability, AStopDuringLoadingEndsTheLoad) {
    if (test::kWindows) GTEST_SKIP() << kSignalsArePosix;
    const std::string dir = makeTempDir("long-load");
    ASSERT_TRUE(makeSymlink(fixture("two-scenes") + "/assets", dir + "/assets"));
    const int entries = 3000;
    std::string config = "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},"
                         "\"entries\":[";
    for (int i = 0; i < entries; ++i)
        config += std::string(i ? "," : "") + "{\"type\":\"red\",\"start\":" + std::to_string(i) +
                  ",\"duration\":1}";
    writeFile(dir + "/config.json", config + "]}");
    PlayerRun run = runPlayerAndStop({"--export", makeTempDir("frames"), dir + "/config.json"},
                                     "grep -q '^  \\[OK\\]' \"$LOG\"", "INT");
    EXPECT_EQ(run.exitCode, 130) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] SIGINT"));
    EXPECT_GE(run.countPrefix("  [OK] red"), 1);
    EXPECT_LT(run.countPrefix("  [OK] red"), entries);
    EXPECT_EQ(run.countPrefix("[PLAY]"), 0);
}

} // namespace
} // namespace velmora::test
