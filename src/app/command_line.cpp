/*
 * Turns the player's argv into a CommandLine, and every failure becomes a CommandLine whose action
 * is Error, built by failWith. argv[1] alone decides the standalone modes: --help, --version,
 * --check, --new, --import and --join. Every other accepted first option enters one loop that
 * fills ExportOptions, the loop section and the scripted keys. After that loop, a run naming
 * neither --export nor --video is play, unless an option only an export takes was seen. With an
 * output named, the rules between options are checked last.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/number_text.h"

namespace velmora {

namespace {

bool parseFloatArg(const char* text, float& out) {
    // Accepts only a text that is one whole finite number within ±1e7. Trailing characters, an
    // out-of-range read, nan and inf all fail and leave out untouched. For example, "12.5" gives
    // 12.5, while "12.5s" and "2e8" fail.
    if (text == nullptr || *text == '\0') return false;
    const NumberText number = readNumber(text);
    const double v = number.value;
    if (number.length == 0 || text[number.length] != '\0' || number.outOfRange || !std::isfinite(v))
        return false;
    if (std::fabs(v) > 1.0e7) return false;
    out = static_cast<float>(v);
    return true;
}

// Text that reads as a number as a whole (nan and inf included), as opposed to a scene's name.
bool isNumberText(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // strtod must read something and stop exactly at the end. So "inf" and "1e9" count as numbers
    // (and may still fail the range check later), while "intro" or "3a" do not, and "3a" becomes a
    // scene name.
    return end != text.c_str() && *end == '\0';
}

// A point of show time: seconds, or a scene's name (the text as it is). False for a number out of
// range or an empty text.
bool parseShowTime(const std::string& text, float& seconds, std::string& scene) {
    // The scene is cleared first, so a numeric time never carries a stale name. For a number,
    // parseFloatArg sets seconds; for a name, seconds is left as it was.
    scene.clear();
    if (isNumberText(text)) return parseFloatArg(text.c_str(), seconds);
    scene = text;
    return !text.empty();
}

bool parseLoop(const std::string& text, LoopOption& out) {
    // set is raised before any check, so even a rejected --loop leaves it true; the caller fails
    // on the false return.
    out.set = true;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        // One scene: from its start to its end.
        if (text.empty() || isNumberText(text)) return false;
        out.sceneA = out.sceneB = text;
        return true;
    }
    // The text splits at the first colon, so "intro:12" puts A at the start of scene intro and B
    // at 12 s.
    if (!parseShowTime(text.substr(0, colon), out.a, out.sceneA) ||
        !parseShowTime(text.substr(colon + 1), out.b, out.sceneB))
        return false;
    // Order is checked only when both ends are seconds: "5:3" and "5:5" fail. An end given as a
    // scene passes here, since its time is not known yet.
    return !out.sceneA.empty() || !out.sceneB.empty() || out.a < out.b;
}

bool parseIntArg(const char* text, long long lo, long long hi, int32_t& out) {
    if (text == nullptr || *text == '\0') return false;
    // errno is reset first, so an ERANGE left by an earlier call cannot fail this one.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    // The whole text must be a base-10 integer within [lo, hi]. For example, with 1..1000, "60"
    // passes, while "0", "60fps" and "+" fail.
    if (end == text || *end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parseSize(const char* text, int32_t& w, int32_t& h) {
    const char* x = std::strchr(text, 'x');
    // A capital X is looked for only when there is no lowercase x.
    if (x == nullptr) x = std::strchr(text, 'X');
    if (x == nullptr) return false;
    std::string left(text, x);
    // Both sides are held to 16..8192. For example, "1920x1080" gives 1920 and 1080, while "1920x"
    // fails on its empty right side.
    return parseIntArg(left.c_str(), 16, 8192, w) && parseIntArg(x + 1, 16, 8192, h);
}

// A player key by its name, or a letter a-z or digit 0-9 for the shaders' "#keyboard" alone (r
// stays the player's key, which the shaders see too).
bool parseKeyName(const std::string& name, ScriptedKey& out) {
    static const struct {
        const char* name;
        KeyCode key;
    } table[] = {{"right", KeyCode::Right},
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
    // Names match exactly, so "Right" or "F12" in capitals fail.
    for (const auto& row : table) {
        if (name == row.name) {
            out.key = row.key;
            // Code 0 makes "#keyboard" see the code of key itself.
            out.code = 0;
            out.playerKey = true;
            return true;
        }
    }
    if (name.size() != 1) return false;
    const char c = name[0];
    if (c >= 'a' && c <= 'z') {
        // For example, "c" gives 67.
        out.code = 'A' + (c - 'a'); // browser key codes of letters are their capitals' codes
    } else if (c >= '0' && c <= '9') {
        // Digits keep their character codes; "0" gives 48.
        out.code = c;
    } else {
        return false;
    }
    out.playerKey = false;
    return true;
}

// "S:KEY": KEY pressed at S seconds.
bool parseKey(const char* text, ScriptedKey& out) {
    // The time before the first colon must not be negative, and the rest is the key name. For
    // example, "2.5:space" presses Space at 2.5 s, while "2.5:A" fails on the capital. The stroke
    // stays Press.
    const char* colon = std::strchr(text, ':');
    return colon != nullptr && parseFloatArg(std::string(text, colon).c_str(), out.at) &&
           out.at >= 0.0f && parseKeyName(colon + 1, out);
}

// "S1:S2:KEY": KEY held on "#keyboard" from S1 to S2, as its two ends.
bool parseHold(const char* text, ScriptedKey& down, ScriptedKey& up) {
    const char* first = std::strchr(text, ':');
    const char* second = first != nullptr ? std::strchr(first + 1, ':') : nullptr;
    // Splits at the first two colons: "1:3:w" holds W from 1 s to 3 s. S1 must be strictly below
    // S2, so a hold of zero length fails.
    if (second == nullptr || !parseFloatArg(std::string(text, first).c_str(), down.at) ||
        !parseFloatArg(std::string(first + 1, second).c_str(), up.at) || !(down.at >= 0.0f) ||
        !(down.at < up.at) || !parseKeyName(second + 1, down))
        return false;
    // Even a player key's name reaches "#keyboard" only in a hold.
    down.playerKey = false;
    down.stroke = KeyStroke::HoldDown;
    // The copy below overwrites up entirely, so its time is saved first and restored afterwards.
    const float end = up.at;
    up = down;
    up.at = end;
    up.stroke = KeyStroke::HoldUp;
    return true;
}

// "S:X,Y": a click at S seconds on pixel (X, Y).
bool parseClick(const char* text, ScriptedKey& out) {
    const char* colon = std::strchr(text, ':');
    // The comma is looked for only after the colon. So "1.5:10,20" clicks pixel (10, 20) at 1.5 s,
    // with each coordinate held to 0..65535.
    const char* comma = colon != nullptr ? std::strchr(colon, ',') : nullptr;
    out.click = true;
    return comma != nullptr && parseFloatArg(std::string(text, colon).c_str(), out.at) &&
           out.at >= 0.0f && parseIntArg(std::string(colon + 1, comma).c_str(), 0, 65535, out.x) &&
           parseIntArg(comma + 1, 0, 65535, out.y);
}

CommandLine failWith(const std::string& message) {
    // Every field but action and error keeps its default.
    CommandLine cl;
    cl.action = CommandAction::Error;
    cl.error = "[ERROR] " + message;
    return cl;
}

} // namespace

// --join OUT PART... [CONFIG] [--overwrite]: a last argument ending in ".json" is the show.
CommandLine parseJoin(int argc, const char* const* argv) {
    CommandLine cl;
    cl.action = CommandAction::Join;
    JoinOptions& join = cl.join;
    // argv[1] is --join itself, so argv[2] is OUT.
    if (argc < 3 || *argv[2] == '\0') return failWith("Missing value for --join");
    join.output = argv[2];
    // The output's extension must name a known video format before any part is looked at.
    if (videoFormatForPath(join.output) == VideoFormat::None)
        return failWith("Unsupported video file: " + join.output + " (use " +
                        supportedVideoExtensions() + ")");
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--overwrite") {
            join.overwrite = true;
        } else if (arg.rfind("--", 0) == 0 || arg.empty()) {
            return failWith("Unexpected argument: " + arg);
        } else if (arg.size() > 5 && arg.compare(arg.size() - 5, 5, ".json") == 0) {
            // No second config may come after the first.
            if (!join.config.empty()) return failWith("Unexpected argument: " + arg);
            join.config = arg;
        } else {
            // No part may come after CONFIG, so CONFIG is last among the names; --overwrite may
            // still follow it.
            if (!join.config.empty()) return failWith("Unexpected argument: " + arg);
            join.parts.push_back(arg);
        }
    }
    if (join.parts.empty()) return failWith("--join needs at least one part");
    return cl;
}

const char* usageText() {
    return "Usage: velmora-player [--watch] [--start T] [--loop A:B] [--key S:KEY]...\n"
           "                     [--click S:X,Y]... [--hold S1:S2:KEY]... [--game-keys]\n"
           "                     [CONFIG]\n"
           "       velmora-player --export DIR [--fps N] [--size WxH] [--start T]\n"
           "                      [--frames N | --duration S] [--key S:KEY]...\n"
           "                      [--hold S1:S2:KEY]... [--game-keys] [--watch]\n"
           "                      [--scale-text] [--strict] [CONFIG]\n"
           "       velmora-player --video FILE [--crf N] [--overwrite] [export options] [CONFIG]\n"
           "       velmora-player --join OUT PART... [CONFIG] [--overwrite]\n"
           "       velmora-player --check [CONFIG]\n"
           "       velmora-player --new DIR\n"
           "       velmora-player --import FILE.json DIR\n"
           "       velmora-player --help | --version\n"
           "\n"
           "Plays the show described by CONFIG (default: config.json in the current folder).\n"
           "Keys: Right/Left next/previous scene, Up/Down seek +/-10 s, Home back to the start,\n"
           "      Space pause/resume, . and , one frame forward/back while paused, [ and ]\n"
           "      loop from/to here, \\ no loop, F12 screenshot, Tab time bar (a click or a\n"
           "      drag on its strip of scenes seeks), R reload the show from its files,\n"
           "      Escape quits.\n"
           "  --watch         while the show plays, rebuild whatever of it changes on disk\n"
           "                  (shaders, pictures, fonts, config.json, the music), keeping\n"
           "                  the time\n"
           "  --start T       begin at T seconds, or at the start of the scene named T\n"
           "  --loop A:B      play A to B over and over (seconds or scene names: a scene's\n"
           "                  start, its end); --loop SCENE loops that scene\n"
           "  --key, --click, --hold  as below, in play after S seconds of the run\n"
           "  --game-keys     every key but Escape reaches the shaders' \"#keyboard\" only,\n"
           "                  not the player's actions (Space, the arrows, R, ... stay\n"
           "                  with the show's games); in export, the --key presses too\n"
           "  --check         check the show without playing it: every problem as\n"
           "                  FILE:LINE:COLUMN: error|warning: message, then a count;\n"
           "                  exit status 1 when there is an error\n"
           "\n"
           "Export mode renders the show without a window, on an offscreen GL context, and\n"
           "writes every frame as DIR/frame_NNNNNN.png (8-bit RGB). Each frame step is 1/fps.\n"
           "  --export DIR    folder for the frames (created when missing)\n"
           "  --fps N         frames per second, 1 or more (default 60)\n"
           "  --size WxH      render size, 16x16 to 8192x8192 (default: the configured size)\n"
           "  --start T       begin at T seconds (or scene T), clamped into the show's range;\n"
           "                  at or past its end, an error\n"
           "  --frames N      stop after N frames\n"
           "  --duration S    stop after S seconds of show time\n"
           "  --key S:KEY     press KEY (right, left, up, down, escape, space, r, home,\n"
           "                  period, comma, leftbracket, rightbracket, backslash, f12,\n"
           "                  tab) at S seconds of show time, not before --start;\n"
           "                  repeatable; a letter a-z or a digit 0-9 is pressed on the\n"
           "                  shaders' \"#keyboard\" only\n"
           "  --hold S1:S2:KEY  hold KEY (as for --key) down on the shaders' \"#keyboard\"\n"
           "                  from S1 to S2 seconds of show time, S1 before S2, not\n"
           "                  before --start; never a player key; repeatable\n"
           "  --click S:X,Y   click the left mouse button on pixel X,Y (from the top-left)\n"
           "                  at S seconds; repeatable\n"
           "  --loop A:B      as in play; an export with a loop needs --frames or --duration\n"
           "  --scale-text    scale the text effects' pixel lengths by render height / configured\n"
           "                  height, so any --size shows the layout of the configured size\n"
           "  --strict        stop before the first frame, exit code 1, when loading printed an\n"
           "                  [ERROR], [SKIP] or [WARN] line\n"
           "Without a bound the export ends where the show ends; a looping show ends after\n"
           "one pass (10 s when its timeline has no length). Frame N shows the show at\n"
           "start + (N+1)/fps: the first frame step comes before the first draw.\n"
           "\n"
           "Video export renders the same frames into one video file with the show's music,\n"
           "placed as the player plays it: .mp4, .mov, .mkv (H.264 and AAC) or .webm (VP9\n"
           "and Opus). The size must be even in both directions.\n"
           "  --video FILE    the video file, written under a temporary name and renamed\n"
           "                  when complete; a stopped run keeps FILE as it was and its\n"
           "                  frames as NAME.partial.EXT\n"
           "  --crf N         quality, lower is better: H.264 0-51 (default 18), VP9 0-63\n"
           "                  (default 24)\n"
           "  --overwrite     replace FILE when it exists\n"
           "A --video with --start T (a whole number of frame steps into the show) and\n"
           "--frames N is a part: it records the show, frame step, first frame and size.\n"
           "  --join OUT PART... [CONFIG]  join parts of one render, consecutive frame\n"
           "                  ranges in any order, into OUT without re-encoding the\n"
           "                  pictures; the music (of CONFIG, else of the show the parts\n"
           "                  record) is laid under the whole range once\n"
           "\n"
           "  --new DIR       write a starter show into DIR (new or empty) and exit\n"
           "  --import FILE.json DIR  turn a shader-toy program saved as the site's JSON\n"
           "                  (or a list of them) into a show in DIR (new or empty), list\n"
           "                  the inputs that stay behind, and exit\n";
}

const std::string& exportTarget(const ExportOptions& options) {
    // An export sets at most one of the two. With video empty this returns dir, which may be empty
    // too.
    return options.video.empty() ? options.dir : options.video;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    // With no arguments, the defaults play config.json.
    if (argc < 2) return cl;
    const std::string first = argv[1];
    // A first argument that is not an option is the configuration path; the rest is ignored.
    if (first.rfind("--", 0) != 0) {
        cl.configPath = first;
        return cl;
    }
    if (first == "--help") {
        cl.action = CommandAction::Help;
        return cl;
    }
    if (first == "--version") {
        cl.action = CommandAction::Version;
        return cl;
    }
    // --watch alone plays CONFIG; followed by options it belongs to an export.
    if (first == "--watch" && (argc < 3 || std::string(argv[2]).rfind("--", 0) != 0)) {
        cl.watch = true;
        if (argc > 2) cl.configPath = argv[2];
        return cl;
    }
    if (first == "--check") {
        cl.action = CommandAction::Check;
        if (argc > 2) cl.configPath = argv[2];
        // --check takes at most one CONFIG.
        if (argc > 3) return failWith(std::string("Unexpected argument: ") + argv[3]);
        return cl;
    }
    if (first == "--new") {
        if (argc < 3 || *argv[2] == '\0') return failWith("Missing value for --new");
        if (argc > 3) return failWith(std::string("Unexpected argument: ") + argv[3]);
        cl.action = CommandAction::NewShow;
        cl.newShowDir = argv[2];
        return cl;
    }
    if (first == "--join") return parseJoin(argc, argv);
    if (first == "--import") {
        if (argc < 3 || *argv[2] == '\0') return failWith("Missing value for --import");
        // --import needs both FILE and DIR and nothing after them.
        if (argc < 4 || *argv[3] == '\0') return failWith("Missing folder for --import");
        if (argc > 4) return failWith(std::string("Unexpected argument: ") + argv[4]);
        cl.action = CommandAction::Import;
        cl.importFile = argv[2];
        cl.newShowDir = argv[3];
        return cl;
    }
    // Only these may open the shared loop. For example, "--fps 30" as the first argument is
    // refused as unknown, although the loop accepts it later.
    if (first != "--export" && first != "--video" && first != "--watch" && first != "--start" &&
        first != "--loop" && first != "--key" && first != "--click" && first != "--hold" &&
        first != "--game-keys")
        return failWith("Unknown option: " + first);

    ExportOptions& ex = cl.exportOptions;
    // enabled is raised on entry and cleared below when no output is named.
    ex.enabled = true;
    bool haveConfig = false;
    bool haveFrames = false;
    bool haveDuration = false;
    // Options that only an export takes; without them, --start and --loop belong to play.
    bool exportOnly = false;
    // The loop starts again at argv[1], so the first option is parsed like every other.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--watch" || arg == "--game-keys") {
            (arg == "--watch" ? cl.watch : cl.gameKeys) = true;
            continue;
        }
        // A bare argument is CONFIG, allowed once, anywhere in the line.
        if (arg.rfind("--", 0) != 0) {
            if (haveConfig) return failWith("Unexpected argument: " + arg);
            cl.configPath = arg;
            haveConfig = true;
            continue;
        }
        if (arg == "--overwrite" || arg == "--scale-text" || arg == "--strict") {
            // These three flags make the run an export.
            exportOnly = true;
            (arg == "--overwrite" ? ex.overwrite
             : arg == "--strict"  ? ex.strict
                                  : ex.scaleText) = true;
            continue;
        }
        const bool known = arg == "--export" || arg == "--video" || arg == "--fps" ||
                           arg == "--size" || arg == "--start" || arg == "--frames" ||
                           arg == "--duration" || arg == "--key" || arg == "--crf" ||
                           arg == "--loop" || arg == "--click" || arg == "--hold";
        if (!known) return failWith("Unknown option: " + arg);
        // Each of these takes the next argument as its value, even one starting with "--". For
        // example, "--fps --size" fails as an invalid --fps rather than as a missing value.
        if (i + 1 >= argc) return failWith("Missing value for " + arg);
        const char* value = argv[++i];
        // --fps, --size, --frames, --duration and --crf mark an export. --start, --loop, --export,
        // --video, --key, --click and --hold leave the flag as it was.
        exportOnly = exportOnly ||
                     (arg != "--start" && arg != "--loop" && arg != "--export" &&
                      arg != "--video" && arg != "--key" && arg != "--click" && arg != "--hold");
        if (arg == "--loop") {
            // The loop section goes into cl.loop, shared by play and export, not into
            // ExportOptions.
            if (!parseLoop(value, cl.loop))
                return failWith(std::string("Invalid --loop: ") + value);
        } else if (arg == "--export") {
            if (*value == '\0') return failWith("Missing value for --export");
            ex.dir = value;
        } else if (arg == "--video") {
            if (*value == '\0') return failWith("Missing value for --video");
            if (videoFormatForPath(value) == VideoFormat::None)
                return failWith(std::string("Unsupported video file: ") + value + " (use " +
                                supportedVideoExtensions() + ")");
            ex.video = value;
        } else if (arg == "--crf") {
            // 0..63 covers both codecs; the tighter bound for the chosen format is checked once
            // all options are read.
            if (!parseIntArg(value, 0, 63, ex.crf))
                return failWith(std::string("Invalid --crf: ") + value);
        } else if (arg == "--fps") {
            if (!parseIntArg(value, 1, 1000, ex.fps))
                return failWith(std::string("Invalid --fps: ") + value);
        } else if (arg == "--size") {
            if (!parseSize(value, ex.width, ex.height))
                return failWith(std::string("Invalid --size: ") + value);
        } else if (arg == "--start") {
            if (!parseShowTime(value, ex.start, ex.startScene))
                return failWith(std::string("Invalid --start: ") + value);
            // hasStart is raised for a scene name too, whose time stays unknown until the show is
            // loaded.
            ex.hasStart = true;
        } else if (arg == "--frames") {
            if (!parseIntArg(value, 1, 10000000, ex.frames))
                return failWith(std::string("Invalid --frames: ") + value);
            haveFrames = true;
        } else if (arg == "--duration") {
            // The duration must be above zero.
            if (!parseFloatArg(value, ex.duration) || !(ex.duration > 0.0f))
                return failWith(std::string("Invalid --duration: ") + value);
            haveDuration = true;
        } else if (arg == "--click") {
            ScriptedKey click;
            if (!parseClick(value, click))
                return failWith(std::string("Invalid --click: ") + value);
            ex.keys.push_back(click);
        } else if (arg == "--hold") {
            ScriptedKey down, up;
            if (!parseHold(value, down, up))
                return failWith(std::string("Invalid --hold: ") + value);
            // Both ends of a hold go in now; the sort below places each one by its own time.
            ex.keys.push_back(down);
            ex.keys.push_back(up);
        } else {
            ScriptedKey key;
            if (!parseKey(value, key)) return failWith(std::string("Invalid --key: ") + value);
            ex.keys.push_back(key);
        }
    }
    // stable_sort orders events by time and keeps command-line order for equal times. So "--key
    // 2:a --click 2:5,5" keeps the press before the click.
    std::stable_sort(ex.keys.begin(), ex.keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
    if (ex.dir.empty() && ex.video.empty()) {
        // With no output named, any export-only option is an error. Otherwise this is play, and
        // the parsed --start and keys stay in exportOptions with enabled false.
        if (exportOnly) return failWith("Missing --export DIR");
        ex.enabled = false;
        return cl;
    }
    if (cl.loop.set && !haveFrames && !haveDuration)
        return failWith("--loop in an export needs --frames or --duration");
    // Checked after the loop, so the order of --frames and --duration on the line does not matter.
    if (haveFrames && haveDuration) return failWith("--frames and --duration exclude each other");
    if (!ex.dir.empty() && !ex.video.empty())
        return failWith("--export and --video exclude each other");
    // crf stays -1 unless given, so any --crf, even 0, is refused without --video.
    if (ex.video.empty() && (ex.crf >= 0 || ex.overwrite))
        return failWith("--crf and --overwrite apply to --video only");
    // maxCrf supplies the format's bound. For example, with H.264 at 0-51 as the usage text gives,
    // "--crf 60" on an .mp4 fails here.
    if (!ex.video.empty() && ex.crf > maxCrf(videoFormatForPath(ex.video)))
        return failWith("Invalid --crf: " + std::to_string(ex.crf) + " (H.264 takes 0 to " +
                        std::to_string(maxCrf(VideoFormat::Mp4)) + ")");
    return cl;
}

} // namespace velmora
