// A show whose first pack file is not a pack: the pack stays empty for the whole process and
// every lookup comes from the disk. Its own executable, since the pack loads once per process.
#include <string>

#include <gtest/gtest.h>

#include "resources/locator.h"
#include "resources/shader_pack.h"
#include "resources/temp_tree.h"

namespace velmora {
namespace {

TEST(InvalidShaderPack, IsReportedAndLeavesEveryLookupToTheDisk) {
    TempTree tree;
    const std::string base = tree.path("Show");
    std::string notAPack = "DSPAK02";
    notAPack += std::string(20, '\0');
    tree.write("Show/runtime/shaders.pak", notAPack);
    tree.write("Show/shaders.pak", handBuiltPack({{"fx/Fx.frag", "packed"}}));
    tree.makeDir("Show/DemoSceneResources/runtime/shaders.pak");
    tree.write("Show/assets/shaders/fx/Fx.frag", "loose");

    ::testing::internal::CaptureStdout();
    initShaderPack(base);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[SHADERPACK] Invalid pack: " + base + "/runtime/shaders.pak\n");

    EXPECT_TRUE(shaderPack().empty());
    EXPECT_EQ(shaderRoots().size(), 2u);
    const std::string root = base + "/assets/shaders";
    std::string key;
    EXPECT_TRUE(toPackKey(root + "/fx/Fx.frag", key));
    EXPECT_FALSE(packHasDirectory(root));
    EXPECT_FALSE(packHasDirectory(root + "/fx"));
    EXPECT_TRUE(directoryExists(root + "/fx"));
    EXPECT_TRUE(fileExists(root + "/FX/fx.frag"));
    EXPECT_EQ(readResourceText(root + "/fx/Fx.frag"), "loose");
    EXPECT_EQ(findPackFileByName(base, {"fx.frag"}), "");
}

} // namespace
} // namespace velmora
