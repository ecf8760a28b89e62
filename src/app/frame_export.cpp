/*
 * Drives an export run from the render loop. startFrameExport opens the sink and the read-back
 * ring and, unless frames are dropped, the worker pipeline. writeExportFrame runs once per drawn
 * frame: it tags the frame with any pending music cue and hands the oldest finished read-back to
 * the pipeline. finishFrameExport drains the ring, stops the worker and then finishes or abandons
 * the sink. Scripted keys and clicks become window events, by frame index in export or by elapsed
 * seconds in play, and both paths share one hold count per key code. session.written, the next
 * frame's index, drives key timing, tag slots and progress.
 */
#include "app/frame_export.h"

#include <cstdio>
#include <string_view>

#include "gpu/readback.h"
#include "platform/clock.h"
#include "platform/status_line.h"

namespace velmora {

namespace {

// Frames the worker may hold queued or in writing: enough to ride out an encoder's uneven pace,
// few enough to keep memory small.
constexpr int32_t kQueuedFrames = 3;

// Only the first error is printed. failed also makes writeExportFrame stop and finishFrameExport
// abandon the sink.
void reportFailure(FrameExport& session, const std::string& error) {
    if (session.failed) return;
    std::printf("[ERROR] %s\n", error.c_str());
    session.failed = true;
}

// Moves the oldest frame of the ring into the pipeline.
// A failed read-back goes on as an empty frame, which the worker reports instead of writing.
void handOverOldest(FrameExport& session, int32_t index) {
    // Dropped frames bypass the pipeline, but its written counter is still advanced so the
    // progress line and the summary count them.
    if (session.options.dropFrames) {
        takeReadback(session.ring, session.dropped);
        session.pipeline.written.fetch_add(1, std::memory_order_release);
        return;
    }
    ExportFrame& frame = acquireExportFrame(session.pipeline);
    const bool ok = takeReadback(session.ring, frame.pixels);
    // An empty frame makes consumeExportFrame report the failed read-back instead of writing a
    // picture.
    if (!ok) frame.pixels.clear();
    // The same slot writeExportFrame stored the tag in: with depth 3, frame 7 uses slot 1.
    const FrameTag& tag = session.tags[index % session.ring.depth];
    frame.index = index;
    frame.musicCue = tag.musicCue;
    frame.cueTime = tag.cueTime;
    submitExportFrame(session.pipeline, frame);
}

// On a terminal one line redrawn a few times a second; otherwise a log line once a second.
void reportProgress(FrameExport& session) {
    const uint64_t now = clockTicks();
    // Throttles output to four redraws a second on a terminal, or one log line a second otherwise.
    if (clockSeconds(session.lastReportTicks, now) < (session.statusLine ? 0.25 : 1.0)) return;
    session.lastReportTicks = now;
    const int32_t done = session.pipeline.written.load(std::memory_order_acquire);
    // Never below the frames handed over, so the total grows when the run outlasts the estimate.
    // Since written is at least 1 here, the percentage never divides by zero.
    const int32_t total = session.expected > session.written ? session.expected : session.written;
    if (!session.statusLine) {
        std::printf("[EXPORT] frame %d/%d (%.1f%%)\n", done, total, 100.0 * done / total);
        return;
    }
    const double seconds = clockSeconds(session.startTicks, now);
    const double rate = seconds > 0.0 ? done / seconds : 0.0;
    // Rounded remaining seconds: 300 frames left at 50 frames/s gives 6, shown as 0:06.
    const int left = rate > 0.0 ? static_cast<int>((total - done) / rate + 0.5) : 0;
    char text[128];
    std::snprintf(text, sizeof text, "[EXPORT] frame %d/%d (%.1f%%), %.1f frames/s, %d:%02d left",
                  done, total, 100.0 * done / total, rate, left / 60, left % 60);
    session.statusText.assign(text);
    showStatusLine(session.statusText);
}

} // namespace

bool keysFromStart(std::vector<ScriptedKey>& keys, float start) {
    // Every key is checked before any is shifted, so a false return leaves all times untouched.
    for (const ScriptedKey& key : keys)
        if (key.at < start) return false;
    for (ScriptedKey& key : keys) key.at -= start;
    return true;
}

size_t dueScriptedKeys(const std::vector<ScriptedKey>& keys, size_t next, int32_t frameIndex,
                       int32_t fps) {
    // Compared as frameIndex >= at * fps so that a key at 0.5 s lands on frame 30 at 60 fps
    // without float rounding pushing it a frame later.
    while (next < keys.size() &&
           static_cast<double>(frameIndex) + 1e-6 >= static_cast<double>(keys[next].at) * fps)
        ++next;
    // The scan stops at the first key not yet due, so keys are delivered in vector order.
    return next;
}

void exportFramePath(const std::string& dir, int32_t index, std::string& out) {
    char name[32];
    // Index 42 gives frame_000042.png; indices above 999999 simply get more digits.
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    out.assign(dir);
    // A separator is added only when missing, and an empty dir yields the bare file name.
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(name);
}

float exportFrameStep(const FrameExport& session) {
    // At 60 fps each frame advances show time by about 0.0167 s.
    return 1.0f / static_cast<float>(session.options.fps);
}

int32_t scriptedKeyCode(KeyCode key) {
    // Browser key codes, in KeyCode order.
    static const int32_t codes[] = {39,  37,  38,  40,  27,  32,  82, 36,
                                    190, 188, 219, 221, 220, 123, 9};
    // A key beyond the table maps to code 0.
    const size_t index = static_cast<size_t>(key);
    return index < sizeof(codes) / sizeof(codes[0]) ? codes[index] : 0;
}

namespace {

void pushShaderKey(WindowEventKind kind, int32_t code, std::vector<WindowEvent>& events) {
    WindowEvent event;
    event.kind = kind;
    event.code = code;
    events.push_back(event);
}

void pushScriptedInput(const ScriptedKey& input, std::array<int32_t, 256>& holds,
                       std::vector<WindowEvent>& events) {
    if (input.click) {
        WindowEvent event;
        event.x = input.x;
        event.y = input.y;
        event.kind = WindowEventKind::MouseDown;
        events.push_back(event);
        event.kind = WindowEventKind::MouseUp;
        events.push_back(event);
        return;
    }
    // An explicit code wins over the code mapped from the player key.
    const int32_t code = input.code != 0 ? input.code : scriptedKeyCode(input.key);
    // The slot is the code's low eight bits, so code 300 shares slot 44.
    int32_t& held = holds[static_cast<size_t>(code) & 255];
    switch (input.stroke) {
    case KeyStroke::HoldDown:
        // Overlapping holds are counted, and only the first sends the key down.
        if (held++ == 0) pushShaderKey(WindowEventKind::ShaderKeyDown, code, events);
        return;
    case KeyStroke::HoldUp:
        // A release with no hold is ignored; only the last of overlapping holds sends the key up.
        if (held > 0 && --held == 0) pushShaderKey(WindowEventKind::ShaderKeyUp, code, events);
        return;
    case KeyStroke::Press:
        break;
    }
    // Pressed and released within the frame, as the shaders' "#keyboard" sees it; a key a hold
    // keeps down is neither pressed again nor let go.
    if (held == 0) {
        pushShaderKey(WindowEventKind::ShaderKeyDown, code, events);
        pushShaderKey(WindowEventKind::ShaderKeyUp, code, events);
    }
    // The player itself sees the key only for inputs marked playerKey.
    if (!input.playerKey) return;
    WindowEvent event;
    event.kind = WindowEventKind::Key;
    event.key = input.key;
    events.push_back(event);
}

} // namespace

void deliverScriptedKeys(FrameExport& session, std::vector<WindowEvent>& events) {
    // session.written is the index of the frame about to be drawn, so keys due at its time arrive
    // before it.
    const size_t due = dueScriptedKeys(session.options.keys, session.nextKey, session.written,
                                       session.options.fps);
    for (; session.nextKey < due; ++session.nextKey)
        pushScriptedInput(session.options.keys[session.nextKey], session.holds, events);
}

void deliverPlayedKeys(FrameExport& session, double runSeconds, std::vector<WindowEvent>& events) {
    const std::vector<ScriptedKey>& keys = session.options.keys;
    // A key is delivered once the run time reaches it exactly or passes it.
    for (; session.nextKey < keys.size() && keys[session.nextKey].at <= runSeconds;
         ++session.nextKey)
        pushScriptedInput(keys[session.nextKey], session.holds, events);
}

bool startFrameExport(FrameExport& session, int32_t width, int32_t height,
                      const ExportMusic& music) {
    std::string error, warning;
    if (!openExportSink(session.sink, session.options, width, height, music, error, warning)) {
        reportFailure(session, error);
        return false;
    }
    if (!warning.empty()) std::printf("[WARN] %s\n", warning.c_str());
    session.width = width;
    session.height = height;
    // Without pixel buffers the frames are read back directly, one at a time.
    createReadbackRing(session.ring, width, height, kMaxReadbackDepth);
    // No worker is started when dropping frames; only the pipeline's written counter is used.
    if (!session.options.dropFrames)
        startExportPipeline(session.pipeline, session.sink,
                            static_cast<size_t>(width) * static_cast<size_t>(height) * 3,
                            kQueuedFrames);
    session.statusLine = beginStatusLine();
    // On a terminal the line shows from the first frame.
    if (session.statusLine) session.lastReportTicks = 0;
    // Tells finishFrameExport there is a ring and a sink to drain and close.
    session.started = true;
    return true;
}

void cueExportMusic(FrameExport& session, float t) {
    // The cue is held until the next writeExportFrame takes it into that frame's tag.
    session.musicCue = true;
    session.cueTime = t;
}

bool writeExportFrame(FrameExport& session) {
    std::string error;
    // Checked before each frame so the loop stops soon after a write fails rather than at the end.
    if (exportPipelineError(session.pipeline, error)) {
        reportFailure(session, error);
        return false;
    }
    const int32_t index = session.written;
    const FrameTag tag{session.musicCue, session.cueTime};
    session.musicCue = false;
    if (session.ring.depth > 0) {
        // The tag is stored before the read-back is issued. When one completes, the oldest in
        // flight is index - depth + 1: index 5 with depth 3 hands over frame 3.
        session.tags[index % session.ring.depth] = tag;
        if (issueReadback(session.ring)) handOverOldest(session, index - session.ring.depth + 1);
    } else if (session.options.dropFrames) {
        readFramebufferRgbBottomFirst(session.width, session.height, session.dropped);
        session.pipeline.written.fetch_add(1, std::memory_order_release);
    } else {
        // With no ring the read-back is synchronous, and this call waits when all kQueuedFrames
        // buffers are busy.
        ExportFrame& frame = acquireExportFrame(session.pipeline);
        readFramebufferRgbBottomFirst(session.width, session.height, frame.pixels);
        frame.index = index;
        frame.musicCue = tag.musicCue;
        frame.cueTime = tag.cueTime;
        submitExportFrame(session.pipeline, frame);
    }
    // onFrame receives the index before written moves past it.
    if (session.options.onFrame != nullptr) session.options.onFrame(index);
    ++session.written;
    reportProgress(session);
    return true;
}

bool finishFrameExport(FrameExport& session) {
    // When the export never started, the result only reflects whether a failure was already
    // reported, such as the sink failing to open.
    if (!session.started) return !session.failed;
    session.started = false;
    endStatusLine();
    // The frames still in the ring are the last pending ones, numbered from written - pending
    // upward and handed over oldest first.
    for (int32_t index = session.written - session.ring.pending; session.ring.pending > 0; ++index)
        handOverOldest(session, index);
    releaseReadbackRing(session.ring);
    // Stopped only after the ring is emptied, so the worker still writes those last frames before
    // it is joined.
    stopExportPipeline(session.pipeline);
    std::string error;
    // Read after the join, so a failure in the final frames is caught too.
    if (exportPipelineError(session.pipeline, error)) reportFailure(session, error);
    if (session.failed) {
        abandonExportSink(session.sink);
        return false;
    }
    // A non-empty stoppedBy marks the run as interrupted, so a video is kept only as partial.
    if (!finishExportSink(session.sink, *session.stoppedBy != '\0', error)) {
        reportFailure(session, error);
        return false;
    }
    return true;
}

bool isProblemLine(const char* line, size_t length) {
    // Each module reports its failures under its own tag; these are the starts of every such line
    // the loading can print.
    static const char* const kProblems[] = {
        "[ERROR]",
        "[SKIP]",
        "[WARN]",
        "[SHADER ERROR]",
        "[LINK ERROR]",
        "[TRANS] shader compile/link failed",
        "[SHADERPACK] Damaged pack",
        "[SHADERPACK] Invalid pack",
        "[AUDIO] File not found",
        "[AUDIO] Music refused",
        "[AUDIO] BASS_StreamCreateFile failed",
        "[AUDIO] #music channel silent",
        "[KTEXT] Color font json not found",
        "[KTEXT] Color font texture not found",
        "[KTEXT] Failed to load texture",
        "[SHAPETEXT] SVG not found",
        "[SHAPETEXT] SVG is empty or cannot be read",
        "[SHAPETEXT] SVG has no supported paths",
    };
    size_t i = 0;
    while (i < length && line[i] == ' ') ++i;
    const std::string_view rest(line + i, length - i);
    // The file of a failure already counted.
    if (rest.rfind("[SHADER ERROR] in ", 0) == 0 || rest.rfind("[LINK ERROR] in ", 0) == 0)
        return false;
    for (const char* problem : kProblems) {
        if (rest.rfind(problem, 0) == 0) return true;
    }
    // "[SHADERPACK] N loose shader file(s) newer than the pack are not played, ..."
    const std::string_view pack = "[SHADERPACK] ";
    if (rest.rfind(pack, 0) != 0) return false;
    // Needs at least one digit after the tag and then " loose shader file": "[SHADERPACK] 12 loose
    // shader files ..." counts, "[SHADERPACK] loose ..." does not.
    size_t digits = pack.size();
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    return digits > pack.size() && rest.substr(digits).rfind(" loose shader file", 0) == 0;
}

float exportTextScale(const ExportOptions& options, int32_t renderHeight, int32_t configHeight) {
    // Scaling applies only to an enabled export with --scale-text and two positive heights, so the
    // division never sees zero.
    if (!options.enabled || !options.scaleText || renderHeight <= 0 || configHeight <= 0)
        return 1.0f;
    // Rendering at 2160 rows for a 1080-row configuration gives 2.
    return static_cast<float>(renderHeight) / static_cast<float>(configHeight);
}

void printExportSummary(const FrameExport& session) {
    const double seconds = clockSeconds(session.startTicks, clockTicks());
    const int32_t written = session.pipeline.written.load(std::memory_order_acquire);
    const ExportSink& sink = session.sink;
    // Any video whose fate is not Written gets the incomplete line instead of the frame count.
    if (sink.output == ExportOutput::Video && sink.fate != VideoFate::Written) {
        std::string frames = "before the first frame";
        // The pipeline's counter holds only frames the sink accepted, which can trail
        // session.written.
        if (written > 0) frames = "after " + std::to_string(written) + " frames";
        std::string kept = "nothing written";
        if (sink.fate == VideoFate::PartialKept)
            kept = "the frames so far are kept in " + sink.keptPath;
        else if (written > 0)
            kept = "the frames so far could not be kept: " + sink.keepProblem;
        std::printf("[EXPORT] Incomplete, stopped by %s %s: %s left as it was; %s\n",
                    session.stoppedBy, frames.c_str(), sink.videoPath.c_str(), kept.c_str());
        return;
    }
    // Frames per second over the whole run, or 0 when no time was measured.
    const double fps = seconds > 0.0 ? written / seconds : 0.0;
    std::printf("[EXPORT] %d frames written to %s in %.2fs (%.1f frames/s)\n", written,
                exportTarget(session.options).c_str(), seconds, fps);
}

} // namespace velmora
