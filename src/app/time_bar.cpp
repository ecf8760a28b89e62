/*
 * Lays out the player's time bar and error panel as rectangles and text positions in window
 * pixels, and turns pointer events on the bar's strip into seek times. sceneSpans merges timeline
 * entries into one span per scene name. layoutTimeBar reads those spans through the input's
 * pointer to place scene rectangles and to name the scene under the playhead. followBarPointer
 * hit-tests and converts with the same layout that is drawn, through timeBarHit and timeBarTimeAt.
 * Every size is a multiple of overlayTextScale, so the bar grows in whole font-pixel steps.
 */
#include "app/time_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>

#include "text/builtin_font.h"

namespace velmora {

namespace {

// In font pixels: the margins, and the height of the strip.
constexpr float kPad = 4.0f;
constexpr float kStripHeight = 8.0f;
// Beats and times beyond these are shown at the bound rather than overflowing an integer.
constexpr double kMaxBeats = 1.0e9;
// Both bounds are applied as doubles before the cast to long long, so a huge or infinite value
// cannot overflow the conversion.
constexpr double kMaxCentiseconds = 1.0e12;

void setText(BarText& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats into the slot's fixed buffer. vsnprintf returns the length it would have written, which
// can be larger than the buffer, or a negative value on error. The clamp keeps `length` to what
// the buffer actually holds: a 70-character scene name gives 63 characters before the terminator.
void setText(BarText& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(out.text.data(), out.text.size(), format, args);
    va_end(args);
    out.length = std::clamp(written, 0, static_cast<int>(out.text.size()) - 1);
}

// The share of the range's length at time t, 0 to 1.
float fraction(const VisualRange& range, float t) {
    // Callers pass only ranges with a positive duration; the clamp pins times before the start or
    // after the end to the strip's edges.
    return std::clamp((t - range.start) / range.duration, 0.0f, 1.0f);
}

// Spans are half-open, so a scene ending at t does not match. When spans overlap, the last match
// in the list wins, which after sceneSpans' sort is the one that starts latest.
const SceneSpan* sceneAt(const std::vector<SceneSpan>* scenes, float t) {
    if (scenes == nullptr) return nullptr;
    const SceneSpan* found = nullptr;
    for (const SceneSpan& scene : *scenes)
        if (scene.start <= t && t < scene.end) found = &scene;
    return found;
}

} // namespace

// Each name keeps the index of its first span, and later entries of that name widen it. Example:
// entries A at 0 for 4 s, B at 4 with no duration, A at 10 for 2 s, with the range ending at 20,
// give A 0..12 and B 4..20.
std::vector<SceneSpan> sceneSpans(const std::vector<TimelineEntry>& entries,
                                  const VisualRange& range) {
    std::vector<SceneSpan> spans;
    std::unordered_map<std::string, size_t> index;
    for (const TimelineEntry& entry : entries) {
        if (entry.scene.empty()) continue;
        // An entry without a positive duration runs to the end of the show's range.
        const float end = entry.duration > 0.0f ? entry.start + entry.duration : range.end;
        const auto found = index.find(entry.scene);
        if (found == index.end()) {
            index.emplace(entry.scene, spans.size());
            spans.push_back(SceneSpan{entry.scene, entry.start, end});
            continue;
        }
        SceneSpan& span = spans[found->second];
        span.start = std::min(span.start, entry.start);
        span.end = std::max(span.end, end);
    }
    // A stable sort keeps first-seen order for scenes that start at the same time.
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SceneSpan& a, const SceneSpan& b) { return a.start < b.start; });
    return spans;
}

// Integer division makes the scale a whole number: height 719 gives 1, 720 gives 2. A zero or
// negative height still gives 1.
float overlayTextScale(int32_t height) {
    return static_cast<float>(std::max(1, height / 360));
}

void formatShowTime(float t, std::array<char, 64>& out) {
    // A non-finite time shows as 0:00.00. The magnitude is rounded to centiseconds: -75.256 gives
    // 7526, printed as "-1:15.26". Minutes are not wrapped into hours.
    const double seconds = std::isfinite(t) ? std::fabs(static_cast<double>(t)) : 0.0;
    const auto total =
        static_cast<long long>(std::min(std::round(seconds * 100.0), kMaxCentiseconds));
    // The sign depends on the rounded total, so -0.004 prints "0:00.00" rather than "-0:00.00".
    const char* sign = std::isfinite(t) && t < 0.0f && total > 0 ? "-" : "";
    std::snprintf(out.data(), out.size(), "%s%lld:%02lld.%02lld", sign, total / 6000,
                  total % 6000 / 100, total % 100);
}

