// The player's command line: the configuration path, --help, --version, --check, --new, --import
// and the
// export mode that renders a show headlessly to PNG frames or to one video file with the music.
// Parsing is pure; the caller prints and exits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video_writer.h"
#include "platform/window.h"

namespace velmora {

// What a scripted key does on the shaders' "#keyboard": a press on one frame, or one end of a
// --hold (the key goes down or comes up there, and stays so on the frames in between).
enum class KeyStroke { Press, HoldDown, HoldUp };

// One key press, or one end of a --hold, delivered at the first exported frame whose time reaches
// `at` (in play, once the run has gone on for `at` seconds); or, with `click`, a press and
// release of the left mouse button at pixel (x, y) of the frame from its top-left corner.
struct ScriptedKey {
    float at = 0.0f;
    KeyCode key = KeyCode::Escape;
    bool click = false;
    int32_t x = 0;
    int32_t y = 0;
    // The browser key code "#keyboard" sees; 0: the code of `key`.
    int32_t code = 0;
    // `key` acts on the player as well; a letter or digit that is none of its keys, and every
    // end of a hold, reach "#keyboard" only.
    bool playerKey = true;
    KeyStroke stroke = KeyStroke::Press;
};

// The settings of a headless run, shared by both outputs: PNG frames (`dir`) or a video
// (`video`, with `crf` and `overwrite`).
struct ExportOptions {
    bool enabled = false;
    std::string dir;   // --export: the frames' folder
    std::string video; // --video: the file to write
    int32_t crf = -1;  // -1: the codec's default
    bool overwrite = false;
    bool dropFrames = false; // read back and write nothing: the benchmark of the read-back alone
    int32_t fps = 60;
    int32_t width = 0; // 0: the configured size
    int32_t height = 0;
    bool hasStart = false;
    float start = 0.0f;
    std::string startScene; // --start NAME: the start of that scene, found once the show is loaded
    int32_t frames = 0;     // 0: no frame bound
    float duration = 0.0f;  // 0: no time bound
    // --key, --click and both ends of each --hold, ordered by time, ties in command-line order.
    std::vector<ScriptedKey> keys;
    // Text lengths in pixels of the configured size, scaled to the render size, so a preview
    // or a 4K render shows the same layout.
    bool scaleText = false;
    // Any "[ERROR]", "[SKIP]" or "[WARN]" line while loading stops the run before its first
    // frame with exit code 1.
    bool strict = false;
    // Called on the render thread after each frame is handed to the writer, with its index:
    // benchmarks measure per frame through it. Not set by any option.
    void (*onFrame)(int32_t index) = nullptr;
};

// Where the export goes, for messages: the video file or the frames' folder.
const std::string& exportTarget(const ExportOptions& options);

// --loop A:B or --loop SCENE. Each end is seconds or a scene's name: A a scene's start, B its end.
struct LoopOption {
    bool set = false;
    float a = 0.0f;
    float b = 0.0f;
    std::string sceneA; // when not empty, A is this scene's start
    std::string sceneB; // when not empty, B is this scene's end
};

// --join OUT PART... [CONFIG] [--overwrite]
struct JoinOptions {
    std::string output;
    std::vector<std::string> parts;
    std::string config; // empty: the show the parts record
    bool overwrite = false;
};

enum class CommandAction { Play, Help, Version, Check, NewShow, Join, Import, Error };

struct CommandLine {
    CommandAction action = CommandAction::Play;
    std::string configPath = "config.json";
    ExportOptions exportOptions;
    bool watch = false; // rebuild what changed on disk while the show plays
    // Every key but Escape reaches the shaders' "#keyboard" only, not the player's actions.
    bool gameKeys = false;
    LoopOption loop;
    std::string newShowDir; // --new DIR, and the DIR of --import FILE DIR
    std::string importFile; // --import FILE DIR
    JoinOptions join;
    std::string error; // the whole "[ERROR] ..." line, without its line feed
};

CommandLine parseCommandLine(int argc, const char* const* argv);
// The usage text, ending in a line feed.
const char* usageText();

} // namespace velmora
