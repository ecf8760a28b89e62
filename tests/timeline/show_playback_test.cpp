// Whole shows played through the player's export mode: overlays and their blend modes, BufferA
// feedback, params and tuned values reaching the shaders, image fits and channel pictures, a
// glitch's start delay, the legacy scene list, loop wraps, seeks and missing resources. Frame i
// of an export at N frames per second is drawn at t = start + (i + 1) / N.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/player_process.h"

namespace velmora::test {
namespace {

// One pixel of one exported frame, x and y from the top left.
struct Probe {
    const char* what;
    int frame;
    int x;
    int y;
    Rgb expected;
};

void expectPixels(const std::string& dir, const std::vector<Probe>& probes, int tolerance = 3) {
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        const Picture frame = readFrame(dir, p.frame);
        ASSERT_GT(frame.width, p.x);
        ASSERT_GT(frame.height, p.y);
        const Rgb got = frame.at(p.x, p.y);
        EXPECT_TRUE(near(got, p.expected, tolerance))
            << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected (" << p.expected.r
            << ", " << p.expected.g << ", " << p.expected.b << ")";
    }
}

// Each prefix must start a line, in this order.
void expectLinesInOrder(const PlayerRun& run, const std::vector<std::string>& prefixes) {
    int at = 0;
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE(prefix);
        at = run.indexOfPrefix(prefix, at);
        ASSERT_GE(at, 0) << run.joined();
        ++at;
    }
}

PlayerRun exportShow(const std::string& out, const std::string& config,
                     const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--export", out};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(config);
    return runPlayer(args);
}

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kYellow{255, 255, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kGround{51, 51, 51};

// A grey-blue base (0.2, 0.4, 0.6); from 0.5 s a red veil at alpha 0.5 on layer 1 over x < 0.67;
// throughout, an additive green glow at alpha 0.5 on layer 2 over x >= 0.34. The glow starts
// first, so only the layer puts the veil beneath it.
TEST(ShowPlayback, OverlaysBlendByTheirModeInLayerOrder) {
    const std::string out = makeTempDir("blend");
    PlayerRun run = exportShow(out, fixture("overlay-blend-modes") + "/config.json",
                               {"--fps", "4", "--frames", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"before the veil: base", 0, 8, 24, {51, 102, 153}},
                          {"before the veil: base + glow", 0, 32, 24, {51, 166, 179}},
                          {"veil over base", 2, 8, 24, {153, 51, 77}},
                          {"veil, then glow added", 2, 32, 24, {153, 115, 102}},
                          {"glow added to base", 2, 56, 24, {51, 166, 179}},
                      });
}

// BufferA adds 16/255 to its own last output each frame; the main pass shows it on channel 0.
TEST(ShowPlayback, BufferAFeedsTheMainPassAndGrowsEveryFrame) {
    const std::string out = makeTempDir("buffer");
    PlayerRun run = exportShow(out, fixture("buffer-feedback-loop") + "/config.json",
                               {"--fps", "8", "--frames", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("  [OK] feedback (+BufferA)")) << run.joined();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(readFrame(out, i).at(32, 24), Rgb{16 * (i + 1), 0, 128}, 1));
    }
}

