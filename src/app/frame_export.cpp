#include "app/frame_export.h"

#include <cstdio>
#include <string_view>

#include "gpu/readback.h"
#include "platform/clock.h"
#include "platform/image_io.h"

namespace velmora {

size_t dueScriptedKeys(const std::vector<ScriptedKey>& keys, size_t next, int32_t frameIndex,
                       int32_t fps) {
    // Compared as frameIndex >= at * fps so that a key at 0.5 s lands on frame 30 at 60 fps
    // without float rounding pushing it a frame later.
    while (next < keys.size() &&
           static_cast<double>(frameIndex) + 1e-6 >= static_cast<double>(keys[next].at) * fps)
        ++next;
    return next;
}

void exportFramePath(const std::string& dir, int32_t index, std::string& out) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    out.assign(dir);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(name);
}

float exportFrameStep(const FrameExport& session) {
    return 1.0f / static_cast<float>(session.options.fps);
}

void deliverScriptedKeys(FrameExport& session, std::vector<WindowEvent>& events) {
    const size_t due = dueScriptedKeys(session.options.keys, session.nextKey, session.written,
                                       session.options.fps);
    for (; session.nextKey < due; ++session.nextKey) {
        WindowEvent event;
        event.kind = WindowEventKind::Key;
        event.key = session.options.keys[session.nextKey].key;
        events.push_back(event);
    }
}

bool writeExportFrame(FrameExport& session, int32_t width, int32_t height) {
    readFramebufferRgb(width, height, session.pixels);
    exportFramePath(session.options.dir, session.written, session.framePath);
    if (!writePngRgb(session.framePath, width, height, session.pixels)) {
        std::printf("[ERROR] Cannot write frame: %s\n", session.framePath.c_str());
        session.failed = true;
        return false;
    }
    ++session.written;

    const uint64_t now = clockTicks();
    if (clockSeconds(session.lastReportTicks, now) >= 1.0) {
        session.lastReportTicks = now;
        const int32_t total =
            session.expected > session.written ? session.expected : session.written;
        std::printf("[EXPORT] frame %d/%d (%.1f%%)\n", session.written, total,
                    100.0 * session.written / total);
    }
    return true;
}

bool isProblemLine(const char* line, size_t length) {
    size_t i = 0;
    while (i < length && line[i] == ' ') ++i;
    const std::string_view rest(line + i, length - i);
    for (const char* tag : {"[ERROR]", "[SKIP]", "[WARN]"}) {
        if (rest.rfind(tag, 0) == 0) return true;
    }
    return false;
}

float exportTextScale(const ExportOptions& options, int32_t renderHeight, int32_t configHeight) {
    if (!options.enabled || !options.scaleText || renderHeight <= 0 || configHeight <= 0)
        return 1.0f;
    return static_cast<float>(renderHeight) / static_cast<float>(configHeight);
}

void printExportSummary(const FrameExport& session) {
    const double seconds = clockSeconds(session.startTicks, clockTicks());
    const double fps = seconds > 0.0 ? session.written / seconds : 0.0;
    std::printf("[EXPORT] %d frames written to %s in %.2fs (%.1f frames/s)\n", session.written,
                session.options.dir.c_str(), seconds, fps);
}

} // namespace velmora
