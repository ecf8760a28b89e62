#include "effects/effect_pictures.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/player_config.h"
#include "config/temp_show.h"

namespace velmora {
namespace {

TEST(EffectPictures, EveryPictureOnceInTheOrderTheBuildsAskForThem) {
    TempShow show;
    show.write("fonts/glow.json", R"({"texture": "glow.png", "columns": 16, "rows": 6})");
    show.write("fonts/glow.png", "");
    const std::string config = show.write("config.json", R"({
        "schemaVersion": "native-runtime/v1",
        "fallbackImage": "fallback.png",
        "entries": [
            {"type": "paint", "start": 0, "duration": 1},
            {"type": "image", "start": 1, "duration": 1, "params": {"image": "a.png"}},
            {"type": "kinetictext", "start": 2, "duration": 1,
             "params": {"text": "hi", "fontPath": "fonts/glow.json"}},
            {"type": "chain", "start": 3, "duration": 1, "params": {
                "source": {"type": "image", "params": {"image": "b.png"}},
                "postProcess": {"type": "paint",
                                "params": {"channel0": "#music", "channel2": "c.png"}}}},
            {"type": "timeline_blend", "start": 4, "duration": 1, "params": {"steps": [
                {"effect": {"type": "image", "params": {"image": "d.png"}}}, 7]}},
            {"type": "neon_text", "start": 5, "duration": 1, "params": {"image": "cpu.png"}},
            {"type": "image", "start": 6, "duration": 1, "params": {"image": "a.png"}}
        ]})");
    const PlayerConfig parsed = loadConfig(config);
    ASSERT_EQ(parsed.entries.size(), 7u);
    const std::string dir = show.dir + "/";
    // The fallback where the first effect without a channel 0 picture may want it.
    const std::vector<std::string> expected = {dir + "fallback.png",   dir + "a.png",
                                               dir + "fonts/glow.png", dir + "b.png",
                                               dir + "c.png",          dir + "d.png"};
    EXPECT_EQ(effectPictures(parsed.entries, parsed.fallbackImage), expected);
    EXPECT_TRUE(effectPictures({}, parsed.fallbackImage).empty());
}

} // namespace
} // namespace velmora
