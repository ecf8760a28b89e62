// Export mode's side of the loop: the fixed frame step, scripted key presses delivered at their
// export time, the read-back of every drawn frame into DIR/frame_NNNNNN.png, the progress line
// at most once per second of wall time, and the closing summary.
//
// Does not: decide what is drawn or when the show ends; the loop runs exactly as when playing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/window.h"

namespace velmora {

struct FrameExport {
    bool active = false;
    ExportOptions options;
    int32_t bound = 0;    // frames after which the run stops; 0: when the show ends
    int32_t expected = 0; // frames the run is expected to write, for the progress line
    int32_t written = 0;  // frames written so far; frame index of the next one
    size_t nextKey = 0;   // first scripted key not yet delivered
    std::vector<uint8_t> pixels;
    std::string framePath;
    uint64_t startTicks = 0;
    uint64_t lastReportTicks = 0;
    bool failed = false;
    int32_t problemLines = 0; // "[ERROR]", "[SKIP]" and "[WARN]" lines so far (--strict)
};

// Whether a printed line reports a problem --strict stops for: it begins, after the indent of
// the loading log, with "[ERROR]", "[SKIP]" or "[WARN]".
bool isProblemLine(const char* line, size_t length);

// The keys due in the pump of frame `frameIndex`: those whose time is at most frameIndex / fps.
// Returns the index of the first key still pending.
size_t dueScriptedKeys(const std::vector<ScriptedKey>& keys, size_t next, int32_t frameIndex,
                       int32_t fps);

// DIR/frame_NNNNNN.png, six digits from 000000.
void exportFramePath(const std::string& dir, int32_t index, std::string& out);

float exportFrameStep(const FrameExport& session);

// Appends the key events due before the next frame is drawn.
void deliverScriptedKeys(FrameExport& session, std::vector<WindowEvent>& events);

// Reads the drawn frame back and writes it; prints the progress line when a second has passed.
// False, with an "[ERROR] " line, when the file cannot be written.
bool writeExportFrame(FrameExport& session, int32_t width, int32_t height);

void printExportSummary(const FrameExport& session);

// Render pixels per pixel of the text effects: render height / configured height with
// --scale-text, else 1.
float exportTextScale(const ExportOptions& options, int32_t renderHeight, int32_t configHeight);

} // namespace velmora
