/*
 * Tests how one timeline entry (parseTimelineEntry, read against a PlayerConfig and a base folder)
 * and one composite child (deriveChildSpec, read against its parent's EffectSpec and a suffix)
 * become an EffectSpec. Entries are written as JSON text and read with the forgiving reader. The
 * tests cover defaults, wrong kinds taken as missing, the channel alias table both builders share,
 * timing taken from the parent, shader paths found through the catalogue in a TempShow folder,
 * times refused with a warning on stdout, and types refused when they are not a single word.
 */
#include "config/effect_spec.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "config/player_config.h"
#include "effects/catalogue.h"
#include "temp_show.h"

namespace velmora {
namespace {

// A folder that does not exist, so every expected path is a plain join: "a.png" read by an entry
// is expected as kBase + "/a.png", whether or not any file is present.
const char* const kBase = "/velmora-no-such-show";

EffectSpec entryFrom(const std::string& json, const PlayerConfig& config) {
    return parseTimelineEntry(parseJson(json), config, kBase);
}

// With no fields at all, duration falls back to 5 s, blendMode to "alpha", alpha and timeScale to
// 1, enabled to true and params to Null. The base folder comes from the argument and the fallback
// image from the config.
TEST(ParseTimelineEntry, EmptyEntryTakesEveryDefault) {
    PlayerConfig config;
    config.fallbackImage = "/show/fb.png";
    EffectSpec spec = entryFrom("{}", config);
    EXPECT_EQ(spec.id, "");
    EXPECT_EQ(spec.type, "");
    EXPECT_EQ(spec.scene, "");
    EXPECT_EQ(spec.start, 0.0f);
    EXPECT_EQ(spec.delay, 0.0f);
    EXPECT_EQ(spec.duration, 5.0f);
    EXPECT_FALSE(spec.overlay);
    EXPECT_TRUE(spec.enabled);
    EXPECT_EQ(spec.layer, 0);
    EXPECT_EQ(spec.alpha, 1.0f);
    EXPECT_EQ(spec.timeScale, 1.0f);
    EXPECT_EQ(spec.blendMode, "alpha");
    EXPECT_EQ(spec.imagePath, "");
    EXPECT_EQ(spec.channels, (std::array<std::string, 4>{}));
    EXPECT_EQ(spec.params.type, JsonType::Null);
    EXPECT_EQ(spec.baseDir, kBase);
    EXPECT_EQ(spec.fallbackImage, "/show/fb.png");
    // No type: the catalogue finds nothing.
    EXPECT_EQ(spec.fragmentPath, "");
    EXPECT_EQ(spec.bufferAPath, "");
}

// A number for layer is truncated toward zero (2.7 gives 2, -1.5 gives -1), and a negative
// duration is kept as written. "10" for duration, 0 for enabled and "3" for layer are the wrong
// kinds and read as missing. From params, alpha 1.5, timeScale -2 and blendMode "weird" are kept
// unclamped, and a params array gives none of them.
TEST(ParseTimelineEntry, FieldsAreReadAsWrittenAndWrongKindsCountAsMissing) {
    PlayerConfig config;
    const struct {
        const char* json;
        float duration;
        int32_t layer;
        float alpha;
        float timeScale;
        const char* blendMode;
        bool enabled;
    } cases[] = {
        {"{\"duration\":\"10\"}", 5.0f, 0, 1.0f, 1.0f, "alpha", true},
        {"{\"duration\":-3,\"layer\":2.7}", -3.0f, 2, 1.0f, 1.0f, "alpha", true},
        {"{\"layer\":-1.5,\"enabled\":false}", 5.0f, -1, 1.0f, 1.0f, "alpha", false},
        {"{\"enabled\":0,\"layer\":\"3\"}", 5.0f, 0, 1.0f, 1.0f, "alpha", true},
        // Compositing settings belong in params; at the top of the entry they are ignored.
        {"{\"alpha\":0.5,\"timeScale\":2,\"blendMode\":\"add\"}", 5.0f, 0, 1.0f, 1.0f, "alpha",
         true},
        {"{\"params\":{\"alpha\":1.5,\"timeScale\":-2,\"blendMode\":\"weird\"}}", 5.0f, 0, 1.5f,
         -2.0f, "weird", true},
        {"{\"params\":{\"alpha\":\"0.5\",\"blendMode\":3}}", 5.0f, 0, 1.0f, 1.0f, "alpha", true},
        {"{\"params\":[{\"alpha\":0.5}]}", 5.0f, 0, 1.0f, 1.0f, "alpha", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EffectSpec spec = entryFrom(c.json, config);
        EXPECT_EQ(spec.duration, c.duration);
        EXPECT_EQ(spec.layer, c.layer);
        EXPECT_EQ(spec.alpha, c.alpha);
        EXPECT_EQ(spec.timeScale, c.timeScale);
        EXPECT_EQ(spec.blendMode, c.blendMode);
        EXPECT_EQ(spec.enabled, c.enabled);
    }
    // A params value of another kind is still kept whole.
    EffectSpec spec =
        entryFrom("{\"params\":[1,2],\"id\":\"x\",\"scene\":\"s\",\"delay\":0.5}", config);
    EXPECT_EQ(spec.params.type, JsonType::Array);
    EXPECT_EQ(spec.params.array.size(), 2u);
    // id, scene and delay are still read from the top of the entry when params is not an object.
    EXPECT_EQ(spec.id, "x");
    EXPECT_EQ(spec.scene, "s");
    EXPECT_EQ(spec.delay, 0.5f);
}

// The same params read by a timeline entry and by a composite's sub-effect: the alias table is
// shared, only "@" paths differ (a sub-effect has no alias map).
TEST(ChannelAliases, PrecedenceAndResolutionForEntriesAndSubEffects) {
    // Only entries see this alias. The parent gives children the same base folder, so paths that
    // are not aliases resolve alike for both.
    PlayerConfig config;
    config.assets["logo"] = "img/logo.png";
    EffectSpec parent;
    parent.baseDir = kBase;
    const std::string b = std::string(kBase) + "/";
    // For channel 0, "image" beats "texture" unless it is not a string, and "uBackground" beats
    // "uTexA". For channel 1, "channel1" beats "uTexB", and a null iChannel1 falls through to it.
    // "channel3" beats "iChannel3". "@logo" resolves only as a whole name and only for an entry,
    // while a child keeps both "@" paths unjoined. Backslashes become slashes, absolute paths are
    // kept, and keys match by exact case, so "Image" and "channel4" set nothing.
    const struct {
        const char* params;
        std::array<std::string, 4> entry;
        std::array<std::string, 4> child;
    } cases[] = {
        {"{\"image\":\"a.png\",\"texture\":\"b.png\"}",
         {b + "a.png", "", "", ""},
         {b + "a.png", "", "", ""}},
        {"{\"image\":5,\"texture\":\"b.png\"}",
         {b + "b.png", "", "", ""},
         {b + "b.png", "", "", ""}},
        {"{\"uTexA\":\"z.png\",\"uBackground\":\"y.png\"}",
         {b + "y.png", "", "", ""},
         {b + "y.png", "", "", ""}},
        {"{\"uTexB\":\"b.png\",\"channel1\":\"c.png\"}",
         {"", b + "c.png", "", ""},
         {"", b + "c.png", "", ""}},
        {"{\"iChannel1\":null,\"uTexB\":\"b.png\"}",
         {"", b + "b.png", "", ""},
         {"", b + "b.png", "", ""}},
        {"{\"iChannel2\":\"two.png\",\"channel3\":\"three.png\",\"iChannel3\":\"x.png\"}",
         {"", "", b + "two.png", b + "three.png"},
         {"", "", b + "two.png", b + "three.png"}},
        {"{\"image\":\"@logo\"}", {b + "img/logo.png", "", "", ""}, {"@logo", "", "", ""}},
        {"{\"image\":\"@logo\\\\x.png\"}",
         {b + "@logo/x.png", "", "", ""},
         {"@logo/x.png", "", "", ""}},
        {"{\"image\":\"tex\\\\a.png\",\"channel1\":\"/abs/b.png\"}",
         {b + "tex/a.png", "/abs/b.png", "", ""},
         {b + "tex/a.png", "/abs/b.png", "", ""}},
        {"{\"Image\":\"a.png\",\"channel4\":\"b.png\"}", {"", "", "", ""}, {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        JsonValue entryJson = parseJson(std::string("{\"params\":") + c.params + "}");
        EffectSpec entry = parseTimelineEntry(entryJson, config, kBase);
        EXPECT_EQ(entry.channels, c.entry);
        EXPECT_EQ(entry.imagePath, c.entry[0]);
        EffectSpec child = deriveChildSpec(entryJson, parent, "a");
        EXPECT_EQ(child.channels, c.child);
        EXPECT_EQ(child.imagePath, c.child[0]);
    }
}

// The child's id is the parent's id, an underscore and the suffix ("mix" and "b" give "mix_b").
// Scene, start, duration, layer, base folder and fallback image come from the parent, so the
// child's own start 9 and layer 1 are ignored. Delay is 0 despite the parent's 1, overlay is false
// and enabled is true whatever either side says, and alpha is 1 rather than the parent's 0.25.
// blendMode comes from the child's params, and the parent's channel 0 is not passed on.
TEST(DeriveChildSpec, TimingComesFromTheParentAndTheChildIsAlwaysAPlainEnabledLayer) {
    EffectSpec parent;
    parent.id = "mix";
    parent.scene = "intro";
    parent.start = 3.0f;
    parent.delay = 1.0f;
    parent.duration = 7.0f;
    parent.layer = 4;
    parent.overlay = true;
    parent.enabled = false;
    parent.baseDir = kBase;
    parent.fallbackImage = "/show/fb.png";
    parent.alpha = 0.25f;
    parent.channels[0] = "/show/parent.png";
    JsonValue child = parseJson("{\"type\":\"plasma\",\"start\":9,\"layer\":1,\"overlay\":true,"
                                "\"params\":{\"blendMode\":\"add\"}}");
    EffectSpec spec = deriveChildSpec(child, parent, "b");
    EXPECT_EQ(spec.id, "mix_b");
    EXPECT_EQ(spec.type, "plasma");
    EXPECT_EQ(spec.scene, "intro");
    EXPECT_EQ(spec.start, 3.0f);
    EXPECT_EQ(spec.delay, 0.0f);
    EXPECT_EQ(spec.duration, 7.0f);
    EXPECT_EQ(spec.layer, 4);
    EXPECT_FALSE(spec.overlay);
    EXPECT_TRUE(spec.enabled);
    EXPECT_EQ(spec.alpha, 1.0f);
    EXPECT_EQ(spec.blendMode, "add");
    EXPECT_EQ(spec.channels[0], "");
    EXPECT_EQ(spec.baseDir, kBase);
    EXPECT_EQ(spec.fallbackImage, "/show/fb.png");
}

// Both builders hand the finished record to the catalogue: shader paths first, then the glitch
// style, which reads params.
TEST(EffectSpecBuilders, CompleteTheShaderPathsThroughTheCatalogue) {
    // Glitch.frag exists as well, so ending on GlitchRGBSplit.frag shows that the style in params
    // chose between two files that are both present.
    TempShow show;
    show.write("assets/shaders/rotozoom/OldSchoolRotozoom.vert", "v");
    show.write("assets/shaders/rotozoom/OldSchoolRotozoom.frag", "f");
    show.write("assets/shaders/glitch/Glitch.frag", "f");
    show.write("assets/shaders/glitch/GlitchRGBSplit.frag", "f");
    show.write("assets/shaders/common/Fullscreen.vert", "v");
    const std::string shaders = show.dir + "/assets/shaders/";
    PlayerConfig config;
    EffectSpec parent;
    parent.baseDir = show.dir;

    // The type "Rotozoom" leads to the rotozoom folder and the OldSchoolRotozoom pair of files
    // under the show's assets/shaders.
    EffectSpec roto = parseTimelineEntry(parseJson("{\"type\":\"Rotozoom\"}"), config, show.dir);
    EXPECT_EQ(roto.vertexPath, shaders + "rotozoom/OldSchoolRotozoom.vert");
    EXPECT_EQ(roto.fragmentPath, shaders + "rotozoom/OldSchoolRotozoom.frag");

    const char* glitch = "{\"type\":\"glitch\",\"params\":{\"style\":\"RGBSplit\"}}";
    EffectSpec entry = parseTimelineEntry(parseJson(glitch), config, show.dir);
    EffectSpec child = deriveChildSpec(parseJson(glitch), parent, "g");
    for (const EffectSpec* spec : {&entry, &child}) {
        EXPECT_EQ(spec->fragmentPath, shaders + "glitch/GlitchRGBSplit.frag");
        EXPECT_EQ(spec->vertexPath, shaders + "common/Fullscreen.vert");
    }
}

// A time that is not finite, or absurdly far out, would make the show endless and the clock
// meaningless: it reads as missing, with one warning naming the entry and the key.
TEST(ParseTimelineEntry, TimesThatAreNotUsableReadAsMissingWithOneWarning) {
    // 1e308, Infinity, -inf, nan and 2e6 are refused. Each gives one warning that names the entry
    // by id, else by type, else as "(no id)", and prints the number as in 1e+308. A start of -1e6,
    // a duration of 1e6 and a delay of -3 pass silently. The string "inf" is just the wrong kind:
    // read as missing, with no warning. A refused field takes its default and leaves the others
    // alone: a nan delay keeps start at 1.
    PlayerConfig config;
    const struct {
        const char* json;
        float start, delay, duration;
        const char* warning; // empty: no warning expected
    } cases[] = {
        {"{\"id\":\"a\",\"start\":1e308}", 0.0f, 0.0f, 5.0f,
         "  [WARN] Entry a: \"start\" is not a usable time (1e+308); read as missing\n"},
        {"{\"id\":\"b\",\"start\":Infinity,\"duration\":2}", 0.0f, 0.0f, 2.0f,
         "  [WARN] Entry b: \"start\" is not a usable time (inf); read as missing\n"},
        {"{\"type\":\"plasma\",\"duration\":-inf}", 0.0f, 0.0f, 5.0f,
         "  [WARN] Entry plasma: \"duration\" is not a usable time (-inf); read as missing\n"},
        {"{\"id\":\"c\",\"delay\":nan,\"start\":1}", 1.0f, 0.0f, 5.0f,
         "  [WARN] Entry c: \"delay\" is not a usable time (nan); read as missing\n"},
        {"{\"start\":2e6}", 0.0f, 0.0f, 5.0f,
         "  [WARN] Entry (no id): \"start\" is not a usable time (2e+06); read as missing\n"},
        {"{\"start\":-1e6,\"duration\":1e6,\"delay\":-3}", -1.0e6f, -3.0f, 1.0e6f, ""},
        {"{\"start\":\"inf\",\"duration\":0}", 0.0f, 0.0f, 0.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        ::testing::internal::CaptureStdout();
        EffectSpec spec = entryFrom(c.json, config);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(spec.start, c.start);
        EXPECT_EQ(spec.delay, c.delay);
        EXPECT_EQ(spec.duration, c.duration);
        // The warning goes to stdout, so comparing the whole capture demands that exact line and
        // no other; an empty row demands that nothing is printed.
        EXPECT_EQ(log, c.warning);
    }
}

// A type names a folder and files inside the shader folders; one that would step out of them is
// refused, and nothing is looked up for it, even when the file it points at exists.
TEST(EffectSpecBuilders, ATypeThatIsNotAWordIsRefusedAndFindsNoShaders) {
    // x.frag is written at the show root and under assets, so types such as "../../x" would point
    // at real files; the lookups must still come back empty. Slashes of either kind, ".." alone or
    // inside a name, and a leading slash are refused, while a single dot, as in "x.y", is allowed.
    TempShow show;
    show.write("x.frag", "f");
    show.write("assets/x.frag", "f");
    show.write("assets/shaders/common/Fullscreen.vert", "v");
    PlayerConfig config;
    EffectSpec parent;
    parent.baseDir = show.dir;
    parent.id = "mix";
    const struct {
        const char* type;
        bool word;
    } cases[] = {
        {"../../x", false}, {"..\\..\\x", false}, {"a/b", false},   {"..", false},
        {"x..y", false},    {"/x", false},        {"plasma", true}, {"x.y", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(isEffectTypeWord(c.type), c.word);
        if (c.word) continue;
        // Built by hand rather than parsed, so the type reaches the builders byte for byte, with
        // no JSON escaping of its backslashes.
        JsonValue json;
        json.type = JsonType::Object;
        JsonValue type;
        type.type = JsonType::String;
        type.string = c.type;
        json.object.push_back(JsonMember{"type", type});
        ::testing::internal::CaptureStdout();
        EffectSpec entry = parseTimelineEntry(json, config, show.dir);
        EffectSpec child = deriveChildSpec(json, parent, "a");
        const std::string log = ::testing::internal::GetCapturedStdout();
        for (const EffectSpec* spec : {&entry, &child}) {
            EXPECT_EQ(spec->fragmentPath, "");
            EXPECT_EQ(spec->vertexPath, "");
            EXPECT_EQ(spec->bufferAPath, "");
        }
        // Each builder logs its own refusal: the entry is named by its type because it has no id,
        // and the child by its derived id, mix_a.
        const std::string refusal = std::string("type \"") + c.type + "\" is not a word";
        EXPECT_NE(log.find("  [ERROR] Entry " + std::string(c.type) + ": " + refusal),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("  [ERROR] Entry mix_a: " + refusal), std::string::npos) << log;
    }
}

} // namespace
} // namespace velmora
