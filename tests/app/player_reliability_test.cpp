// The player end to end on hostile shows: times that are not usable, stop requests, and what an
// export leaves behind, run headlessly through export mode.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "resources/shader_pack.h"
#include "support/files.h"
#include "support/player_process.h"
#include "support/system.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

// The assets of a fixture show, copied into `dir`.
void copyAssets(const std::string& fixtureName, const std::string& dir) {
    std::filesystem::copy(fixture(fixtureName) + "/assets", dir + "/assets",
                          std::filesystem::copy_options::recursive);
}

// True once some line of `printed` starts with `prefix`.
std::function<bool(const std::string&)> printedLineStarting(const std::string& prefix) {
    return [prefix](const std::string& printed) {
        return printed.rfind(prefix, 0) == 0 || printed.find("\n" + prefix) != std::string::npos;
    };
}

const char* signalName(StopBy stop) {
    return stop == StopBy::Interrupt ? "SIGINT" : "SIGTERM";
}

// True, with a line that says so, when this system cannot send the stop the case needs.
bool skippedStop(StopBy stop) {
    if (canDeliverStop(stop)) return false;
    std::printf("Left out: the %s case; this system cannot send the player that stop\n",
                signalName(stop));
    return true;
}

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
        writeFileBytes(dir + "/shaders.pak", std::string(c.bytes.begin(), c.bytes.end()));
        writeFileBytes(dir + "/config.json",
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
    if (kWindows) GTEST_SKIP() << "named pipes and links are not files a Windows show can hold";
    const std::string dir = makeTempDir("unreadable");
    copyAssets("text_setup_failures", dir);
    writeFileBytes(dir + "/empty.svg", "");
    ASSERT_TRUE(makeFifo(dir + "/pipe.png"));
    ASSERT_TRUE(makeSymlink("loop-b.png", dir + "/loop-a.png"));
    ASSERT_TRUE(makeSymlink("loop-a.png", dir + "/loop-b.png"));
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/folder.png"));
    writeFileBytes(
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
        ASSERT_TRUE(std::filesystem::create_directories(dir + "/assets/shaders/huge"));
        for (const char* folder : {"common", "solid", "transition", "Text"}) {
            const std::string from = fixture(c.assets) + "/assets/shaders/" + folder;
            if (!fileExistsForTest(from)) continue;
            std::filesystem::copy(from, dir + "/assets/shaders/" + folder,
                                  std::filesystem::copy_options::recursive);
        }
        writeFileBytes(dir + "/assets/shaders/huge/Huge.frag", bigShader);
        writeFileBytes(dir + "/config.json",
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

// Each signal stops an export before its end: the run says so, exits with the shell's code for
// it, and keeps every frame it wrote whole.
TEST(PlayerReliability, AnExportStoppedByASignalSaysSoAndKeepsItsFrames) {
    const struct {
        StopBy stop;
        int exitCode;
    } cases[] = {{StopBy::Interrupt, 130}, {StopBy::Terminate, 143}};
    for (const auto& c : cases) {
        if (skippedStop(c.stop)) continue;
        SCOPED_TRACE(signalName(c.stop));
        const std::string out = makeTempDir("frames");
        PlayerRun run = runPlayerAndStop(
            {"--export", out, "--fps", "1000", fixture("two-scenes") + "/config.json"},
            [&](const std::string&) { return fileExistsForTest(out + "/frame_000003.png"); },
            c.stop);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        ASSERT_GE(run.lines.size(), 2u) << run.joined();
        EXPECT_EQ(run.lines[run.lines.size() - 2], std::string("[EXIT] ") + signalName(c.stop));
        EXPECT_EQ(run.lines.back(), "[DONE]");
        EXPECT_GE(run.indexOfPrefix("[EXPORT] "), 0);
        EXPECT_TRUE(near(readFrame(out, 3).at(10, 10), Rgb{204, 26, 26}));
        // 4000 frames make the whole show; the stop came long before.
        EXPECT_FALSE(fileExistsForTest(out + "/frame_003999.png"));
    }
}

// A show of one red effect for `seconds`, with the assets of the two-scenes fixture.
std::string redShow(const std::string& dir, int seconds) {
    copyAssets("two-scenes", dir);
    writeFileBytes(dir + "/config.json",
                   "{\"globals\":{\"width\":64,\"height\":48,\"loop\":false},\"entries\":["
                   "{\"type\":\"red\",\"start\":0,\"duration\":" +
                       std::to_string(seconds) + "}]}");
    return dir + "/config.json";
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const DirEntry& entry : listDirectory(dir)) names.push_back(entry.name);
    return names;
}

// A show of kSlowLoadEntries red entries one after another, which takes a while to load.
constexpr int kSlowLoadEntries = 3000;
std::string slowLoadingShow(const std::string& dir) {
    copyAssets("two-scenes", dir);
    std::string config = "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},"
                         "\"entries\":[";
    for (int i = 0; i < kSlowLoadEntries; ++i)
        config += std::string(i ? "," : "") + "{\"type\":\"red\",\"start\":" + std::to_string(i) +
                  ",\"duration\":1}";
    writeFileBytes(dir + "/config.json", config + "]}");
    return dir + "/config.json";
}

// A video export stopped by a signal never puts its unfinished file under FILE: FILE stays as it
// was (missing, or the finished video --overwrite would have replaced), and the frames rendered
// before the stop are kept, playable, under a name that says they are partial, which the summary
// gives. A 120 s video once became the 30 s the run had got to.
TEST(PlayerReliability, AVideoStoppedByASignalLeavesItsFileAsItWas) {
    const struct {
        const char* name;
        StopBy stop;
        int exitCode;
        bool earlierVideo; // FILE holds a finished video, and the run has --overwrite
    } cases[] = {
        {"new file, SIGINT", StopBy::Interrupt, 130, false},
        {"finished video, --overwrite, SIGINT", StopBy::Interrupt, 130, true},
        {"finished video, --overwrite, SIGTERM", StopBy::Terminate, 143, true},
    };
    const std::string config = redShow(makeTempDir("long-video"), 600);
    for (const auto& c : cases) {
        if (skippedStop(c.stop)) continue;
        SCOPED_TRACE(c.name);
        const std::string out = makeTempDir("video");
        const std::string file = out + "/show.mkv";
        std::vector<std::string> args = {"--video", file, "--fps", "50", config};
        std::string earlier;
        if (c.earlierVideo) {
            PlayerRun made = runPlayer({"--video", file, "--fps", "50", "--frames", "7", config});
            ASSERT_EQ(made.exitCode, 0) << made.joined();
            earlier = readFileBytes(file);
            ASSERT_FALSE(earlier.empty());
            args.insert(args.begin() + 2, "--overwrite");
        }
        PlayerRun run = runPlayerAndStop(args, printedLineStarting("[EXPORT] frame"), c.stop);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        EXPECT_TRUE(run.hasLine(std::string("[EXIT] ") + signalName(c.stop)));
        EXPECT_EQ(run.countPrefix("[EXPORT] 30000 frames written"), 0) << run.joined();
        const int summary = run.indexOfPrefix(std::string("[EXPORT] Incomplete, stopped by ") +
                                              signalName(c.stop) + " after ");
        ASSERT_GE(summary, 0) << run.joined();
        const std::string partial = out + "/show.partial.mkv";
        EXPECT_NE(
            run.lines[size_t(summary)].find(
                " frames: " + file + " left as it was; the frames so far are kept in " + partial),
            std::string::npos)
            << run.lines[size_t(summary)];

        if (c.earlierVideo) {
            EXPECT_EQ(readFileBytes(file), earlier);
            EXPECT_EQ(probeVideo(file).frames.size(), 7u);
            EXPECT_EQ(namesIn(out), (std::vector<std::string>{"show.mkv", "show.partial.mkv"}));
        } else {
            EXPECT_EQ(namesIn(out), std::vector<std::string>{"show.partial.mkv"});
        }
        const VideoProbe video = probeVideo(partial);
        ASSERT_EQ(video.error, "") << run.joined();
        ASSERT_GE(video.frames.size(), 1u);
        EXPECT_LT(video.frames.size(), 30000u);
        const std::vector<uint8_t>& first = video.frames.front();
        const size_t centre = (24 * 64 + 32) * 3;
        EXPECT_GT(first[centre], 150);
        EXPECT_LT(first[centre + 2], 80);
    }
}

// A stop while the show loads, before the first frame, has nothing to keep: no file is left at
// FILE (once a 262-byte MP4 without a stream), an earlier video there stays, and no temporary
// file is left beside it.
TEST(PlayerReliability, AVideoStoppedBeforeItsFirstFrameWritesNothing) {
    if (skippedStop(StopBy::Terminate)) GTEST_SKIP();
    const std::string config = slowLoadingShow(makeTempDir("slow-load"));
    for (const bool earlierVideo : {false, true}) {
        SCOPED_TRACE(earlierVideo ? "over a finished video" : "new file");
        const std::string out = makeTempDir("video");
        const std::string file = out + "/show.mp4";
        std::vector<std::string> args = {"--video", file, config};
        if (earlierVideo) {
            writeFileBytes(file, "a finished video");
            args.insert(args.begin() + 2, "--overwrite");
        }
        PlayerRun run = runPlayerAndStop(args, printedLineStarting("  [OK]"), StopBy::Terminate);
        EXPECT_EQ(run.exitCode, 143) << run.joined();
        EXPECT_EQ(run.countPrefix("[PLAY]"), 0);
        EXPECT_TRUE(run.hasLine("[EXPORT] Incomplete, stopped by SIGTERM before the first frame: " +
                                file + " left as it was; nothing written"))
            << run.joined();
        if (earlierVideo) {
            EXPECT_EQ(readFileBytes(file), "a finished video");
            EXPECT_EQ(namesIn(out), std::vector<std::string>{"show.mp4"});
        } else {
            EXPECT_EQ(namesIn(out), std::vector<std::string>{});
        }
    }
}

// A windowed show stopped by a signal shuts down as on Escape, under the signal's name.
TEST(PlayerReliability, AWindowedShowStoppedByASignalEndsAsOnEscape) {
    if (skippedStop(StopBy::Terminate)) GTEST_SKIP();
    PlayerRun run = runPlayerAndStop(
        {fixture("two-scenes") + "/config.json"}, printedLineStarting("[PLAY]"), StopBy::Terminate,
        kWindows ? std::vector<std::string>{}
                 : std::vector<std::string>{"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(run.exitCode, 0) << run.joined();
    ASSERT_GE(run.lines.size(), 2u) << run.joined();
    EXPECT_EQ(run.lines[run.lines.size() - 2], "[EXIT] SIGTERM");
    EXPECT_EQ(run.lines.back(), "[DONE]");
}

// A long load notices the request between entries instead of building the whole show first.
TEST(PlayerReliability, AStopDuringLoadingEndsTheLoad) {
    const std::string config = slowLoadingShow(makeTempDir("long-load"));
    PlayerRun run = runPlayerAndStop({"--export", makeTempDir("frames"), config},
                                     printedLineStarting("  [OK]"), StopBy::Interrupt);
    EXPECT_EQ(run.exitCode, 130) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] SIGINT"));
    EXPECT_GE(run.countPrefix("  [OK] red"), 1);
    EXPECT_LT(run.countPrefix("  [OK] red"), kSlowLoadEntries);
    EXPECT_EQ(run.countPrefix("[PLAY]"), 0);
}

// --check stops on a signal too: what it found so far, then the signal instead of the count, so
// that a stopped check never reads as a pass. Its show takes many seconds to check to the end.
TEST(PlayerReliability, ACheckStoppedByASignalSaysSoInsteadOfCounting) {
    const std::string dir = makeTempDir("long-check");
    copyAssets("two-scenes", dir);
    const int entries = 200000;
    std::string config = "{\"entries\":[{\"type\":\"red\",\"duration\":0}";
    for (int i = 1; i < entries; ++i) config += ",{\"type\":\"red\",\"duration\":1}";
    writeFileBytes(dir + "/config.json", config + "]}");
    const struct {
        StopBy stop;
        int exitCode;
    } cases[] = {{StopBy::Interrupt, 130}, {StopBy::Terminate, 143}};
    for (const auto& c : cases) {
        if (skippedStop(c.stop)) continue;
        SCOPED_TRACE(signalName(c.stop));
        // The stop comes once the check is surely under way (Wine starts a program slowly).
        const auto started = std::chrono::steady_clock::now();
        const auto wait = std::chrono::seconds(kWindows ? 5 : 1);
        PlayerRun run = runPlayerAndStop(
            {"--check", dir + "/config.json"},
            [&](const std::string&) { return std::chrono::steady_clock::now() - started > wait; },
            c.stop);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        ASSERT_FALSE(run.lines.empty()) << run.joined();
        EXPECT_EQ(run.lines.back(), std::string("[EXIT] ") + signalName(c.stop));
        // Whatever was found before the stop (how much depends on the machine's speed), each at
        // its place; nothing was counted.
        for (size_t i = 0; i + 1 < run.lines.size(); ++i)
            EXPECT_EQ(run.lines[i].rfind(dir + "/config.json:1:", 0), 0u) << run.lines[i];
        EXPECT_EQ(run.indexOfPrefix("0 errors"), -1);
        EXPECT_EQ(run.indexOfPrefix("1 errors"), -1);
    }
}

} // namespace
} // namespace velmora::test