void layoutTimeBar(const TimeBarInput& in, TimeBarLayout& out) {
    const float s = overlayTextScale(in.height);
    const float pad = kPad * s;
    const float width = static_cast<float>(std::max(in.width, 0));
    const float height = static_cast<float>(std::max(in.height, 0));
    // Three pads frame one text row and the strip: above the text, between the text and the strip,
    // and below the strip. When the window is shorter than this, the bar is pinned to the top.
    const float barHeight = 3.0f * pad + kBuiltinGlyphRows * s + kStripHeight * s;
    const float top = std::max(0.0f, height - barHeight);
    out.scale = s;
    out.background = BarRect{0.0f, top, width, barHeight};
    out.strip = BarRect{pad, top + 2.0f * pad + kBuiltinGlyphRows * s,
                        std::max(0.0f, width - 2.0f * pad), kStripHeight * s};

    // The texts, left to right; an empty one takes no room.
    for (BarText& text : out.texts) text = BarText{};
    BarText& time = out.texts[static_cast<size_t>(BarTextSlot::Time)];
    formatShowTime(in.time, time.text);
    // formatShowTime writes only the text, so the length is measured here.
    time.length = static_cast<int32_t>(std::char_traits<char>::length(time.text.data()));
    BarText& rate = out.texts[static_cast<size_t>(BarTextSlot::Rate)];
    if (in.frameSeconds > 0.0f && std::isfinite(in.frameSeconds))
        setText(rate, "%.1f fps %.1f ms", 1.0 / in.frameSeconds, in.frameSeconds * 1000.0);
    else
        setText(rate, "-- fps");
    if (const SceneSpan* scene = sceneAt(in.scenes, in.time))
        setText(out.texts[static_cast<size_t>(BarTextSlot::Scene)], "%s", scene->name.c_str());
    if (in.bpm > 0.0f && std::isfinite(in.bpm)) {
        // The start offset is clamped at zero, as the audio player clamps it. Example at 120 bpm
        // with music time 5.25 s and no beat offset: beats 10.5, beat 10, bar 2, shown as "bar 3
        // beat 3".
        const double music = std::max(static_cast<double>(in.startOffset), 0.0) + in.time;
        const double beats =
            std::clamp((music - in.beatOffset) * in.bpm / 60.0, -kMaxBeats, kMaxBeats);
        const auto beat = static_cast<long long>(std::floor(std::isfinite(beats) ? beats : 0.0));
        // Floor division, so negative beats fall into the bar before: beat -1 gives bar -1, shown
        // as "bar 0 beat 4".
        const long long bar = beat >= 0 ? beat / 4 : (beat - 3) / 4;
        setText(out.texts[static_cast<size_t>(BarTextSlot::Beat)], "bar %lld beat %lld", bar + 1,
                beat - 4 * bar + 1);
    }
    if (in.paused) setText(out.texts[static_cast<size_t>(BarTextSlot::Paused)], "paused");
    float x = pad;
    for (BarText& text : out.texts) {
        if (text.length == 0) continue;
        text.x = x;
        text.y = top + pad;
        // Each text advances the pen by its characters plus two cells of gap.
        x += static_cast<float>(text.length + 2) * kBuiltinCellWidth * s;
    }

    // The strip: a show without length has no scale to place anything on.
    const BarRect& strip = out.strip;
    // A zero, negative or NaN duration, or a strip squeezed to nothing, leaves only the texts.
    const bool scaled = in.range.duration > 0.0f && strip.w > 0.0f;
    out.scenes.clear();
    if (scaled && in.scenes != nullptr) {
        for (const SceneSpan& scene : *in.scenes) {
            const float x0 = strip.x + fraction(in.range, scene.start) * strip.w;
            const float x1 = strip.x + fraction(in.range, scene.end) * strip.w;
            out.scenes.push_back(BarRect{x0, strip.y, std::max(0.0f, x1 - x0), strip.h});
        }
    }
    const LoopSection& loop = in.loop;
    out.hasLoop = scaled && loop.hasA;
    if (out.hasLoop) {
        const float a = strip.x + fraction(in.range, loop.a) * strip.w;
        const float b =
            loopSectionActive(loop) ? strip.x + fraction(in.range, loop.b) * strip.w : a + s;
        out.loop = BarRect{a, strip.y, std::max(s, b - a), strip.h};
    }
    out.hasPlayhead = scaled;
    if (scaled) {
        const float at = strip.x + fraction(in.range, in.time) * strip.w;
        out.playhead = BarRect{at - s, strip.y - s, 2.0f * s, strip.h + 2.0f * s};
    }
}

