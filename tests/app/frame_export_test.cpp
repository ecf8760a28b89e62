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

TEST(FrameExport, ProblemLinesAreTheThreeTagsAfterTheLoadingIndent) {
    const struct {
        const char* line;
        bool problem;
    } cases[] = {
        {"[ERROR] No scenes or timeline entries found.", true},
        {"    [ERROR] Frag not found: ", true},
        {"  [SKIP] ghost (shader failed)", true},
        {"    [WARN] Vert not found:  (using default)", true},
        {"[WARN]", true},
        {"[SHADER ERROR] solid", false},
        {"[KTEXT] [ERROR] inside", false},
        {"[AUDIO] File not found: a.ogg", false},
        {"  [OK] solid", false},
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
