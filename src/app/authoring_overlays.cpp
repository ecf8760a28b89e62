/*
 * Builds the authoring overlays drawn over a show: a panel of shader build errors and the time
 * bar. Build failures become text in Player::errorText, one FILE:LINE:COLUMN line per compiler
 * message. Each frame, drawAuthoringOverlays lays out the panel and the bar, appends their
 * rectangles and glyphs to one vertex list and draws that list in one call. The bar layout kept in
 * p.bar from the last drawn frame is what applyBarPointer hands to followBarPointer with the
 * pointer events, and a hit is queued as a seek in AppState.
 */
#include <string_view>

#include "app/player_state.h"
#include "app/show_check.h"
#include "gpu/shader.h"

namespace velmora {

namespace {

const OverlayColor kPanelColor{0.0f, 0.0f, 0.0f, 0.8f};
const OverlayColor kErrorColor{1.0f, 0.45f, 0.4f, 1.0f};
const OverlayColor kBarTextColor{0.92f, 0.92f, 0.92f, 1.0f};
const OverlayColor kSceneColors[2] = {{0.3f, 0.42f, 0.6f, 1.0f}, {0.22f, 0.3f, 0.45f, 1.0f}};
const OverlayColor kLoopColor{1.0f, 0.8f, 0.2f, 0.45f};
const OverlayColor kPlayheadColor{1.0f, 1.0f, 1.0f, 1.0f};

// Where a compiler message lies: source string 1 is the pass's common.glsl, beside its file.
std::string messageFile(const std::string& file, int source) {
    if (source != 1) return file;
    // Any source other than 1 keeps the failing file as it is. For example, "scenes/a/image.glsl"
    // with source 1 gives "scenes/a/common.glsl", and a file with no slash gives plain
    // "common.glsl".
    const size_t slash = file.find_last_of('/');
    return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "common.glsl";
}

void appendFailure(std::string& text, const ShaderFailure& failure) {
    // A failure with no file is named by its label.
    const std::string& file = failure.file.empty() ? failure.label : failure.file;
    const std::vector<CompilerMessage> messages =
        failure.link ? std::vector<CompilerMessage>() : parseCompilerLog(failure.log);
    if (messages.empty()) {
        // A link log, or one in no known format: its first line as it is.
        const std::string first = failure.log.substr(0, failure.log.find('\n'));
        text += file + (failure.link ? ": does not link: " : ": ") + first + "\n";
        return;
    }
    for (const CompilerMessage& m : messages) {
        text += messageFile(file, m.source) + ":" + std::to_string(m.line > 0 ? m.line : 1) + ":" +
                std::to_string(m.column > 0 ? m.column : 1) + ": " +
                (m.error ? "error: " : "warning: ") + m.text + "\n";
    }
}

void appendRect(ScreenOverlay& overlay, const BarRect& rect, const OverlayColor& color) {
    appendOverlayRect(overlay.vertices, rect.x, rect.y, rect.w, rect.h, color);
}

} // namespace

void showBuildErrors(Player& p) {
    // The text is rebuilt from empty from every current failure. No failures leave it empty, and
    // drawAuthoringOverlays draws no panel for empty text.
    p.errorText.clear();
    for (const ShaderFailure& failure : shaderFailures()) appendFailure(p.errorText, failure);
}

void showError(Player& p, const std::string& text) {
    p.errorText = text;
}

void toggleTimeBar(Player& p) {
    // While an export runs, the bar stays as it is.
    if (p.exporter.active) return;
    p.barShown = !p.barShown;
    // Each toggle drops any drag in progress.
    p.barDragging = false;
    // The cursor shows exactly while the bar does.
    showCursor(p.window, p.barShown);
}

void applyBarPointer(Player& p) {
    float to = 0.0f;
    if (!followBarPointer(p.bar, p.range, p.barShown, p.events, p.barDragging, to)) return;
    // The seek is only queued here; the main loop applies it with the other pending requests.
    p.state.pendingSeekTo = true;
    p.state.seekTo = to;
}

void drawAuthoringOverlays(Player& p, float t) {
    ScreenOverlay& overlay = p.overlay;
    // Nothing is drawn without a built overlay program, or when there are neither errors nor a
    // bar.
    if (overlay.program == 0 || (p.errorText.empty() && !p.barShown)) return;
    const int32_t width = p.state.clientWidth;
    const int32_t height = p.state.clientHeight;
    const auto right = static_cast<float>(width);
    // The vertex list is refilled from empty every frame: panel first, then the bar.
    overlay.vertices.clear();
    if (!p.errorText.empty()) {
        // panel refers to p.errorPanel, so it reads the layout that the next line writes.
        const ErrorPanelLayout& panel = p.errorPanel;
        layoutErrorPanel(p.errorText, width, height, p.errorPanel);
        appendRect(overlay, panel.background, kPanelColor);
        const std::string_view text = p.errorText;
        // Each panel line is a slice of errorText given by its offset and length, so nothing is
        // copied per line.
        for (const PanelLine& line : panel.lines)
            appendOverlayText(overlay.vertices, text.substr(line.offset, line.length), line.x,
                              line.y, panel.scale, kErrorColor, right);
    }
    if (p.barShown) {
        TimeBarInput in;
        in.width = width;
        in.height = height;
        in.time = t;
        in.frameSeconds = p.frameSeconds;
        in.paused = p.paused;
        in.bpm = p.config.bpm;
        in.beatOffset = p.config.beatOffset;
        in.startOffset = p.config.startOffset;
        in.range = p.range;
        in.loop = p.loop;
        in.scenes = &p.scenes;
        TimeBarLayout& bar = p.bar;
        layoutTimeBar(in, bar);
        appendRect(overlay, bar.background, kPanelColor);
        for (size_t i = 0; i < bar.scenes.size(); ++i)
            appendRect(overlay, bar.scenes[i], kSceneColors[i % 2]);
        if (bar.hasLoop) appendRect(overlay, bar.loop, kLoopColor);
        if (bar.hasPlayhead) appendRect(overlay, bar.playhead, kPlayheadColor);
        for (const BarText& text : bar.texts)
            appendOverlayText(overlay.vertices,
                              std::string_view(text.text.data(), static_cast<size_t>(text.length)),
                              text.x, text.y, bar.scale, kBarTextColor, right);
    }
    // One draw covers the panel and the bar together.
    drawScreenOverlay(overlay, width, height);
}

} // namespace velmora
