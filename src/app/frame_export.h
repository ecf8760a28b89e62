// Export mode's side of the loop: the fixed frame step, scripted key presses delivered at their
// export time, the hand-over of every drawn frame to the export pipeline (PNG frames as
// DIR/frame_NNNNNN.png, or one video with the music), the progress report and the closing
// summary.
//
// Frames are read back asynchronously (a ring of pixel buffers) and written by a worker thread,
// so the loop renders the next frame while the last one is encoded. finishFrameExport waits
// for every frame before the summary is printed.
//
// Does not: decide what is drawn or when the show ends; the loop runs exactly as when playing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/export_pipeline.h"
#include "app/export_sink.h"
#include "gpu/async_readback.h"
#include "platform/window.h"

namespace velmora {

// What the music did before one frame still in the read-back ring.
struct FrameTag {
    bool musicCue = false;
    float cueTime = 0.0f;
};

struct FrameExport {
    bool active = false;
    ExportOptions options;
    int32_t bound = 0;    // frames after which the run stops; 0: when the show ends
    int32_t expected = 0; // frames the run is expected to write, for the progress line
    int32_t written = 0;  // frames handed over so far; frame index of the next one
    size_t nextKey = 0;   // first scripted key not yet delivered
    // For each browser key code, the --hold spans holding it down now: the key goes down on
    // "#keyboard" when the first begins and up when the last ends.
    std::array<int32_t, 256> holds{};
    uint64_t startTicks = 0;
    uint64_t lastReportTicks = 0;
    bool failed = false;        // an error line was printed; the run exits with 1
    const char* stoppedBy = ""; // the signal that cut the run short ("SIGINT"); empty: it ended
    bool musicCue = false;      // the music was (re)started since the last frame, at cueTime
    float cueTime = 0.0f;
    bool started = false;
    bool statusLine = false; // progress as one line redrawn on the terminal
    std::string statusText;
    int32_t width = 0;
    int32_t height = 0;
    ReadbackRing ring;
    FrameTag tags[kMaxReadbackDepth];
    ExportSink sink;
    ExportPipeline pipeline;
    // Dropping frames (the benchmark of rendering and reading back alone) reads each into this
    // one buffer on the render thread: no worker, so no hand-over cost is measured.
    std::vector<uint8_t> dropped;
    int32_t problemLines = 0; // problem lines so far (isProblemLine, --strict)
};

// Whether a printed line reports a problem --strict stops for: it begins, after the indent of
// the loading log, with "[ERROR]", "[SKIP]" or "[WARN]", is a shader's "[SHADER ERROR]" or
// "[LINK ERROR]", or is one of the failure lines of the transitions, the shader pack, the music
// and the fonts (README, "--strict").
bool isProblemLine(const char* line, size_t length);

// --key times are points of show time, and the export counts its frames from `start`: makes the
// keys' times relative to it. False, leaving them as they are, when one lies before it.
bool keysFromStart(std::vector<ScriptedKey>& keys, float start);

// The keys due in the pump of frame `frameIndex`: those whose time is at most frameIndex / fps.
// Returns the index of the first key still pending.
size_t dueScriptedKeys(const std::vector<ScriptedKey>& keys, size_t next, int32_t frameIndex,
                       int32_t fps);

// DIR/frame_NNNNNN.png, six digits from 000000.
void exportFramePath(const std::string& dir, int32_t index, std::string& out);

float exportFrameStep(const FrameExport& session);

// The browser key code of a player key: what the shaders' "#keyboard" sees of a scripted press.
int32_t scriptedKeyCode(KeyCode key);

// Appends the key events due before the next frame is drawn: for each key, its press and release
// for "#keyboard" (on one frame; nothing for a key a --hold keeps down), then the player's key
// (none for a letter or digit that is not one); a click as a press and a release; an end of a
// --hold as the key going down or up for "#keyboard" alone.
void deliverScriptedKeys(FrameExport& session, std::vector<WindowEvent>& events);
// In play, where the frame steps follow the clock: appends the events due once the run has gone
// on for runSeconds (the frame steps so far, paused ones included).
void deliverPlayedKeys(FrameExport& session, double runSeconds, std::vector<WindowEvent>& events);

// Opens the output (PNG folder or video file with `music` under it) for frames of
// width x height and starts the worker. False, with an "[ERROR] " line, when the video cannot
// be started.
bool startFrameExport(FrameExport& session, int32_t width, int32_t height,
                      const ExportMusic& music);

// The player's music was started or re-positioned at timeline time t before the next frame.
void cueExportMusic(FrameExport& session, float t);

// Hands the drawn frame over and reports progress: on a terminal one line updated in place
// (frames done of total, frames per second, time left), otherwise an "[EXPORT] frame" line
// once a second. False, with an "[ERROR] " line, once writing a frame has failed.
bool writeExportFrame(FrameExport& session);

// Waits for every frame, completes the output and releases the read-back buffers (GL context
// current). A video is moved to its name only when the run got to its end (session.stoppedBy
// empty) with at least one frame. False, with an "[ERROR] " line, when a frame or the video could
// not be written, or the video of a finished run has no frame.
bool finishFrameExport(FrameExport& session);

// The closing "[EXPORT]" line: what was written where, or for a video stopped by a signal, that
// its file was left as it was and where the frames so far are kept.
void printExportSummary(const FrameExport& session);

// Render pixels per pixel of the text effects: render height / configured height with
// --scale-text, else 1.
float exportTextScale(const ExportOptions& options, int32_t renderHeight, int32_t configHeight);

} // namespace velmora
