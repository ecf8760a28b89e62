#include "app/frame_export.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace velmora
