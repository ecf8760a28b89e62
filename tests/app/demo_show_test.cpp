// The default show as a whole: every shader builds on Mesa's GL 3.3 core, every sampled moment
// has something on screen, and the packed copy made by the build plays exactly like the loose
// show.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/player_process.h"

namespace velmora::test {
namespace {

std::string demoConfig() {
    return std::string(VELMORA_DEMO_SHOW_DIR) + "/config.json";
}

// True when at least 1% of the pixels are clearly lit.
bool hasVisibleContent(const Picture& picture) {
    size_t lit = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const int brightest = std::max({picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]});
        if (brightest >= 40) ++lit;
    }
    return lit * 100 >= static_cast<size_t>(picture.width) * picture.height;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoShow, ExportsWithoutErrorsAndEveryFrameShowsSomething) {
    const std::string out = makeTempDir("demo");
    // One frame per second of show time samples the whole show; a looping show stops after
    // one pass.
    PlayerRun run = runPlayer({"--export", out, "--size", "640x360", "--fps", "1", demoConfig()});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    EXPECT_EQ(run.errorOutput, "");
    for (const char* bad : {"[SHADER ERROR]", "[LINK ERROR]", "[WARN]", "[ERROR]", "[SKIP]"}) {
        for (const std::string& line : run.lines) {
            const size_t at = line.find_first_not_of(' ');
            EXPECT_NE(line.compare(at == std::string::npos ? 0 : at, std::string(bad).size(), bad),
                      0)
                << line;
        }
    }
    EXPECT_TRUE(run.hasLine("[TRANS] renderer ready"));
    EXPECT_TRUE(run.hasLine("[EXIT] export end"));
    // The scope overlay hears the show's own music.
    EXPECT_EQ(run.indexOfPrefix("[AUDIO] #music channel silent"), -1) << run.joined();

    int frames = 0;
    for (; fileExistsForTest(out + "/frame_" + std::string(6 - std::to_string(frames).size(), '0') +
                             std::to_string(frames) + ".png");
         ++frames) {
        SCOPED_TRACE(frames);
        Picture picture = readFrame(out, frames);
        ASSERT_EQ(picture.width, 640);
        ASSERT_EQ(picture.height, 360);
        EXPECT_TRUE(hasVisibleContent(picture));
    }
    EXPECT_GE(frames, 60); // the show lasts a minute or more
    EXPECT_LE(frames, 120);
}

TEST(DemoShow, PackedCopyExportsTheSameFrames) {
    const std::string loose = makeTempDir("loose");
    const std::string packed = makeTempDir("packed");
    const std::vector<std::string> common = {"--size", "160x90", "--fps", "1"};
    std::vector<std::string> looseArgs = {"--export", loose};
    looseArgs.insert(looseArgs.end(), common.begin(), common.end());
    looseArgs.push_back(demoConfig());
    std::vector<std::string> packedArgs = {"--export", packed};
    packedArgs.insert(packedArgs.end(), common.begin(), common.end());
    packedArgs.push_back(std::string(VELMORA_PACKED_DEMO_DIR) + "/config.json");

    PlayerRun a = runPlayer(looseArgs);
    PlayerRun b = runPlayer(packedArgs);
    ASSERT_EQ(a.exitCode, 0) << a.joined();
    ASSERT_EQ(b.exitCode, 0) << b.joined();
    EXPECT_GE(b.indexOfPrefix("[SHADERPACK] Loaded "), 0) << b.joined();
    EXPECT_FALSE(fileExistsForTest(std::string(VELMORA_PACKED_DEMO_DIR) + "/assets/shaders"));

    int compared = 0;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame_%06d.png", i);
        const bool inLoose = fileExistsForTest(loose + name);
        EXPECT_EQ(inLoose, fileExistsForTest(packed + name)) << name;
        if (!inLoose) break;
        EXPECT_EQ(fileBytes(loose + name), fileBytes(packed + name)) << name;
        ++compared;
    }
    EXPECT_GE(compared, 60);
}

} // namespace
} // namespace velmora::test