bool timeBarHit(const TimeBarLayout& layout, float x, float y) {
    const BarRect& strip = layout.strip;
    // The slack widens the hit area vertically only, by one pad above and below the strip.
    const float slack = kPad * layout.scale;
    return strip.w > 0.0f && x >= strip.x && x <= strip.x + strip.w && y >= strip.y - slack &&
           y <= strip.y + strip.h + slack;
}

float timeBarTimeAt(const TimeBarLayout& layout, const VisualRange& range, float x) {
    const BarRect& strip = layout.strip;
    // The negated tests also send NaN durations and widths to the range's start.
    if (!(range.duration > 0.0f) || !(strip.w > 0.0f)) return range.start;
    const float share = std::clamp((x - strip.x) / strip.w, 0.0f, 1.0f);
    return clampSeekTime(range.start + share * range.duration, range);
}

bool followBarPointer(const TimeBarLayout& layout, const VisualRange& range, bool shown,
                      const std::vector<WindowEvent>& events, bool& dragging, float& to) {
    bool seek = false;
    for (const WindowEvent& event : events) {
        const bool down = event.kind == WindowEventKind::MouseDown;
        const auto x = static_cast<float>(event.x);
        if (event.kind == WindowEventKind::MouseUp) dragging = false;
        // A press counts only while the bar is shown. A press on a hidden bar, or off the strip,
        // ends any drag. Within one batch of events the last seek wins.
        if (down) dragging = shown && timeBarHit(layout, x, static_cast<float>(event.y));
        if (!dragging || !(down || event.kind == WindowEventKind::MouseMove)) continue;
        seek = true;
        to = timeBarTimeAt(layout, range, x);
    }
    return seek;
}

void layoutErrorPanel(const std::string& message, int32_t width, int32_t height,
                      ErrorPanelLayout& out) {
    const float s = overlayTextScale(height);
    const float pad = kPad * s;
    const float cell = kBuiltinCellWidth * s;
    const float line = kBuiltinLineHeight * s;
    out.scale = s;
    out.lines.clear();
    const float w = static_cast<float>(std::max(width, 0));
    const float h = static_cast<float>(std::max(height, 0));
    // At least one column, so each wrapped piece takes one or more characters and the wrap loop
    // always advances. Rows may be zero, and then no line is laid out.
    const auto columns = static_cast<size_t>(std::max(1.0f, std::floor((w - 2.0f * pad) / cell)));
    const auto rows = static_cast<size_t>(std::max(0.0f, std::floor((h - 2.0f * pad) / line)));
    size_t longest = 0;
    size_t start = 0;
    // The `<=` test gives text after the final newline its own line; a message ending in '\n'
    // yields a trailing empty line that is removed below.
    while (start <= message.size() && out.lines.size() < rows) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        size_t length = end - start;
        // Drops the carriage return of a CRLF line end so it is not drawn.
        if (length > 0 && message[start + length - 1] == '\r') --length;
        // A line longer than the window goes on in the next rows; an empty one keeps its row.
        size_t at = 0;
        // do-while so an empty line still takes one row, with length 0.
        do {
            const size_t piece = std::min(columns, length - at);
            const float y = pad + static_cast<float>(out.lines.size()) * line;
            out.lines.push_back(PanelLine{start + at, piece, pad, y});
            longest = std::max(longest, piece);
            at += piece;
        } while (at < length && out.lines.size() < rows);
        start = end + 1;
    }
    // Trailing empty lines take no room.
    while (!out.lines.empty() && out.lines.back().length == 0) out.lines.pop_back();
    if (out.lines.empty()) {
        out.background = BarRect{};
        return;
    }
    // The height subtracts the last line's spacing below its glyphs, so the bottom pad is measured
    // from the glyphs and not from the line's full height.
    out.background =
        BarRect{0.0f, 0.0f, std::min(w, static_cast<float>(longest) * cell + 2.0f * pad),
                std::min(h, static_cast<float>(out.lines.size()) * line + 2.0f * pad -
                                (line - kBuiltinGlyphRows * s))};
}

} // namespace velmora
