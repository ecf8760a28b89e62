#include "app/frame_export.h"

#include <gtest/gtest.h>

#include <cstring>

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
