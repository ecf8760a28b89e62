// The player end to end on music that lies in its header (a WAV that says 0 channels once
// killed every run with SIGFPE inside SDL_mixer; one that says 1 Hz made a 3-second video take
// gigabytes), and on stop requests that land while a long music file is decoded.
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "audio/hostile_music.h"
#include "audio/music_check.h"
#include "support/player_process.h"
#include "support/video_probe.h"

namespace velmora::test {
namespace {

// A show of one red entry with `music` (a file in the show's folder) as its music.
std::string writeShow(const std::string& dir, const std::string& music) {
    std::filesystem::copy(fixture("two-scenes") + "/assets", dir + "/assets",
                          std::filesystem::copy_options::recursive);
    writeFile(dir + "/config.json", "{\"globals\":{\"width\":32,\"height\":32,\"loop\":false},"
                                    "\"audio\":{\"path\":\"" +
                                        music +
                                        "\"},\"entries\":[{\"type\":\"red\",\"start\":0,"
                                        "\"duration\":1}]}");
    return dir + "/config.json";
}

// Every hostile file gives its line and a show that goes on without music: a refusal for a
// header that lies, the decoder's own failure for bytes that are no music at all.
TEST(HostileMusic, EachHostileHeaderGivesItsLineAndASilentShow) {
    for (const HostileMusic& c : hostileMusic()) {
        SCOPED_TRACE(c.what);
        const std::string dir = makeTempDir("hostile-music");
        writeFile(dir + "/" + c.fileName, c.bytes);
        const std::string out = dir + "/frames";
        const PlayerRun run =
            runPlayer({"--export", out, "--frames", "2", writeShow(dir, c.fileName)});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.errorOutput, "");
        EXPECT_TRUE(run.hasLine("[EXIT] export end")) << run.joined();
        EXPECT_TRUE(fileExistsForTest(out + "/frame_000001.png"));
        EXPECT_EQ(run.indexOfPrefix("[AUDIO] BASS ready"), -1) << run.joined();
        const std::string path = dir + "/" + c.fileName;
        if (*c.refusal != '\0') {
            EXPECT_EQ(run.countPrefix("[AUDIO]"), 1) << run.joined();
            // The player's words are the check's, which the table holds to its reason.
            EXPECT_TRUE(run.hasLine("[AUDIO] Music refused: " + path + " (" + checkMusicFile(path) +
                                    "); the show plays silently"))
                << run.joined();
            EXPECT_NE(checkMusicFile(path).find(c.refusal), std::string::npos);
        } else {
            EXPECT_TRUE(run.hasLine("[AUDIO] BASS_StreamCreateFile failed: " + path + " (err=4)"))
                << run.joined();
        }
    }
}

// The amplification case: a 20 KB WAV at 1 Hz, and one without channels, under --video. The
// video comes out at once, silent, and the refusal is the only word about the music.
TEST(HostileMusic, AVideoOfRefusedMusicIsMadeSilent) {
    for (const std::string& bytes : {wavHeaderSays(1, 1, 20000), wavHeaderSays(0, 44100)}) {
        const std::string dir = makeTempDir("refused-video");
        writeFile(dir + "/music.wav", bytes);
        const PlayerRun run =
            runPlayer({"--video", dir + "/show.mkv", "--frames", "3", writeShow(dir, "music.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("[AUDIO] Music refused: "), 1) << run.joined();
        EXPECT_EQ(run.countPrefix("[WARN]"), 0) << run.joined();
        const VideoProbe video = probeVideo(dir + "/show.mkv");
        ASSERT_EQ(video.error, "");
        EXPECT_EQ(video.frames.size(), 3u);
        EXPECT_EQ(video.audioCodec, "");
    }
}

// --check names the music the player would refuse, as one counted finding at audio.path.
TEST(HostileMusic, CheckReportsRefusedMusic) {
    const std::string dir = makeTempDir("check-music");
    writeFile(dir + "/music.wav", wavHeaderSays(0, 44100));
    writeShow(dir, "music.wav");
    const PlayerRun run = runPlayer({"--check", "config.json"}, {}, dir);
    EXPECT_EQ(run.exitCode, 1) << run.joined();
    ASSERT_EQ(run.lines.size(), 2u) << run.joined();
    EXPECT_TRUE(std::regex_match(
        run.lines[0], std::regex(R"(config\.json:1:\d+: error: music refused: music\.wav \(the )"
                                 R"(header says 0 channels\); the show plays silently)")))
        << run.lines[0];
    EXPECT_EQ(run.lines[1], "1 errors, 0 warnings");
}

// A stop request that lands while a long music file is decoded (the player's samples, the
// "#music" channel's copy on a worker, the video's soundtrack) ends the run as a stop does, long
// before the decodes would have ended: an hour of music at 48 kHz takes tens of seconds. The
// music is a sparse file of silence, so it costs no disk.
TEST(HostileMusic, AStopDuringALongMusicDecodeEndsTheRun) {
    const struct {
        const char* signal;
        StopBy stop;
        int exitCode;
        bool video;
    } cases[] = {{"SIGINT", StopBy::Interrupt, 130, true},
                 {"SIGTERM", StopBy::Terminate, 143, false}};
    for (const auto& c : cases) {
        if (!canDeliverStop(c.stop)) continue; // Ctrl+Break under Wine
        SCOPED_TRACE(c.signal);
        const std::string dir = makeTempDir("long-music");
        const std::string shaders = dir + "/assets/shaders";
        std::filesystem::create_directories(shaders + "/scope");
        writeFile(shaders + "/scope/Scope.frag",
                  "void mainImage(out vec4 fragColor, in vec2 fragCoord) {\n"
                  "    fragColor = vec4(texture(iChannel0, vec2(0.5, 0.25)).r);\n"
                  "}\n");
        writeFile(dir + "/config.json",
                  "{\"globals\":{\"width\":16,\"height\":16,\"loop\":false},"
                  "\"audio\":{\"path\":\"long.wav\"},\"entries\":[{\"type\":\"scope\","
                  "\"start\":0,\"duration\":5,\"params\":{\"channel0\":\"#music\"}}]}");
        const uint32_t bytes = 48000u * 4u * 3540u; // 59 minutes of 48 kHz stereo
        const std::string wav = dir + "/long.wav";
        writeFile(wav, riff(fmtChunk(2, 48000) + dataChunk(0, bytes)));
        std::filesystem::resize_file(wav, std::filesystem::file_size(wav) + bytes);

        // The stop comes once the context is up, as the music starts to load; a run still going
        // a minute later is killed, which fails the exit code.
        std::vector<std::string> args;
        if (c.video)
            args = {"--video", dir + "/show.mkv"};
        else
            args = {"--export", dir + "/frames"};
        args.push_back(dir + "/config.json");
        const PlayerRun run = runPlayerAndStop(
            args,
            [](const std::string& printed) {
                return printed.find("\n[GL] OpenGL") != std::string::npos ||
                       printed.rfind("[GL] OpenGL", 0) == 0;
            },
            c.stop);
        std::filesystem::remove(wav);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.joined();
        EXPECT_TRUE(run.hasLine(std::string("[EXIT] ") + c.signal)) << run.joined();
        // A decode cut short is not a failure of the music.
        EXPECT_EQ(run.indexOfPrefix("[WARN] Video without music"), -1) << run.joined();
        EXPECT_EQ(run.indexOfPrefix("[AUDIO] #music channel silent"), -1) << run.joined();
    }
}

} // namespace
} // namespace velmora::test
