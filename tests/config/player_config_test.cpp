/*
 * Tests how a show's settings are built. loadConfig reads a file, takes the folder of its
 * normalised full path as the base, and builds a PlayerConfig while logging lines to stdout.
 * configFromJson does the same from an already parsed tree and a given base folder. The cases pin
 * the log lines, the defaults for missing or wrong-kind settings, detection of the native form,
 * the dropping of disabled scenes and entries, the timeline order, transitions, asset aliases and
 * path resolution, Windows separators included.
 */
#include "config/player_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/locator.h"
#include "temp_show.h"

namespace velmora {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// A folder that does not exist: nothing here needs files, and no path may depend on the disk.
const char* const kBase = "/velmora-no-such-show";

// Captures stdout so the reader's lines can be compared, and hands them back when log is given.
// The baseDir line comes first in every case below.
PlayerConfig fromText(const std::string& text, std::string* log = nullptr) {
    CaptureStdout();
    PlayerConfig config = configFromJson(parseJson(text), kBase);
    std::string out = GetCapturedStdout();
    if (log != nullptr) *log = out;
    return config;
}

std::vector<std::string> ids(const std::vector<TimelineEntry>& entries) {
    std::vector<std::string> out;
    for (const TimelineEntry& e : entries) out.push_back(e.id);
    return out;
}

// The fixture exercises every section. Audio, fallback and image paths are joined to the fixture's
// folder, the plasma entry finds a fragment shader in its shader folder, and transitions are read
// by name along with their params.
TEST(LoadConfig, SampleShowLogsItsLinesInOrderAndReadsEverySection) {
    std::string path = std::string(VELMORA_FIXTURES_DIR) + "/config-sample-show/config.json";
    std::string base = std::string(VELMORA_FIXTURES_DIR) + "/config-sample-show";
    CaptureStdout();
    PlayerConfig config = loadConfig(path);
    std::string log = GetCapturedStdout();

    // The transitions line appears only when some are declared. The summary ends in "fullscreen"
    // with no "loop" because loop is false.
    EXPECT_EQ(log, "[CONFIG] baseDir = " + base +
                       "\n"
                       "[CONFIG] native runtime schema: native-runtime/v1\n"
                       "[CONFIG] 2 transitions\n"
                       "[CONFIG] 1 scenes, 3 timeline entries, 1920x1080 fullscreen\n");
    EXPECT_TRUE(config.native);
    EXPECT_FALSE(config.loop);
    EXPECT_EQ(config.audioPath, base + "/assets/audio/track.ogg");
    EXPECT_FLOAT_EQ(config.volume, 0.8f);
    EXPECT_FLOAT_EQ(config.startOffset, 1.5f);
    EXPECT_EQ(config.fallbackImage, base + "/assets/images/Logo.png");

    // Sorted: at start 0 the base effect comes before the overlay; the disabled one is dropped.
    ASSERT_EQ(ids(config.entries), (std::vector<std::string>{"bg", "title", "next"}));
    const TimelineEntry& bg = config.entries[0];
    EXPECT_EQ(bg.baseDir, base);
    EXPECT_EQ(bg.fallbackImage, config.fallbackImage);
    EXPECT_EQ(bg.fragmentPath, base + "/assets/shaders/plasma/Plasma.frag");
    EXPECT_EQ(config.entries[1].imagePath, base + "/assets/images/logo.png");
    EXPECT_EQ(config.entries[2].blendMode, "add");
    EXPECT_FLOAT_EQ(config.entries[2].timeScale, 2.0f);

    ASSERT_EQ(config.transitions.count("intro"), 1u);
    EXPECT_EQ(config.transitions.at("intro").type, "crossfade");
    EXPECT_FLOAT_EQ(config.transitions.at("intro").duration, 2.0f);
    EXPECT_EQ(config.transitions.at("outro").type, "fade");
    EXPECT_EQ(jsonNumber(jsonGet(config.transitions.at("outro").params, "softness"), 0), 0.5);
}

// An empty file and a directory are as unreadable as a missing one, and the path is logged in its
// normalised full form, with "sub/.." removed. A readable "{}" gets assets/images/Logo.png as its
// fallback, but an unreadable file leaves fallbackImage empty.
TEST(LoadConfig, UnreadableFileLogsItsFullPathAndYieldsTheDefaults) {
    TempShow show;
    show.write("empty/config.json", "");
    // Creates the sub folder, so there is a real directory both to read and to step through.
    show.write("sub/placeholder", "");
    const struct {
        const char* name;
        std::string path;
        std::string fullForm;
    } cases[] = {
        {"missing", show.dir + "/sub/../missing.json", show.dir + "/missing.json"},
        {"empty", show.dir + "/empty/config.json", show.dir + "/empty/config.json"},
        {"directory", show.dir + "/sub", show.dir + "/sub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureStdout();
        PlayerConfig config = loadConfig(c.path);
        EXPECT_EQ(GetCapturedStdout(), "[ERROR] Cannot read " + fullPath(c.fullForm) + "\n");
        EXPECT_TRUE(config.scenes.empty());
        EXPECT_TRUE(config.entries.empty());
        EXPECT_FALSE(config.native);
        EXPECT_EQ(config.width, 1280);
        EXPECT_TRUE(config.fallbackImage.empty());
    }
}

TEST(LoadConfig, ACutOffFileIsReadAsFarAsItGoesAfterOneWarning) {
    TempShow show;
    show.write("config.json", "{ \"globals\": { \"width\": 640 },\n  \"entries\": [\n"
                              "    { \"type\": \"plasma\", \"start\": 0, \"duration\": 5 },\n"
                              "    { \"type\": \"tunn");
    CaptureStdout();
    const PlayerConfig config = loadConfig(show.dir + "/config.json");
    const std::string log = GetCapturedStdout();
    const std::string warning = "[WARN] " + fullPath(show.dir + "/config.json") +
                                " ends before its brackets close (line 4, column 20); reading "
                                "what it holds\n";
    // rfind at 0 checks that the log begins with the warning, ahead of the baseDir line.
    EXPECT_EQ(log.rfind(warning, 0), 0u) << log;
    EXPECT_EQ(config.width, 640);
    ASSERT_EQ(config.entries.size(), 2u);
    EXPECT_TRUE(config.entries[0].type == "plasma" || config.entries[1].type == "plasma");

    // A whole file, even one the forgiving reader stops in, gets no such line.
    show.write("config.json", "{ \"entries\": [] } }");
    CaptureStdout();
    loadConfig(show.dir + "/config.json");
    EXPECT_EQ(GetCapturedStdout().find("[WARN]"), std::string::npos);
}

// "./extra/.." disappears when the path is normalised, and fallbackImage is joined to the
// resulting folder.
TEST(LoadConfig, BaseDirIsTheFolderOfTheNormalisedFullPath) {
    TempShow show;
    show.write("show/config.json", "{\"fallbackImage\":\"logo.png\"}");
    CaptureStdout();
    PlayerConfig config = loadConfig(show.dir + "/show/./extra/../config.json");
    std::string log = GetCapturedStdout();
    std::string base = fullPath(show.dir + "/show");
    EXPECT_EQ(log.substr(0, log.find('\n')), "[CONFIG] baseDir = " + base);
    EXPECT_EQ(config.fallbackImage, base + "/logo.png");

    // configBaseDir works on the text alone: it keeps backslashes, gives "." for a bare name and
    // "/" for a file at the root.
    EXPECT_EQ(configBaseDir("/shows/demo/config.json"), "/shows/demo");
    EXPECT_EQ(configBaseDir("C:\\demo\\config.json"), "C:\\demo");
    EXPECT_EQ(configBaseDir("config.json"), ".");
    EXPECT_EQ(configBaseDir("/config.json"), "/");
}

// The defaults are 1280x720, windowed, looping. Sizes truncate toward zero and negatives are kept
// (-2.5 gives -2). A show is native when "entries" is an array, even an empty one, or when
// schemaVersion is exactly "native-runtime/v1". Scenes alone, or entries written as an object, are
// not native. A scene is dropped when it is disabled, empty, has no enabled entry, or is not an
// object. "enabled":"no" is the wrong kind and keeps the entry. Transitions are counted by
// distinct name.
TEST(LoadConfig, SettingsFallBackToDefaultsAndTheFormIsDetected) {
    const struct {
        const char* name;
        const char* json;
        int width, height;
        bool fullscreen, loop, native;
        size_t scenes, entries;
        const char* log; // the lines after the baseDir line
    } cases[] = {
        {"top level not an object", "[1,2]", 1280, 720, false, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"truncated text keeps what was read", "{\"globals\":{\"width\":800", 800, 720, false, true,
         false, 0, 0, "[CONFIG] 0 scenes, 0 timeline entries, 800x720 windowed loop\n"},
        {"wrong kinds",
         "{\"globals\":{\"width\":\"1920\",\"height\":true,\"fullscreen\":1,"
         "\"loop\":0}}",
         1280, 720, false, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"sizes truncate", "{\"globals\":{\"width\":1920.9,\"height\":-2.5,\"loop\":false}}", 1920,
         -2, false, false, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1920x-2 windowed\n"},
        {"globals not an object", "{\"globals\":[640,480]}", 1280, 720, false, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"legacy scenes only", "{\"scenes\":[{\"entries\":[{\"type\":\"x\"}]}]}", 1280, 720, false,
         true, false, 1, 0, "[CONFIG] 1 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"empty entries array is native", "{\"entries\":[]}", 1280, 720, false, true, true, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"entries not an array", "{\"entries\":{\"a\":{}}}", 1280, 720, false, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"schema without entries",
         "{\"schemaVersion\":\"native-runtime/v1\",\"scenes\":[{\"entries\":[{}]}]}", 1280, 720,
         false, true, true, 1, 0,
         "[CONFIG] native runtime schema: native-runtime/v1\n"
         "[CONFIG] 1 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"schema compared exactly", "{\"schemaVersion\":\"Native-runtime/v1\"}", 1280, 720, false,
         true, false, 0, 0, "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"schema with trailing byte", "{\"schemaVersion\":\"native-runtime/v1 \"}", 1280, 720,
         false, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"scenes and entries", "{\"scenes\":[{\"entries\":[{}]}],\"entries\":[{},{}]}", 1280, 720,
         false, true, true, 1, 2,
         "[CONFIG] 1 scenes, 2 timeline entries, 1280x720 windowed loop\n"},
        {"disabled and empty scenes dropped",
         "{\"scenes\":[{\"enabled\":false,\"entries\":[{}]},{\"entries\":[]},"
         "{\"entries\":[{\"enabled\":false}]},{\"id\":\"ok\",\"entries\":[{},{\"enabled\":0}]},"
         "5]}",
         1280, 720, false, true, false, 1, 0,
         "[CONFIG] 1 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"disabled entries dropped",
         "{\"entries\":[{\"enabled\":false},{\"enabled\":true},{\"enabled\":\"no\"}]}", 1280, 720,
         false, true, true, 0, 2,
         "[CONFIG] 0 scenes, 2 timeline entries, 1280x720 windowed loop\n"},
        {"transitions counted by name",
         "{\"transitions\":{\"a\":{},\"b\":{\"type\":\"wipe\"},\"a\":{\"type\":\"zoom\"}}}", 1280,
         720, false, true, false, 0, 0,
         "[CONFIG] 2 transitions\n"
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 windowed loop\n"},
        {"no transitions line when empty", "{\"transitions\":{},\"globals\":{\"fullscreen\":true}}",
         1280, 720, true, true, false, 0, 0,
         "[CONFIG] 0 scenes, 0 timeline entries, 1280x720 fullscreen loop\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        PlayerConfig config = fromText(c.json, &log);
        EXPECT_EQ(config.width, c.width);
        EXPECT_EQ(config.height, c.height);
        EXPECT_EQ(config.fullscreen, c.fullscreen);
        EXPECT_EQ(config.loop, c.loop);
        EXPECT_EQ(config.native, c.native);
        EXPECT_EQ(config.scenes.size(), c.scenes);
        EXPECT_EQ(config.entries.size(), c.entries);
        EXPECT_EQ(log, std::string("[CONFIG] baseDir = ") + kBase + "\n" + c.log);
    }
}

// Volume is stored as written, even 2.5, and an empty audio path stays empty. Aliases are read
// before any path, and of two with the same name the later wins ("img/a.png"). fallbackImage beats
// imagePath unless it is empty; with neither, the fallback is assets/images/Logo.png. An alias
// that is not a string is dropped, so "@a" is joined as a plain name.
TEST(LoadConfig, AudioFallbackImageAndAliases) {
    const std::string base = kBase;
    const struct {
        const char* name;
        const char* json;
        std::string audioPath;
        float volume;
        std::string fallbackImage;
    } cases[] = {
        {"defaults", "{}", "", 1.0f, base + "/assets/images/Logo.png"},
        {"empty audio path", "{\"audio\":{\"path\":\"\",\"volume\":0.5}}", "", 0.5f,
         base + "/assets/images/Logo.png"},
        {"volume stored unclamped", "{\"audio\":{\"path\":\"m.ogg\",\"volume\":2.5}}",
         base + "/m.ogg", 2.5f, base + "/assets/images/Logo.png"},
        // Aliases are known before any path is resolved, whatever the order in the file.
        {"alias declared after use",
         "{\"audio\":{\"path\":\"@m\"},\"fallbackImage\":\"@logo\","
         "\"assets\":{\"m\":\"music/a.ogg\",\"logo\":\"img/old.png\",\"logo\":\"img/a.png\"}}",
         base + "/music/a.ogg", 1.0f, base + "/img/a.png"},
        {"imagePath when no fallbackImage", "{\"imagePath\":\"img/b.png\"}", "", 1.0f,
         base + "/img/b.png"},
        {"fallbackImage wins", "{\"fallbackImage\":\"f.png\",\"imagePath\":\"i.png\"}", "", 1.0f,
         base + "/f.png"},
        {"empty fallbackImage", "{\"fallbackImage\":\"\",\"imagePath\":\"i.png\"}", "", 1.0f,
         base + "/i.png"},
        {"alias of another kind ignored", "{\"assets\":{\"a\":1},\"fallbackImage\":\"@a\"}", "",
         1.0f, base + "/@a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerConfig config = fromText(c.json);
        EXPECT_EQ(config.audioPath, c.audioPath);
        EXPECT_FLOAT_EQ(config.volume, c.volume);
        EXPECT_EQ(config.fallbackImage, c.fallbackImage);
    }
}

// An alias must be the whole path, and its value is joined to the base unless absolute; an unknown
// alias keeps its "@" and is joined as is. Backslashes become slashes, so a leading one makes the
// path absolute. A trailing slash on the base is not doubled, and an empty base leaves the path
// unchanged.
TEST(ResolveAssetPath, AliasesSeparatorsAndAbsolutePaths) {
    PlayerConfig config;
    config.assets["logo"] = "img\\a.png";
    config.assets["abs"] = "/opt/art/x.png";
    const struct {
        const char* path;
        const char* baseDir;
        const char* expected;
    } cases[] = {
        {"@logo", "/show", "/show/img/a.png"},
        {"@missing/a.png", "/show", "/show/@missing/a.png"},
        {"@abs", "/show", "/opt/art/x.png"},
        {"assets\\images\\a.png", "/show", "/show/assets/images/a.png"},
        {"assets/images/a.png", "/show/", "/show/assets/images/a.png"},
        {"/abs/x.png", "/show", "/abs/x.png"},
        {"\\abs\\x.png", "/show", "/abs/x.png"},
        {"a.png", "", "a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(resolveAssetPath(c.path, config, c.baseDir), c.expected);
    }
}

// In order: f starts at -2.5. At 0, d (layer -1) precedes c (layer 5). At 1, base b precedes both
// overlays, then e (layer -3) precedes a (layer 0). Being an overlay outranks a lower layer.
TEST(LoadConfig, TimelineSortsByStartThenBaseBeforeOverlayThenLayer) {
    PlayerConfig config =
        fromText("{\"entries\":["
                 "{\"id\":\"a\",\"start\":1,\"overlay\":true},"
                 "{\"id\":\"b\",\"start\":1},"
                 "{\"id\":\"c\",\"start\":0,\"layer\":5},"
                 "{\"id\":\"d\",\"start\":0,\"layer\":-1},"
                 "{\"id\":\"e\",\"start\":1,\"overlay\":true,\"layer\":-3},"
                 "{\"id\":\"f\",\"start\":-2.5}],"
                 "\"scenes\":[{\"entries\":[{\"id\":\"late\",\"start\":9},{\"id\":\"early\"}]}]}");
    EXPECT_EQ(ids(config.entries), (std::vector<std::string>{"f", "d", "c", "b", "e", "a"}));
    // Scene entries keep file order.
    ASSERT_EQ(config.scenes.size(), 1u);
    EXPECT_EQ(ids(config.scenes[0].entries), (std::vector<std::string>{"late", "early"}));
}

// NaN starts come from i = 0, 3, …, 57, which is 20 entries. Written zeros come from i = 11, 22,
// 44 and 55, where (i*37)%11 is 0 and i is no multiple of 3. That gives 24 entries at 0. The loop
// then checks every neighbouring pair by start, then overlay, then layer.
TEST(LoadConfig, StartsThatAreNotNumbersReadAsZeroWithoutBreakingTheOrder) {
    // Enough entries for the sort to leave its small-range path; every third start is NaN.
    std::string json = "{\"entries\":[";
    for (int i = 0; i < 60; ++i) {
        if (i) json += ",";
        std::string start = i % 3 == 0 ? "nan" : std::to_string((i * 37) % 11);
        json += "{\"start\":" + start + ",\"overlay\":" + (i % 2 ? "true" : "false") +
                ",\"layer\":" + std::to_string((i * 7) % 5) + "}";
    }
    json += "]}";
    PlayerConfig config = fromText(json);
    ASSERT_EQ(config.entries.size(), 60u);
    // The 20 NaN starts and the 4 written zeros all start at 0.
    int zeros = 0;
    for (const TimelineEntry& entry : config.entries) zeros += entry.start == 0.0f ? 1 : 0;
    EXPECT_EQ(zeros, 24);
    for (size_t i = 1; i < config.entries.size(); ++i) {
        const TimelineEntry& prev = config.entries[i - 1];
        const TimelineEntry& cur = config.entries[i];
        SCOPED_TRACE(i);
        ASSERT_LE(prev.start, cur.start);
        if (prev.start == cur.start) {
            ASSERT_LE(prev.overlay, cur.overlay);
            if (prev.overlay == cur.overlay) {
                ASSERT_LE(prev.layer, cur.layer);
            }
        }
    }
}

// The second "a" replaces the first, giving type zoom. Its duration is 0 either way, since the
// first's "2" is a string. Unlike jsonGet, which finds the first of two keys, transitions keep the
// later. A transition that is not an object becomes a "fade" with Null params, while a params
// array is kept.
TEST(LoadConfig, TransitionsTakeDefaultsAndTheLaterOfTwoNames) {
    PlayerConfig config = fromText("{\"transitions\":{\"a\":{\"duration\":\"2\"},"
                                   "\"b\":{\"type\":\"wipe\",\"duration\":1.5,\"params\":[1]},"
                                   "\"c\":7,\"a\":{\"type\":\"zoom\"}}}");
    ASSERT_EQ(config.transitions.size(), 3u);
    EXPECT_EQ(config.transitions.at("a").type, "zoom");
    EXPECT_EQ(config.transitions.at("a").duration, 0.0f);
    EXPECT_EQ(config.transitions.at("b").type, "wipe");
    EXPECT_FLOAT_EQ(config.transitions.at("b").duration, 1.5f);
    EXPECT_EQ(config.transitions.at("b").params.type, JsonType::Array);
    EXPECT_EQ(config.transitions.at("c").type, "fade");
    EXPECT_EQ(config.transitions.at("c").params.type, JsonType::Null);
}

// A show authored on Windows names its files with backslashes; they resolve to native paths
// that exist on disk.
TEST(LoadConfig, WindowsStylePathsResolveToNativePaths) {
    TempShow show;
    // The files sit under capitalised folders, while the config names them in lower case with
    // backslashes. The resolved paths are expected in the config's case with slashes, and
    // fileExists must still find them.
    show.write("Assets/Shaders/Plasma/Plasma.frag", "void main() {}\n");
    show.write("Assets/Images/a.png", "not really a png");
    show.write(
        "config.json",
        "{\"fallbackImage\":\"assets\\\\images\\\\fb.png\","
        "\"audio\":{\"path\":\"assets\\\\audio\\\\t.ogg\"},"
        "\"assets\":{\"bg\":\"assets\\\\images\\\\a.png\"},"
        "\"entries\":[{\"type\":\"plasma\",\"params\":{\"image\":\"assets\\\\images\\\\a.png\","
        "\"channel1\":\"@bg\"}}]}");
    CaptureStdout();
    PlayerConfig config = loadConfig(show.dir + "/config.json");
    GetCapturedStdout();
    std::string base = fullPath(show.dir);
    EXPECT_EQ(config.fallbackImage, base + "/assets/images/fb.png");
    EXPECT_EQ(config.audioPath, base + "/assets/audio/t.ogg");
    ASSERT_EQ(config.entries.size(), 1u);
    const TimelineEntry& entry = config.entries[0];
    EXPECT_EQ(entry.channels[0], base + "/assets/images/a.png");
    // channel1 came from the alias @bg and resolves to the same file as the direct path in channel
    // 0.
    EXPECT_EQ(entry.channels[1], base + "/assets/images/a.png");
    EXPECT_TRUE(fileExists(entry.channels[0]));
    EXPECT_TRUE(fileExists(entry.fragmentPath)) << entry.fragmentPath;
}

} // namespace
} // namespace velmora
