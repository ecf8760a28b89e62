/*
 * Checks that effectInputs walks a loaded show's entries and reports which picture files the
 * effects will need and whether any drawn effect reads the music channel. Each show is written
 * into a TempShow folder and read back through loadConfig, so the expected paths are the show
 * folder joined to the names in the config. The first test fixes the order and the removal of
 * duplicates; the second tries, one entry at a time, each place a "#music" binding can sit, and
 * the entries whose binding does not count.
 */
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
    // The font's picture can be an empty file, because only its path is compared; it is listed as
    // fonts/glow.png, so the font description's "texture" is taken relative to the description's
    // own folder.
    show.write("fonts/glow.png", "");
    // The second a.png must not be listed again, the neon_text entry's cpu.png is not listed at
    // all, and the bare 7 among the blend steps adds nothing; the "#music" channel on the chain's
    // post-process is what makes music true.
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
    const EffectInputs inputs = effectInputs(parsed.entries, parsed.fallbackImage);
    EXPECT_EQ(inputs.pictures, expected);
    EXPECT_TRUE(inputs.music);
    // With no entries the fallback image is not listed, because no effect wants it.
    const EffectInputs none = effectInputs({}, parsed.fallbackImage);
    EXPECT_TRUE(none.pictures.empty());
    EXPECT_FALSE(none.music);
}

TEST(EffectPictures, MusicIsReadWhenAnyDrawnEffectBindsTheMusicChannel) {
    struct Case {
        const char* what;
        const char* entry;
        bool reads;
    };
    // The refused chain has a source but no postProcess, so its "#music" source does not count.
    const Case cases[] = {
        {"a channel", R"({"type": "paint", "params": {"channel2": "#music"}})", true},
        {"the image standing in for channel 0",
         R"({"type": "paint", "params": {"image": "#music"}})", true},
        {"a chain's post-process", R"({"type": "chain", "params": {
             "source": {"type": "image", "params": {"image": "b.png"}},
             "postProcess": {"type": "paint", "params": {"channel0": "#music"}}}})",
         true},
        {"a timeline blend's step", R"({"type": "timeline_blend", "params": {"steps": [
             {"effect": {"type": "paint", "params": {"channel1": "#music"}}}]}})",
         true},
        {"pictures only", R"({"type": "paint", "params": {"channel0": "a.png"}})", false},
        {"a CPU-only effect", R"({"type": "neon_text", "params": {"channel0": "#music"}})", false},
        {"a chain its builder refuses", R"({"type": "chain", "params": {
             "source": {"type": "paint", "params": {"channel0": "#music"}}}})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string entry = c.entry;
        // Index 1 is just after the opening brace, so `{"type": ...` becomes `{"start": 0,
        // "duration": 1, "type": ...` and each case string can stay a bare effect object.
        entry.insert(1, R"("start": 0, "duration": 1, )");
        TempShow show;
        const std::string config = show.write(
            "config.json", R"({"schemaVersion": "native-runtime/v1", "entries": [)" + entry + "]}");
        const PlayerConfig parsed = loadConfig(config);
        ASSERT_EQ(parsed.entries.size(), 1u);
        // Only the music flag is compared here; the pictures are covered by the test above.
        EXPECT_EQ(effectInputs(parsed.entries, "").music, c.reads);
    }
}

} // namespace
} // namespace velmora
