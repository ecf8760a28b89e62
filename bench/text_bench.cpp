// Cost of the text layouts per frame, on the CPU only: a kinetic text of 1,000 glyphs with the
// explode animation, the outline glow and the "digital" glitch; a credit roll of 200 entries; a
// lower third sliding in. Each uses the default show's colour font, read without GL, at times
// where everything is on screen and moving. Each reports "allocs/frame", counted by a global
// operator new; once the lists have grown the layouts must report 0.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "config/json.h"
#include "platform/image_io.h"
#include "resources/locator.h"
#include "text/color_font.h"
#include "text/credit_roll.h"
#include "text/kinetic_text.h"
#include "text/lower_third.h"
#include "text/text_panel.h"

#include "allocation_count.h"

namespace {

using namespace velmora;

constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;
constexpr float kFrameStep = 1.0f / 60.0f;

// A font as loadColorFont fills it, minus the texture: the description, the atlas size, the line
// advance measured on the atlas pixels and the glyph table.
ColorFont readShowFont(const char* fontPath) {
    const std::string show = VELMORA_DEMO_SHOW_DIR;
    ColorFont font;
    const std::string jsonPath = resolveColorFontPath(show, fontPath);
    const std::string textureName =
        readColorFontDescription(parseJson(readTextFile(jsonPath)), font);
    const DecodedImage image =
        decodeImageFile(resolveColorFontAtlasPath(show, jsonPath, textureName));
    font.textureWidth = image.width;
    font.textureHeight = image.height;
    const int32_t count = colorFontGlyphCount(font);
    const float ink = measureInkHeight(image.pixels, image.width, image.height, font, count);
    if (ink > 0.0f) font.lineAdvance = ink + 2.0f;
    buildColorGlyphs(font, count);
    return font;
}

void countAllocations(benchmark::State& state, long long before) {
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations()));
}

// The next frame's time: steps of 1/60 s through [start, start + span).
float nextTime(float t, float start, float span) {
    t += kFrameStep;
    return t >= start + span ? start : t;
}

// 20 lines of ten five-letter words: 1,000 glyphs and 180 spaces.
std::string thousandGlyphs() {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    int32_t n = 0;
    for (int32_t line = 0; line < 20; ++line) {
        if (line > 0) text += "\\n";
        for (int32_t word = 0; word < 10; ++word) {
            if (word > 0) text += ' ';
            for (int32_t i = 0; i < 5; ++i) text += letters[static_cast<size_t>(n++ * 7 % 36)];
        }
    }
    return text;
}

// Typed in within 2.5 s (400 characters per second), every glyph exploding from its own start
// (0.002 s apart), glowing and glitching; from t = 3 s on every glyph is drawn and still moving.
void BM_KineticExplode1000(benchmark::State& state) {
    KineticTextState s;
    s.params = parseKineticTextParams(
        parseJson(R"({"text": ")" + thousandGlyphs() + R"(", "x": 0.5, "y": 0.05, "scale": 0.7,
            "tracking": -2, "lineSpacing": 1.0, "animation": "explode", "writeSpeed": 400,
            "stagger": 0.002, "explodeAmount": 260, "explodeSpeed": 0.35, "explodeSpin": 0.6,
            "explodeFade": 0.8, "outlineGlowEnabled": true, "outlineGlowRadius": 2.5,
            "glitchEnabled": true, "glitchStyle": "digital", "glitchAmount": 1.0})"));
    s.font = readShowFont("assets/fonts/color/demo_neon_32.json");
    s.time = 3.0f;
    buildKineticQuads(s, kWidth, kHeight);
    if (s.mainCount != 6000) state.SkipWithError("not every glyph is drawn");
    // One pass through the times measured, so the lists have grown to their largest.
    for (s.time = 3.0f; s.time < 7.0f; s.time += kFrameStep) buildKineticQuads(s, kWidth, kHeight);
    s.time = 3.0f;

    const long long before = allocationCount();
    for (auto _ : state) {
        s.time = nextTime(s.time, 3.0f, 4.0f);
        buildKineticQuads(s, kWidth, kHeight);
        benchmark::DoNotOptimize(s.mainVertices.data());
        benchmark::DoNotOptimize(s.glowVertices.data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_KineticExplode1000)->Unit(benchmark::kMicrosecond);

// The default show's closing credits with 200 entries, scrolling through the middle of a
// 60-second roll (no fade).
void BM_CreditRoll200(benchmark::State& state) {
    std::string entries;
    for (int32_t i = 0; i < 200; ++i) {
        if (i > 0) entries += ',';
        entries += R"({"role": "ROLE )" + std::to_string(i) + R"(", "name": "NAME NUMBER )" +
                   std::to_string(i) + R"(", "subtitle": "SUBTITLE )" + std::to_string(i) + "\"}";
    }
    const TextPanelParams params = parseTextPanelParams(
        parseJson(R"({"mode": "scroll", "x": 0.5, "y": 0.3, "width": 600, "height": 0.62,
                      "padding": 18, "header": "CREDITS", "headerScale": 0.8, "roleScale": 0.6,
                      "nameScale": 0.9, "subtitleScale": 0.55, "scrollSpeed": 60,
                      "rowSpacing": 24, "fadeDuration": 0.5, "entries": [)" +
                  entries + "]}"),
        true);
    const ColorFont font = readShowFont("assets/fonts/color/demo_amber_32.json");
    std::vector<PanelVertex> vertices;
    // One pass through the times measured, so the list has grown to its largest.
    for (float t = 30.0f; t < 40.0f; t += kFrameStep)
        buildCreditRoll(params, font, t, 60.0f, kWidth, kHeight, vertices);
    float t = 30.0f;

    const long long before = allocationCount();
    for (auto _ : state) {
        t = nextTime(t, 30.0f, 10.0f);
        buildCreditRoll(params, font, t, 60.0f, kWidth, kHeight, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_CreditRoll200)->Unit(benchmark::kMicrosecond);

// The default show's first lower third while it slides and fades in.
void BM_LowerThirdEntering(benchmark::State& state) {
    const TextPanelParams params = parseTextPanelParams(
        parseJson(R"({"x": 0.04, "y": 0.72, "width": 500, "height": 104, "title": "ROTOZOOM",
                      "subtitle": "ONE TILE, ENDLESS PLANE", "label": "FX 01", "titleScale": 1.3,
                      "subtitleScale": 0.7, "labelScale": 0.6, "padding": 14,
                      "enter": "slide-left", "enterDuration": 0.6})"),
        false);
    const ColorFont font = readShowFont("assets/fonts/color/demo_amber_32.json");
    std::vector<PanelVertex> vertices;
    for (float t = 0.1f; t < 0.55f; t += kFrameStep)
        buildLowerThird(params, font, t, kWidth, kHeight, vertices);
    float t = 0.1f;

    const long long before = allocationCount();
    for (auto _ : state) {
        t = nextTime(t, 0.1f, 0.45f);
        buildLowerThird(params, font, t, kWidth, kHeight, vertices);
        benchmark::DoNotOptimize(vertices.data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_LowerThirdEntering)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