// The 1 s show loops at 8 frames per second: frames 7 and 15 land on the wrap, which rebuilds
// every effect, so the buffer starts again from nothing.
TEST(ShowPlayback, LoopWrapRebuildsTheTimeline) {
    const std::string out = makeTempDir("loop");
    PlayerRun run = exportShow(out, fixture("buffer-feedback-loop") + "/config.json",
                               {"--fps", "8", "--frames", "17"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[TIMELINE] Loading 1 entries"), 3) << run.joined();
    EXPECT_EQ(run.countPrefix("  [OK] feedback (+BufferA)"), 3);
    // The state line is printed again after each wrap.
    EXPECT_EQ(run.countPrefix("[PLAY] t=0.000s scene=only"), 2) << run.joined();
    EXPECT_TRUE(run.hasLine("[EXIT] export end"));
    expectPixels(out,
                 {
                     {"last frame of the first pass", 6, 32, 24, {112, 0, 128}},
                     {"first frame after the wrap", 7, 32, 24, {16, 0, 128}},
                     {"second frame after the wrap", 8, 32, 24, {32, 0, 128}},
                     {"first frame after the second wrap", 15, 32, 24, {16, 0, 128}},
                 },
                 1);
}

// BufferA..BufferD bound by channels.json: A reads D of the previous frame, B this frame's A, C
// this frame's B and its own previous frame, D this frame's C; the main pass shows the four in
// strips, each value / 256. The wrap at 1 s starts every buffer from zero again.
TEST(ShowPlayback, FourBufferPassesRunInOrderThroughExportAndRestartAtTheWrap) {
    const std::string out = makeTempDir("passes");
    PlayerRun run = exportShow(out, fixture("shadertoy_passes") + "/config.json",
                               {"--fps", "8", "--frames", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_TRUE(run.hasLine("  [OK] relay (+BufferA+BufferB+BufferC+BufferD)")) << run.joined();
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 7) a = b = c = d = 0.0; // the first frame after the wrap
        a = d + 1.0;
        b = 2.0 * a;
        c = b + c;
        d = c + 1.0;
        const double values[4] = {a, b, c, d};
        if (values[3] > 255.0) continue; // beyond what an 8-bit frame shows
        const Picture picture = readFrame(out, frame);
        for (int strip = 0; strip < 4; ++strip) {
            const int expected = static_cast<int>(values[strip] * 255.0 / 256.0 + 0.5);
            EXPECT_TRUE(near(picture.at(8 + 16 * strip, 24), Rgb{expected, 0, 0}, 1))
                << "strip " << strip << " got " << picture.at(8 + 16 * strip, 24).r;
        }
    }
}

// Pausing the relay of four buffers holds its picture: no pass runs while paused, and after the
// resume the buffers go on from where they stopped (the third frame of the model follows the
// second).
TEST(ShowPlayback, PauseFreezesEveryPassAndResumesWhereItStopped) {
    const std::string out = makeTempDir("paused-passes");
    PlayerRun run =
        exportShow(out, fixture("shadertoy_passes") + "/config.json",
                   {"--fps", "8", "--frames", "8", "--key", "0.25:space", "--key", "0.75:space"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    ASSERT_TRUE(run.hasLine("[PAUSE] paused at t=0.250s")) << run.joined();
    const Picture held = readFrame(out, 1);
    for (int frame = 2; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(readFrame(out, frame).rgba == held.rgba);
    }
    // The model's values (A..D) on its second, third and fourth frame.
    const int values[3][4] = {{4, 8, 10, 11}, {12, 24, 34, 35}, {36, 72, 106, 107}};
    const int frames[3] = {1, 6, 7};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(frames[i]);
        const Picture picture = readFrame(out, frames[i]);
        for (int strip = 0; strip < 4; ++strip) {
            const int expected = static_cast<int>(values[i][strip] * 255.0 / 256.0 + 0.5);
            EXPECT_TRUE(near(picture.at(8 + 16 * strip, 24), Rgb{expected, 0, 0}, 1))
                << "strip " << strip << " got " << picture.at(8 + 16 * strip, 24).r;
        }
    }
}

// iMouse scripted through params: a track of four components at t = 0.5 s, a value of three
// (w is 0) at 1.5 s, and the pointer's all-zero iMouse of an export at 2.5 s. The probe shows
// (v + 128) / 256 of x, y, z on the left and of w on the right.
TEST(ShowPlayback, ParamsSetIMouseAsAValueOrATrack) {
    const std::string out = makeTempDir("mouse");
    PlayerRun run = exportShow(out, fixture("shadertoy_passes") + "/mouse.json", {"--fps", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    const auto shown = [](double v) { return static_cast<int>((v + 128.0) / 256.0 * 255.0 + 0.5); };
    struct Case {
        int frame;
        double x, y, z, w;
    };
    const Case cases[] = {
        {0, 42, 52, 62, -72},
        {2, 5, 6, -7, 0},
        {4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Picture picture = readFrame(out, c.frame);
        const Rgb left = picture.at(16, 24);
        const Rgb right = picture.at(48, 24);
        EXPECT_TRUE(near(left, Rgb{shown(c.x), shown(c.y), shown(c.z)}, 1))
            << left.r << " " << left.g << " " << left.b;
        EXPECT_TRUE(near(right, Rgb{shown(c.w), 0, 0}, 1)) << right.r;
    }
}

// A scripted key reaches "#keyboard" as a press on one frame: "." (browser key code 190) at
// 0.5 s is pressed on that frame only, never held, and stays toggled.
TEST(ShowPlayback, ScriptedKeysReachTheKeyboardTexture) {
    const std::string out = makeTempDir("keyboard");
    PlayerRun run = exportShow(out, fixture("shadertoy_passes") + "/keyboard.json",
                               {"--fps", "4", "--key", "0.5:period"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"before the key", 1, 32, 24, {0, 0, 0}},
                          {"the frame of the press", 2, 32, 24, {0, 255, 255}},
                          {"after it", 3, 32, 24, {0, 0, 255}},
                      });
}

// --hold keeps A down on "#keyboard" from 0.5 s up to 1.25 s: pressed on its first frame, held
// on every frame up to the one before its end; a --key of the held key changes nothing, one after
// it presses and toggles it back. A hold before --start is refused like such a key.
TEST(ShowPlayback, HeldKeysStayDownOnTheKeyboardTexture) {
    const std::string out = makeTempDir("keyboard-hold");
    PlayerRun run =
        exportShow(out, fixture("shadertoy_passes") + "/keyboard-hold.json",
                   {"--fps", "4", "--hold", "0.5:1.25:a", "--key", "0.75:a", "--key", "2:a"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"before the hold", 1, 32, 24, {0, 0, 0}},
                          {"its first frame", 2, 32, 24, {255, 255, 255}},
                          {"held, a --key of it too", 3, 32, 24, {255, 0, 255}},
                          {"held to the frame before its end", 4, 32, 24, {255, 0, 255}},
                          {"let go at its end", 5, 32, 24, {0, 0, 255}},
                          {"still let go", 7, 32, 24, {0, 0, 255}},
                          {"pressed again", 8, 32, 24, {0, 255, 0}},
                          {"after the press", 9, 32, 24, {0, 0, 0}},
                      });

    const std::string early = makeTempDir("keyboard-hold-early");
    run = exportShow(early, fixture("shadertoy_passes") + "/keyboard-hold.json",
                     {"--fps", "4", "--start", "1", "--hold", "0.5:2:a"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.hasLine("[ERROR] --hold at 0.500s is before the start of the export "
                            "(1.000s); key times are show times"))
        << run.joined();
}

// With --game-keys a scripted Space reaches "#keyboard" and nothing else: the export does not
// pause and the frames after it go on; without it, the same Space pauses.
TEST(ShowPlayback, GameKeysLeaveSpaceToTheShaders) {
    const std::string out = makeTempDir("game-keys");
    PlayerRun run = exportShow(out, fixture("shadertoy_passes") + "/keyboard-space.json",
                               {"--fps", "4", "--key", "0.5:space", "--game-keys"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[PAUSE]"), 0) << run.joined();
    EXPECT_TRUE(run.hasLine("[CONTROLS] --game-keys: every key but ESC goes to the shaders only"))
        << run.joined();
    expectPixels(out, {
                          {"before the key", 1, 32, 24, {0, 0, 0}},
                          {"the frame of the press", 2, 32, 24, {0, 255, 255}},
                          {"after it", 3, 32, 24, {0, 0, 255}},
                      });
    EXPECT_TRUE(fileExistsForTest(out + "/frame_000007.png")); // the whole 2 s, never paused

    const std::string played = makeTempDir("player-keys");
    run = exportShow(played, fixture("shadertoy_passes") + "/keyboard-space.json",
                     {"--fps", "4", "--frames", "4", "--key", "0.5:space"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.countPrefix("[PAUSE]"), 1) << run.joined();
}

// A probe shows a hex colour on a vec4 (alpha in the third strip), an array on a vec3 and a
// bool on a float; then "Cables" shows its step count overridden from params (64, tuned 128),
// its tuned gamma and warm colour.
TEST(ShowPlayback, ParamsAndTunedValuesReachTheShaders) {
    const std::string out = makeTempDir("params");
    PlayerRun run = exportShow(out, fixture("params-to-uniforms") + "/config.json", {"--fps", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"hex colour on a vec4", 0, 10, 8, {255, 128, 64}},
                          {"array on a vec3", 0, 30, 8, {64, 128, 191}},
                          {"hex alpha, bool on a float", 0, 50, 8, {128, 255, 0}},
                          {"step count from params", 2, 10, 8, {64, 0, 0}},
                          {"tuned gamma", 2, 30, 8, {116, 0, 0}},
                          {"tuned warm colour", 2, 50, 8, {255, 128, 51}},
                      });
}

// The picture is 32x16: red, green, blue and yellow bands across its top half, white below.
// In the 64x48 frame "contain" shows it whole in rows 8-39 with the grey base above and below;
// "Cover" fills the frame and crops the sides (red and yellow shrink to 8 columns); a plain
// effect shows it stretched on channel 0.
// A repeating track draws what the same keys written out draw, frame for frame (every 1/8 s for
// 3 s: on keys, between them and on the repeats' seams).
TEST(ShowPlayback, ARepeatingTrackDrawsAsItsKeysWrittenOut) {
    const std::string repeating = makeTempDir("repeating");
    const std::string writtenOut = makeTempDir("written-out");
    for (const auto& [out, config] :
         {std::pair{repeating, "/repeating.json"}, std::pair{writtenOut, "/written-out.json"}}) {
        PlayerRun run = exportShow(out, fixture("params-to-uniforms") + config, {"--fps", "8"});
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.countPrefix("    [WARN]"), 0) << run.joined();
    }
    for (int i = 0; i < 23; ++i) {
        SCOPED_TRACE(i);
        const Picture a = readFrame(repeating, i);
        const Picture b = readFrame(writtenOut, i);
        for (int x : {10, 30}) EXPECT_TRUE(near(a.at(x, 8), b.at(x, 8), 1));
    }
    // The tint flashes white at every whole second.
    EXPECT_TRUE(near(readFrame(repeating, 7).at(10, 8), Rgb{255, 255, 255}, 1));
    EXPECT_TRUE(near(readFrame(repeating, 15).at(10, 8), Rgb{255, 255, 255}, 1));
}

TEST(ShowPlayback, ImagesFitTheFrameAndChannelPicturesShow) {
    const std::string out = makeTempDir("pictures");
    PlayerRun run = exportShow(out, fixture("picture-layers") + "/config.json", {"--fps", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"contain: bar above", 0, 8, 3, kGround},
                          {"contain: red band", 0, 8, 16, kRed},
                          {"contain: green band", 0, 24, 16, kGreen},
                          {"contain: blue band", 0, 40, 16, kBlue},
                          {"contain: yellow band", 0, 56, 16, kYellow},
                          {"contain: white half", 0, 8, 32, kWhite},
                          {"contain: bar below", 0, 8, 44, kGround},
                          {"cover: red, top row", 2, 3, 0, kRed},
                          {"cover: green where stretch has red", 2, 12, 4, kGreen},
                          {"cover: blue where stretch has yellow", 2, 50, 4, kBlue},
                          {"cover: yellow edge", 2, 60, 4, kYellow},
                          {"cover: white bottom row", 2, 8, 47, kWhite},
                          {"channel 0: red band", 4, 8, 8, kRed},
                          {"channel 0: blue band", 4, 40, 8, kBlue},
                          {"channel 0: white half", 4, 8, 40, kWhite},
                      });
}

TEST(ShowPlayback, GlitchShowsItsInputUntilItsStartDelay) {
    const std::string out = makeTempDir("glitch");
    PlayerRun run =
        exportShow(out, fixture("picture-layers") + "/glitch-delay.json", {"--fps", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectPixels(out, {
                          {"0.5 s: the picture, red band", 0, 8, 8, kRed},
                          {"0.5 s: the picture, yellow band", 0, 56, 8, kYellow},
                          {"0.5 s: the picture, white half", 0, 8, 40, kWhite},
                          {"1.5 s: the glitch shader", 2, 8, 8, {255, 0, 255}},
                          {"1.5 s: the glitch shader", 2, 8, 40, {255, 0, 255}},
                      });
}

// Two scenes of 1 s each, red then blue, loop off; at 4 frames per second the second scene
// replaces the first on frame 3 and the show ends after frame 6.
TEST(ShowPlayback, LegacyScenesPlayInTurnThenEnd) {
    const std::string out = makeTempDir("legacy");
    PlayerRun run = exportShow(out, fixture("two-scenes") + "/legacy.json", {"--fps", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectLinesInOrder(run, {"[CONFIG] 2 scenes, 0 timeline entries, 64x48 windowed",
                             "[SCENE 1/2] \"opening\" (1 entries, duration=1.0s)",
                             "  [LOAD] red vert=", "  [OK] red",
                             "[SCENE 2/2] \"closing\" (1 entries, duration=1.0s)",
                             "  [LOAD] blue vert=", "  [OK] blue", "[EXIT] legacy timeline end",
                             "[DONE]"});
    EXPECT_EQ(run.countPrefix("[SCENE"), 2);
    EXPECT_EQ(run.countPrefix("[PLAY]"), 0);
    expectPixels(out, {
                          {"end of the first scene", 2, 32, 24, {204, 26, 26}},
                          {"start of the second scene", 3, 32, 24, {26, 51, 204}},
                          {"end of the second scene", 6, 32, 24, {26, 51, 204}},
                      });
    EXPECT_FALSE(fileExistsForTest(out + "/frame_000007.png"));
}

// The clock effect (time scale 2) paints red = 8/255 per second of its time and green = its
// frame count modulo 256. Up at 0.5 s seeks from 0.75 s to 10.75 s: the clock becomes
// 10.75 x 2 and the frame count round(10.75 x 60), each then advanced by the drawn frame.
TEST(ShowPlayback, SeekResynchronisesTheEffectClocks) {
    const std::string out = makeTempDir("seek");
    PlayerRun run = exportShow(out, fixture("seek-clock") + "/config.json",
                               {"--fps", "4", "--key", "0.5:up", "--frames", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectLinesInOrder(run, {"[PLAY] t=0.250s scene=main", "[SEEK] t=10.750s scene=main",
                             "[PLAY] t=10.750s scene=main sceneIn=0.000s sceneOut=20.000s "
                             "base=ticker type=clock entryIn=0.000s entryOut=20.000s "
                             "overlays=0"});
    expectPixels(out,
                 {
                     {"time 0.5, frame 1", 0, 32, 24, {4, 1, 0}},
                     {"time 1.0, frame 2", 1, 32, 24, {8, 2, 0}},
                     {"after the seek: time 22.0, frame 646", 2, 32, 24, {176, 134, 0}},
                     {"time 22.5, frame 647", 3, 32, 24, {180, 135, 0}},
                 },
                 1);
}

// An effect without shaders, an undecodable picture (replaced by the fallback image) and a
// picture that does not exist: each is reported as documented and the show plays on.
TEST(ShowPlayback, MissingShadersAndPicturesAreReportedAndThePlayGoesOn) {
    const std::string out = makeTempDir("missing");
    const std::string show = fixture("missing-resources");
    PlayerRun run = exportShow(out, show + "/config.json", {"--fps", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    expectLinesInOrder(run, {"  [LOAD] t=0.000s dur=1.000s scene=(none) type=solid",
                             "  [WARN] Picture not found: " + show + "/assets/images/nowhere.png",
                             "  [OK] solid", "  [LOAD] t=0.000s dur=1.000s scene=(none) type=ghost",
                             "    [ERROR] Frag not found: ", "  [SKIP] ghost (shader failed)",
                             "  [LOAD] t=0.000s dur=1.000s scene=(none) type=showchannel",
                             "  [WARN] Texture load failed: " + show + "/assets/images/broken.png",
                             "  [TEX] using fallback for showchannel channel0",
                             "  [OK] showchannel", "[EXIT] native timeline end", "[DONE]"});
    // A picture that does not exist leaves its channel empty, named once before the entry's [OK].
    EXPECT_EQ(run.countPrefix("  [WARN] Picture not found: "), 1) << run.joined();
    EXPECT_EQ(run.errorOutput, "");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expectPixels(out, {
                              {"fallback picture, left half", i, 8, 24, {255, 128, 0}},
                              {"base, right half", i, 56, 24, {26, 153, 77}},
                          });
    }
}

} // namespace
} // namespace velmora::test
