// Frames of the default show, which uses every effect kind, held as hashes of their pixels taken
// when the renderer's output was last known good. Work on speed (read-back, shared programs,
// text layout, start-up) must not change a single pixel; a failure here prints the new hashes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "support/player_process.h"

namespace velmora::test {
namespace {

uint64_t pixelHash(const Picture& picture) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (uint8_t byte : picture.rgba) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

struct HeldFrame {
    int second; // show time of the frame
    uint64_t hash;
    const char* shows;
};

// Frame N of an export at one frame per second shows the show at N + 1 seconds.
const HeldFrame kHeldFrames[] = {
    {3, 0xfde2c61f9ba29d63ull, "pictures, overlay layer, kinetic text typing"},
    {9, 0x447620e335db0b97ull, "SVG logo drawn as shape text"},
    {12, 0x037ff0f9da5aa07aull, "kinetic text over the intro"},
    {15, 0xc2e454639fefe5faull, "transition into the rotozoom scene"},
    {20, 0x5fee942d67821159ull, "chain with glitch post-process, bitmap caption, punch text"},
    {26, 0x7b91223c40854162ull, "lower third"},
    {36, 0x5555c4dea69985ccull, "cables with the music scope and kinetic text"},
    {46, 0xd75d247fb5e89219ull, "second lower third"},
    {55, 0x994e540ef1230d79ull, "trails with the star overlay"},
    {65, 0xe00dc093567fbb0full, "cerulean scene with its entity"},
    {75, 0x63eeb68666dfcd1full, "kinetic title over the cerulean scene"},
    {85, 0x08c56a68110b4a87ull, "gallery: chain, poster picture, greetings roll"},
    {92, 0xc6ab1fd0c12a89f5ull, "credit roll and logo"},
    {95, 0xd6248f73bbdd37ceull, "closing glitch"},
};

TEST(DemoShowFrames, MatchTheirHeldHashes) {
    const std::string out = makeTempDir("held-frames");
    PlayerRun run = runPlayer({"--export", out, "--size", "192x108", "--fps", "1",
                               std::string(VELMORA_DEMO_SHOW_DIR) + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    for (const HeldFrame& held : kHeldFrames) {
        const Picture picture = readFrame(out, held.second - 1);
        ASSERT_EQ(picture.width, 192) << held.second;
        char actual[32];
        std::snprintf(actual, sizeof actual, "0x%016" PRIx64 "ull", pixelHash(picture));
        EXPECT_EQ(pixelHash(picture), held.hash)
            << "frame at " << held.second << " s (" << held.shows << ") now hashes to " << actual;
    }
}

} // namespace
} // namespace velmora::test
