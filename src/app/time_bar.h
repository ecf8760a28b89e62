// The time bar an author toggles with Tab while playing, and the error panel drawn over the
// picture while a file of the show does not build: where each text and rectangle goes, and which
// show time a click on the bar's strip of scenes means. Pure: the player draws the result with
// text/screen_overlay.h, in windowed play only, never into an export.
//
// The texts are kept in fixed buffers and the lists keep their capacity, so laying out a steady
// frame allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/loop_rules.h"

namespace velmora {

// One scene on the strip: its name and its span of show time.
struct SceneSpan {
    std::string name;
    float start = 0.0f;
    float end = 0.0f;
};

// The scenes of the entries in order of their start (then of their first entry), each spanning
// its entries as findSceneSpan does. Entries without a scene name are left out.
std::vector<SceneSpan> sceneSpans(const std::vector<TimelineEntry>& entries,
                                  const VisualRange& range);

// What the bar shows of one frame.
struct TimeBarInput {
    int32_t width = 0; // the window, pixels
    int32_t height = 0;
    float time = 0.0f;         // show time
    float frameSeconds = 0.0f; // the frame time shown (0: not known yet)
    bool paused = false;
    float bpm = 0.0f; // the music's tempo; 0 shows no beat
    float beatOffset = 0.0f;
    float startOffset = 0.0f; // seconds of the music at show time 0
    VisualRange range;
    LoopSection loop;
    const std::vector<SceneSpan>* scenes = nullptr;
};

struct BarRect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

struct BarText {
    float x = 0.0f;
    float y = 0.0f;
    std::array<char, 64> text{}; // nul-terminated
    int32_t length = 0;
};

enum class BarTextSlot { Time, Rate, Scene, Beat, Paused, Count };

struct TimeBarLayout {
    float scale = 1.0f; // screen pixels per font pixel
    BarRect background;
    BarRect strip; // the scenes' strip: clicks and drags on it seek
    BarRect playhead;
    BarRect loop; // the loop section, or a thin mark at A while B is not set
    bool hasPlayhead = false;
    bool hasLoop = false;
    std::vector<BarRect> scenes; // one per scene span, cut to the strip
    std::array<BarText, static_cast<size_t>(BarTextSlot::Count)> texts{};
};

// Screen pixels per font pixel of the built-in font for a window `height` pixels high: 1 up to
// 719 pixels, 2 up to 1079, and so on.
float overlayTextScale(int32_t height);

// "m:ss.cc" of show time t (a minus sign before a negative time).
void formatShowTime(float t, std::array<char, 64>& out);

// Fills `out` for one frame: a bar along the bottom of the window with the texts in one row
// (time, frame rate and frame time, scene, bar and beat when the show has a tempo, "paused"),
// and under them the strip with a rectangle per scene, the loop section and the playhead.
void layoutTimeBar(const TimeBarInput& in, TimeBarLayout& out);

// Whether (x, y), window pixels from the top-left, is on the strip (or a few pixels above or
// below it).
bool timeBarHit(const TimeBarLayout& layout, float x, float y);

// The show time under window x on the strip, clamped as a seek is. The range's start when the
// show has no length.
float timeBarTimeAt(const TimeBarLayout& layout, const VisualRange& range, float x);

// The mouse on the bar, `shown` or not: a press on the strip starts a drag, which a release ends;
// the press and every move while dragging ask for a seek to the time under the pointer. True
// when the events ask for one, with `to` the last time asked for.
bool followBarPointer(const TimeBarLayout& layout, const VisualRange& range, bool shown,
                      const std::vector<WindowEvent>& events, bool& dragging, float& to);

// An error panel: the message's lines, each wrapped at the window's width and the whole cut at
// its height, from the top-left corner.
struct PanelLine {
    size_t offset = 0; // in the message
    size_t length = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct ErrorPanelLayout {
    float scale = 1.0f;
    BarRect background;
    std::vector<PanelLine> lines;
};

void layoutErrorPanel(const std::string& message, int32_t width, int32_t height,
                      ErrorPanelLayout& out);

} // namespace velmora
