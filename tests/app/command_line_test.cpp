/*
 * Tests parseCommandLine by passing argument lists through a helper that puts a program name
 * first, then checking the action, paths and options it fills in. The cases cover every action
 * (play, help, version, new, import, join), the export and video options, scripted keys, clicks
 * and holds, and the exact text of each error line. One test also reads usageText to check that
 * the key names listed on the --key option match, in order, the names the parser accepts.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// The list is taken by value, so the program name can be put in front without touching the
// caller's list.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "velmora-player");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, PlayModeTakesFirstArgumentAsConfigAndIgnoresTheRest) {
    // With no arguments, the config path falls back to "config.json".
    EXPECT_EQ(parse({}).configPath, "config.json");
    // Once the config path has been read, an unknown option after it is ignored; the same option
    // given first is an error (see BadArgumentsGiveAnErrorLine).
    CommandLine cl = parse({"shows/a.json", "--bogus", "extra"});
    EXPECT_EQ(cl.action, CommandAction::Play);
    EXPECT_EQ(cl.configPath, "shows/a.json");
    EXPECT_FALSE(cl.exportOptions.enabled);
    EXPECT_EQ(parse({"--help"}).action, CommandAction::Help);
    EXPECT_EQ(parse({"--version"}).action, CommandAction::Version);
}

TEST(CommandLine, NewTakesExactlyOneFolder) {
    // A folder name with a space stays one value.
    CommandLine cl = parse({"--new", "my show"});
    EXPECT_EQ(cl.action, CommandAction::NewShow);
    EXPECT_EQ(cl.newShowDir, "my show");
    EXPECT_FALSE(cl.exportOptions.enabled);
}

TEST(CommandLine, JoinTakesTheOutputThePartsAndAShow) {
    // The first path is the output, the later videos are parts in the given order (not sorted),
    // the .json is the show, and --overwrite is a flag.
    CommandLine cl =
        parse({"--join", "all.mp4", "b.mp4", "a.mp4", "show/config.json", "--overwrite"});
    ASSERT_EQ(cl.action, CommandAction::Join) << cl.error;
    EXPECT_EQ(cl.join.output, "all.mp4");
    EXPECT_EQ(cl.join.parts, (std::vector<std::string>{"b.mp4", "a.mp4"}));
    EXPECT_EQ(cl.join.config, "show/config.json");
    EXPECT_TRUE(cl.join.overwrite);
    // Without a .json, the join's config stays empty.
    cl = parse({"--join", "all.mkv", "a.mkv"});
    ASSERT_EQ(cl.action, CommandAction::Join) << cl.error;
    EXPECT_EQ(cl.join.config, "");
    EXPECT_FALSE(cl.join.overwrite);

    // Each refused list must end in action Error with exactly this message.
    const struct {
        std::vector<const char*> args;
        const char* error;
    } refused[] = {
        {{"--join"}, "[ERROR] Missing value for --join"},
        {{"--join", "all.mp4"}, "[ERROR] --join needs at least one part"},
        {{"--join", "all.avi", "a.mp4"},
         "[ERROR] Unsupported video file: all.avi (use .mp4, .mov, .mkv or .webm)"},
        {{"--join", "all.mp4", "a.mp4", "--fps", "10"}, "[ERROR] Unexpected argument: --fps"},
        {{"--join", "all.mp4", "a.json", "b.mp4"}, "[ERROR] Unexpected argument: b.mp4"},
        {{"--join", "all.mp4", "a.mp4", "a.json", "b.json"}, "[ERROR] Unexpected argument: b.json"},
    };
    for (const auto& c : refused) {
        // The trace labels any failure with the message it expected.
        SCOPED_TRACE(c.error);
        const CommandLine bad = parse(c.args);
        EXPECT_EQ(bad.action, CommandAction::Error);
        EXPECT_EQ(bad.error, c.error);
    }
}

TEST(CommandLine, ImportTakesAFileAndAFolder) {
    // --import takes two values: the file, then the folder of the new show.
    CommandLine cl = parse({"--import", "saved.json", "my show"});
    EXPECT_EQ(cl.action, CommandAction::Import);
    EXPECT_EQ(cl.importFile, "saved.json");
    EXPECT_EQ(cl.newShowDir, "my show");
    EXPECT_FALSE(cl.exportOptions.enabled);
}

TEST(CommandLine, ExportOptionsAreRead) {
    // The keys are given at 2 s and then 1 s, and come back sorted.
    CommandLine cl =
        parse({"--export", "out", "--fps", "30", "--size", "320x180", "--start", "12.5", "--frames",
               "90", "--key", "2:up", "--key", "1:escape", "show/config.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    const ExportOptions& ex = cl.exportOptions;
    EXPECT_TRUE(ex.enabled);
    EXPECT_EQ(ex.dir, "out");
    EXPECT_EQ(ex.fps, 30);
    EXPECT_EQ(ex.width, 320);
    EXPECT_EQ(ex.height, 180);
    EXPECT_TRUE(ex.hasStart);
    EXPECT_FLOAT_EQ(ex.start, 12.5f);
    EXPECT_EQ(ex.frames, 90);
    EXPECT_EQ(cl.configPath, "show/config.json");
    ASSERT_EQ(ex.keys.size(), 2u);
    EXPECT_EQ(ex.keys[0].key, KeyCode::Escape); // ordered by time
    EXPECT_EQ(ex.keys[1].key, KeyCode::Up);
    // Both flags are off unless they are given.
    EXPECT_FALSE(ex.scaleText);
    EXPECT_FALSE(ex.strict);
}

TEST(CommandLine, StartAndLoopPlayAMomentOfTheShow) {
    // --start and --loop without --export stay in play; "10:14" fills a and b.
    CommandLine cl = parse({"--watch", "--start", "12.5", "--loop", "10:14", "show.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_FALSE(cl.exportOptions.enabled);
    EXPECT_TRUE(cl.watch);
    EXPECT_EQ(cl.configPath, "show.json");
    EXPECT_TRUE(cl.exportOptions.hasStart);
    EXPECT_FLOAT_EQ(cl.exportOptions.start, 12.5f);
    // A numeric start leaves startScene empty.
    EXPECT_TRUE(cl.exportOptions.startScene.empty());
    EXPECT_TRUE(cl.loop.set);
    EXPECT_FLOAT_EQ(cl.loop.a, 10.0f);
    EXPECT_FLOAT_EQ(cl.loop.b, 14.0f);

    // Scenes by name: a start, a whole scene, and a section from a time to a scene's end.
    cl = parse({"--start", "cables"});
    // A name that is not a number is taken as a scene for the start, and the config path keeps its
    // default.
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_EQ(cl.exportOptions.startScene, "cables");
    EXPECT_EQ(cl.configPath, "config.json");
    // A single scene name bounds the loop at both ends with that scene.
    cl = parse({"--loop", "cables"});
    EXPECT_EQ(cl.loop.sceneA, "cables");
    EXPECT_EQ(cl.loop.sceneB, "cables");
    // A number and a scene name can be mixed: the number fills a, the name fills sceneB.
    cl = parse({"--loop", "3.5:outro", "c.json"});
    EXPECT_FLOAT_EQ(cl.loop.a, 3.5f);
    EXPECT_TRUE(cl.loop.sceneA.empty());
    EXPECT_EQ(cl.loop.sceneB, "outro");

    // In an export, a loop needs a bound; options of the export alone still need --export.
    cl = parse({"--export", "out", "--frames", "40", "--loop", "1:2", "--key", "1:f12"});
    // --frames gives the export its bound, so the loop is accepted here.
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_TRUE(cl.exportOptions.enabled);
    EXPECT_EQ(cl.exportOptions.keys[0].key, KeyCode::F12);
}

TEST(CommandLine, ExportFlagsTakeNoValue) {
    // Neither flag takes a value, so the path after them is read as the show.
    CommandLine cl = parse({"--export", "out", "--strict", "--scale-text", "show/config.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_TRUE(cl.exportOptions.scaleText);
    EXPECT_TRUE(cl.exportOptions.strict);
    EXPECT_EQ(cl.configPath, "show/config.json");
    // --scale-text without --export is refused.
    EXPECT_EQ(parse({"--scale-text"}).action, CommandAction::Error);
}

TEST(CommandLine, WatchPlaysOrExports) {
    CommandLine play = parse({"--watch", "show/config.json"});
    EXPECT_EQ(play.action, CommandAction::Play);
    EXPECT_TRUE(play.watch);
    EXPECT_FALSE(play.exportOptions.enabled);
    EXPECT_EQ(play.configPath, "show/config.json");
    EXPECT_TRUE(parse({"--watch"}).watch);
    EXPECT_FALSE(parse({"show/config.json"}).watch);

    // --watch and --export may come in either order.
    for (const auto& args : {std::vector<const char*>{"--watch", "--export", "out", "c.json"},
                             std::vector<const char*>{"--export", "out", "--watch", "c.json"}}) {
        CommandLine ex = parse(args);
        ASSERT_EQ(ex.action, CommandAction::Play) << ex.error;
        EXPECT_TRUE(ex.watch);
        EXPECT_TRUE(ex.exportOptions.enabled);
        EXPECT_EQ(ex.exportOptions.dir, "out");
        EXPECT_EQ(ex.configPath, "c.json");
    }
    // An export option without --export is refused with this line.
    EXPECT_EQ(parse({"--watch", "--fps", "3"}).error, "[ERROR] Missing --export DIR");
}

TEST(CommandLine, EveryPlayerKeyHasAName) {
    const struct {
        const char* name;
        KeyCode key;
    } cases[] = {{"right", KeyCode::Right},
                 {"left", KeyCode::Left},
                 {"up", KeyCode::Up},
                 {"down", KeyCode::Down},
                 {"escape", KeyCode::Escape},
                 {"space", KeyCode::Space},
                 {"r", KeyCode::R},
                 {"home", KeyCode::Home},
                 {"period", KeyCode::Period},
                 {"comma", KeyCode::Comma},
                 {"leftbracket", KeyCode::LeftBracket},
                 {"rightbracket", KeyCode::RightBracket},
                 {"backslash", KeyCode::Backslash},
                 {"f12", KeyCode::F12},
                 {"tab", KeyCode::Tab}};
    // The usage text lists the names in parentheses on the --key option, where the bash
    // completion reads them.
    const std::string usage = usageText();
    // The option is found by its literal prefix; `listed` runs from the first '(' after it to the
    // first ')' after that, both included.
    const size_t option = usage.find("  --key S:KEY");
    ASSERT_NE(option, std::string::npos);
    const size_t open = usage.find('(', option);
    std::string listed = usage.substr(open, usage.find(')', open) - open + 1);
    // The list may run on over the option's continuation lines.
    for (size_t wrap; (wrap = listed.find("\n")) != std::string::npos;)
        listed.replace(wrap, listed.find_first_not_of(' ', wrap + 1) - wrap, " ");
    std::string names = "(";
    // Builds "(right, left, ..., tab)" in table order; the separator is added only from the second
    // name on, once `names` holds more than "(".
    for (const auto& c : cases) names += std::string(names.size() > 1 ? ", " : "") + c.name;
    EXPECT_EQ(listed, names + ")");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string arg = std::string("1.5:") + c.name;
        // Each name is parsed inside an export at 1.5 s and must map to its own KeyCode.
        CommandLine cl = parse({"--export", "out", "--key", arg.c_str()});
        ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
        ASSERT_EQ(cl.exportOptions.keys.size(), 1u);
        EXPECT_EQ(cl.exportOptions.keys[0].key, c.key);
    }
    // Names are lower case: "R" is refused.
    EXPECT_EQ(parse({"--export", "out", "--key", "1:R"}).action, CommandAction::Error);
}

// Keys and clicks are scripted in play as in an export; a click is a place on the frame.
TEST(CommandLine, KeysAndClicksScriptPlayToo) {
    // Clicks and keys are kept without an export too; the click at 1.5 s sorts before the key at 2
    // s.
    CommandLine cl = parse({"--key", "2:tab", "--click", "1.5:320,350", "--watch", "show.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    const ExportOptions& ex = cl.exportOptions;
    EXPECT_FALSE(ex.enabled);
    EXPECT_TRUE(cl.watch);
    EXPECT_EQ(cl.configPath, "show.json");
    ASSERT_EQ(ex.keys.size(), 2u);
    EXPECT_TRUE(ex.keys[0].click); // ordered by time
    EXPECT_EQ(ex.keys[0].at, 1.5f);
    EXPECT_EQ(ex.keys[0].x, 320);
    EXPECT_EQ(ex.keys[0].y, 350);
    EXPECT_FALSE(ex.keys[1].click);
    EXPECT_EQ(ex.keys[1].key, KeyCode::Tab);

    // With both at time 0, the click, which is given first, stays first.
    cl = parse({"--export", "out", "--click", "0:0,0", "--key", "0:space"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    ASSERT_EQ(cl.exportOptions.keys.size(), 2u);
    EXPECT_TRUE(cl.exportOptions.keys[0].click);
    EXPECT_EQ(cl.exportOptions.keys[1].key, KeyCode::Space);
}

// Letters and digits are keys of "#keyboard" alone (r stays the player's reload key); a hold is
// its two ends, both for "#keyboard" alone, sorted among the presses by time.
TEST(CommandLine, LettersDigitsAndHoldsScriptTheKeyboard) {
    const struct {
        // A letter or digit gets a nonzero code and is not a player key; "r" and "space" are
        // player keys with code 0.
        const char* arg;
        int32_t code; // 0: the player key's own
        bool playerKey;
    } presses[] = {{"1:a", 65, false}, {"1:z", 90, false}, {"1:0", 48, false},
                   {"1:9", 57, false}, {"1:r", 0, true},   {"1:space", 0, true}};
    for (const auto& c : presses) {
        SCOPED_TRACE(c.arg);
        CommandLine cl = parse({"--export", "out", "--key", c.arg});
        ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
        ASSERT_EQ(cl.exportOptions.keys.size(), 1u);
        const ScriptedKey& key = cl.exportOptions.keys[0];
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.playerKey, c.playerKey);
        EXPECT_EQ(key.stroke, KeyStroke::Press);
    }

    // Each hold gives a HoldDown at its start and a HoldUp at its end: 0:3:7 gives 0 and 3, space
    // 0.5 and 2, w 1 and 1.25. At 1.0 the press of up, given first, comes before the start of w.
    CommandLine cl = parse({"--export", "out", "--hold", "0.5:2:space", "--key", "1:up", "--hold",
                            "1:1.25:w", "--hold", "0:3:7", "show.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    const struct {
        float at;
        KeyStroke stroke;
        int32_t code;
        bool playerKey;
    } expected[] = {
        {0.0f, KeyStroke::HoldDown, 55, false}, {0.5f, KeyStroke::HoldDown, 0, false},
        {1.0f, KeyStroke::Press, 0, true},      {1.0f, KeyStroke::HoldDown, 87, false},
        {1.25f, KeyStroke::HoldUp, 87, false},  {2.0f, KeyStroke::HoldUp, 0, false},
        {3.0f, KeyStroke::HoldUp, 55, false},
    };
    const std::vector<ScriptedKey>& keys = cl.exportOptions.keys;
    ASSERT_EQ(keys.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].at, expected[i].at);
        EXPECT_EQ(keys[i].stroke, expected[i].stroke);
        EXPECT_EQ(keys[i].code, expected[i].code);
        EXPECT_EQ(keys[i].playerKey, expected[i].playerKey);
        EXPECT_FALSE(keys[i].click);
    }
    // A held space still records KeyCode::Space, though it is not a player key.
    EXPECT_EQ(keys[1].key, KeyCode::Space);
    EXPECT_EQ(keys[2].key, KeyCode::Up);

    // In play, as --key is.
    cl = parse({"--hold", "1:2:left", "show.json"});
    // A hold in play is kept as in an export.
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_FALSE(cl.exportOptions.enabled);
    EXPECT_EQ(cl.configPath, "show.json");
    ASSERT_EQ(cl.exportOptions.keys.size(), 2u);
    EXPECT_EQ(cl.exportOptions.keys[1].stroke, KeyStroke::HoldUp);
    EXPECT_EQ(cl.exportOptions.keys[1].key, KeyCode::Left);

    // Refused: an end not after its start, a negative start, an upper-case or two-letter key, an
    // empty field, nan or 1e9, an extra colon and a trailing space. Each message repeats the
    // argument exactly, even when it is empty.
    const char* const bad[] = {"1:2",    "2:1:a",   "1:1:a",  "-1:2:a", "1:2:A",     "1:2:ab",
                               "1:2:",   "x:2:a",   "1:y:a",  ":2:a",   "1:nan:a",   "1:2:insert",
                               "1:2:a:", "1:1e9:a", "1::2:a", "",       "1:2:space "};
    for (const char* arg : bad) {
        SCOPED_TRACE(arg);
        cl = parse({"--export", "out", "--hold", arg});
        EXPECT_EQ(cl.action, CommandAction::Error);
        EXPECT_EQ(cl.error, std::string("[ERROR] Invalid --hold: ") + arg);
    }
    // "1:10" is refused because "10" is not a key name; digits are single characters.
    for (const char* arg : {"1:A", "1:ab", "1:-", "1:", "1:10"}) {
        SCOPED_TRACE(arg);
        cl = parse({"--export", "out", "--key", arg});
        EXPECT_EQ(cl.error, std::string("[ERROR] Invalid --key: ") + arg);
    }
    // --hold as the last argument has no value.
    EXPECT_EQ(parse({"--export", "out", "--hold"}).error, "[ERROR] Missing value for --hold");
}

TEST(CommandLine, GameKeysIsAFlagOfPlayAndExport) {
    // --game-keys works in play, with --watch and --start (the config keeps its default), and in
    // an export; it is off unless given.
    CommandLine cl = parse({"--game-keys", "show.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_TRUE(cl.gameKeys);
    EXPECT_FALSE(cl.exportOptions.enabled);
    EXPECT_EQ(cl.configPath, "show.json");
    cl = parse({"--watch", "--game-keys", "--start", "3"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_TRUE(cl.gameKeys);
    EXPECT_TRUE(cl.watch);
    EXPECT_EQ(cl.configPath, "config.json");
    cl = parse({"--export", "out", "--game-keys", "--key", "1:space"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    EXPECT_TRUE(cl.gameKeys);
    EXPECT_TRUE(cl.exportOptions.enabled);
    EXPECT_FALSE(parse({"show.json"}).gameKeys);
    EXPECT_FALSE(parse({"--export", "out"}).gameKeys);
}

// The video shares every export option; only the output differs.
TEST(CommandLine, VideoOptionsAreRead) {
    // The extension is matched without regard to case, so ".WebM" is accepted; exportTarget gives
    // the video path when there is one.
    CommandLine cl = parse({"--video", "out/Show.WebM", "--fps", "30", "--crf", "40", "--overwrite",
                            "--key", "1:up", "show/config.json"});
    ASSERT_EQ(cl.action, CommandAction::Play) << cl.error;
    const ExportOptions& ex = cl.exportOptions;
    EXPECT_TRUE(ex.enabled);
    EXPECT_EQ(ex.video, "out/Show.WebM");
    EXPECT_EQ(ex.dir, "");
    EXPECT_EQ(exportTarget(ex), "out/Show.WebM");
    EXPECT_EQ(ex.fps, 30);
    EXPECT_EQ(ex.crf, 40);
    EXPECT_TRUE(ex.overwrite);
    ASSERT_EQ(ex.keys.size(), 1u);
    EXPECT_EQ(cl.configPath, "show/config.json");

    const ExportOptions defaults = parse({"--video", "a.mp4"}).exportOptions;
    // A crf of -1 means none was given.
    EXPECT_EQ(defaults.crf, -1);
    EXPECT_FALSE(defaults.overwrite);
    // Without --video, exportTarget gives the frames folder.
    EXPECT_EQ(exportTarget(parse({"--export", "frames"}).exportOptions), "frames");
}

TEST(CommandLine, BadArgumentsGiveAnErrorLine) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // Among the bounds: sizes 8x8 and 9000x100 are refused, as is a click at y 70000; the crf
    // limit depends on the container, so 52 is refused for .mkv with the H.264 range and 64 for
    // .webm. "--new" with an empty value counts as missing.
    const Case cases[] = {
        {{"--frobnicate"}, "[ERROR] Unknown option: --frobnicate"},
        {{"--export", "d", "--nope"}, "[ERROR] Unknown option: --nope"},
        {{"--export"}, "[ERROR] Missing value for --export"},
        {{"--export", "d", "--fps"}, "[ERROR] Missing value for --fps"},
        {{"--export", "d", "--fps", "0"}, "[ERROR] Invalid --fps: 0"},
        {{"--export", "d", "--fps", "abc"}, "[ERROR] Invalid --fps: abc"},
        {{"--export", "d", "--size", "8x8"}, "[ERROR] Invalid --size: 8x8"},
        {{"--export", "d", "--size", "9000x100"}, "[ERROR] Invalid --size: 9000x100"},
        {{"--export", "d", "--size", "640"}, "[ERROR] Invalid --size: 640"},
        {{"--export", "d", "--key", "1:insert"}, "[ERROR] Invalid --key: 1:insert"},
        {{"--click", "1:10"}, "[ERROR] Invalid --click: 1:10"},
        {{"--click", "1:10,"}, "[ERROR] Invalid --click: 1:10,"},
        {{"--click", "-1:10,10"}, "[ERROR] Invalid --click: -1:10,10"},
        {{"--export", "d", "--click", "1:10,70000"}, "[ERROR] Invalid --click: 1:10,70000"},
        {{"--click", "x:1,2"}, "[ERROR] Invalid --click: x:1,2"},
        {{"--export", "d", "--key", "up"}, "[ERROR] Invalid --key: up"},
        {{"--export", "d", "--start", "nan"}, "[ERROR] Invalid --start: nan"},
        {{"--start", "1e9"}, "[ERROR] Invalid --start: 1e9"},
        {{"--start", ""}, "[ERROR] Invalid --start: "},
        {{"--loop", "8:4"}, "[ERROR] Invalid --loop: 8:4"},
        {{"--loop", "4"}, "[ERROR] Invalid --loop: 4"},
        {{"--loop", "4:"}, "[ERROR] Invalid --loop: 4:"},
        {{"--loop", "inf:intro"}, "[ERROR] Invalid --loop: inf:intro"},
        {{"--start", "3", "--fps", "30"}, "[ERROR] Missing --export DIR"},
        {{"--export", "d", "--loop", "1:2"},
         "[ERROR] --loop in an export needs --frames or --duration"},
        {{"--export", "d", "--duration", "-1"}, "[ERROR] Invalid --duration: -1"},
        {{"--export", "d", "--frames", "2", "--duration", "1"},
         "[ERROR] --frames and --duration exclude each other"},
        {{"--export", "d", "a.json", "b.json"}, "[ERROR] Unexpected argument: b.json"},
        {{"--video"}, "[ERROR] Missing value for --video"},
        {{"--video", "show.gif"},
         "[ERROR] Unsupported video file: show.gif (use .mp4, .mov, .mkv or .webm)"},
        {{"--video", "mp4"}, "[ERROR] Unsupported video file: mp4 (use .mp4, .mov, .mkv or .webm)"},
        {{"--video", "dir.mp4/show"},
         "[ERROR] Unsupported video file: dir.mp4/show (use .mp4, .mov, .mkv or .webm)"},
        {{"--video", "a.mkv", "--crf", "52"}, "[ERROR] Invalid --crf: 52 (H.264 takes 0 to 51)"},
        {{"--video", "a.webm", "--crf", "64"}, "[ERROR] Invalid --crf: 64"},
        {{"--video", "a.webm", "--crf", "-1"}, "[ERROR] Invalid --crf: -1"},
        {{"--export", "d", "--overwrite"}, "[ERROR] --crf and --overwrite apply to --video only"},
        {{"--video", "a.mp4", "--export", "d"}, "[ERROR] --export and --video exclude each other"},
        {{"--new"}, "[ERROR] Missing value for --new"},
        {{"--new", ""}, "[ERROR] Missing value for --new"},
        {{"--new", "a", "b"}, "[ERROR] Unexpected argument: b"},
        {{"--import"}, "[ERROR] Missing value for --import"},
        {{"--import", "a.json"}, "[ERROR] Missing folder for --import"},
        {{"--import", "a.json", ""}, "[ERROR] Missing folder for --import"},
        {{"--import", "a.json", "d", "e"}, "[ERROR] Unexpected argument: e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        CommandLine cl = parse(c.args);
        // Every case must end in action Error with exactly its message.
        EXPECT_EQ(cl.action, CommandAction::Error);
        EXPECT_EQ(cl.error, c.error);
    }
}

} // namespace
} // namespace velmora
