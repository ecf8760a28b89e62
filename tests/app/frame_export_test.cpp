#include "app/frame_export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/app_state.h"
#include "app/loop_rules.h"

namespace velmora {
namespace {

TEST(FrameExport, ScriptedKeysArriveOnTheFirstFrameAtOrAfterTheirTime) {
    const std::vector<ScriptedKey> keys = {{0.0f, KeyCode::Up},
                                           {0.5f, KeyCode::Right},
                                           {0.5f, KeyCode::Left},
                                           {1.01f, KeyCode::Escape}};
    struct Case {
        int32_t frame;
        size_t dueAfter;
    } cases[] = {{0, 1}, {29, 1}, {30, 3}, {60, 3}, {61, 4}, {500, 4}};
    size_t next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        next = dueScriptedKeys(keys, next, c.frame, 60);
        EXPECT_EQ(next, c.dueAfter);
    }
}

// The scripted keys of a 4 fps export as "#keyboard" holds them, frame by frame: A held by two
// overlapping spans (0.5 to 1.25 and 1 to 2 s) and pressed by --key while held and after;
// Space held for less than a frame step: both its ends land on one frame, a press as --key's.
// Only --key r reaches the player.
TEST(FrameExport, HeldKeysStayDownOnTheKeyboardFromStartToEnd) {
    const char* const argv[] = {"velmora-player", "--export",   "out",    "--fps",  "4",
                                "--hold",         "0.5:1.25:a", "--key",  "0.75:a", "--hold",
                                "1:2:a",          "--key",      "2.25:a", "--hold", "0.3:0.5:space",
                                "--key",          "2.5:r"};
    const CommandLine cl = parseCommandLine(sizeof(argv) / sizeof(argv[0]), argv);
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    FrameExport session;
    session.options = cl.exportOptions;
    struct Frame {
        uint8_t a[3];     // held, pressed, toggled
        uint8_t space[3]; // the same of Space
    };
    const Frame frames[] = {
        {{0, 0, 0}, {0, 0, 0}},           // 0 s
        {{0, 0, 0}, {0, 0, 0}},           // 0.25 s
        {{255, 255, 255}, {0, 255, 255}}, // 0.5 s: A down; Space down and up
        {{255, 0, 255}, {0, 0, 255}},     // 0.75 s: a press of a held key is none
        {{255, 0, 255}, {0, 0, 255}},     // 1 s: the second span begins
        {{255, 0, 255}, {0, 0, 255}},     // 1.25 s: the first ends, the second holds
        {{255, 0, 255}, {0, 0, 255}},     // 1.5 s
        {{255, 0, 255}, {0, 0, 255}},     // 1.75 s
        {{0, 0, 255}, {0, 0, 255}},       // 2 s: let go
        {{0, 255, 0}, {0, 0, 255}},       // 2.25 s: pressed on one frame, toggled back
        {{0, 0, 0}, {0, 0, 255}},         // 2.5 s
    };
    AppState state;
    std::vector<WindowEvent> events;
    std::vector<KeyCode> playerKeys;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(session.written);
        events.clear();
        deliverScriptedKeys(session, events);
        for (const WindowEvent& event : events) {
            if (event.kind == WindowEventKind::Key) playerKeys.push_back(event.key);
            applyWindowEvent(state, event);
        }
        for (size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(state.keyboard.texels[row * 256 + 65], frame.a[row]) << "row " << row;
            EXPECT_EQ(state.keyboard.texels[row * 256 + 32], frame.space[row]) << "row " << row;
        }
        if (state.keyboard.changed) endKeyboardFrame(state.keyboard);
        ++session.written;
    }
    EXPECT_EQ(playerKeys, std::vector<KeyCode>{KeyCode::R});
    EXPECT_EQ(state.keyboard.texels[512 + 82], 255); // r pressed on "#keyboard" too
}

TEST(FrameExport, FrameFilesAreNumberedWithSixDigits) {
    std::string path;
    exportFramePath("out", 0, path);
    EXPECT_EQ(path, "out/frame_000000.png");
    exportFramePath("out/", 1234, path);
    EXPECT_EQ(path, "out/frame_001234.png");
}

TEST(FrameExport, ProblemLinesAreEveryFailureTheLoadingReports) {
    const struct {
        const char* line;
        bool problem;
    } cases[] = {
        {"[ERROR] No scenes or timeline entries found.", true},
        {"    [ERROR] Frag not found: ", true},
        {"  [SKIP] ghost (shader failed)", true},
        {"    [WARN] Vert not found:  (using default)", true},
        {"[WARN]", true},
        {"  [WARN] Picture not found: gone.png", true},
        {"[SHADER ERROR] solid:", true},
        {"[LINK ERROR] solid:", true},
        // The file of a failure already counted.
        {"[SHADER ERROR] in assets/shaders/solid/Solid.frag", false},
        {"[LINK ERROR] in a.vert and a.frag", false},
        {"[SHADER ERROR] in:", true},
        {"[TRANS] shader compile/link failed; transitions will cut.", true},
        {"[SHADERPACK] Invalid pack: /show/shaders.pak", true},
        {"[SHADERPACK] Damaged pack: /show/shaders.pak (read 1 of the 2 entries it declares)",
         true},
        {"[SHADERPACK] 12 loose shader file(s) newer than the pack are not played, the", true},
        {"[AUDIO] File not found: a.ogg", true},
        {"[AUDIO] Music refused: a.wav (the header says 0 channels); the show plays silently",
         true},
        {"[AUDIO] BASS_StreamCreateFile failed: a.ogg (err=4)", true},
        {"[AUDIO] #music channel silent: no music in the show", true},
        {"[KTEXT] Color font json not found: f.json", true},
        {"[SHAPETEXT] SVG not found: logo.svg", true},
        {"[KTEXT] [ERROR] inside", false},
        {"[KTEXT] Loaded color font: f.json (3 glyphs, 8x8, cell=8x8, lineAdvance=8.0)", false},
        {"[TRANS] renderer ready", false},
        {"[FONT] bitmapfont.json not found", false},
        {"[TRANS] shader sources not found in DemoSceneResources/assets/shaders/transition", false},
        {"[SHADERPACK] Loaded 3 shaders from /show/shaders.pak", false},
        {"[SHADERPACK] loose shader file", false},
        {"[AUDIO] BASS ready: a.ogg (vol=90%, startOffset=0.000s, duration=1.000s)", false},
        {"[AUDIO] Loop seek to 0.000s", false},
        {"  [OK] solid", false},
        {"  [OK] image", false},
        {"[WARN", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(isProblemLine(c.line, std::strlen(c.line)), c.problem);
    }
}

TEST(FrameExport, TextScaleIsRenderOverConfiguredHeightOnlyWhenAsked) {
    ExportOptions scaled;
    scaled.enabled = true;
    scaled.scaleText = true;
    ExportOptions plain;
    plain.enabled = true;
    ExportOptions window; // --scale-text without --export is not a command line, but stays 1
    window.scaleText = true;
    const struct {
        const ExportOptions* options;
        int32_t renderHeight;
        int32_t configHeight;
        float scale;
    } cases[] = {
        {&scaled, 360, 720, 0.5f}, {&scaled, 2160, 720, 3.0f}, {&scaled, 720, 720, 1.0f},
        {&scaled, 360, 0, 1.0f},   {&plain, 360, 720, 1.0f},   {&window, 360, 720, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderHeight);
        EXPECT_FLOAT_EQ(exportTextScale(*c.options, c.renderHeight, c.configHeight), c.scale);
    }
}

} // namespace
} // namespace velmora
