// Golden regression test of the three text layouts. The expected values are hashes of the exact
// vertex lists (float bit patterns) that the layouts produced before they were optimised for
// speed, captured from that code: the layouts are rebuilt every frame, so any change of a single
// bit here is a change of the picture. A failure prints the hash now produced; replace a golden
// value only for a change that is meant to alter the picture. The values hold for the C
// library's float sin, cos and exp on x86-64 and a build without fused multiply-adds.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/system.h"
#include "text/credit_roll.h"
#include "text/kinetic_text.h"
#include "text/lower_third.h"

namespace velmora {
namespace {

// The grid of the default show's colour fonts (printable ASCII in 16 x 6 cells of 32 x 32 on a
// 512 x 192 atlas) with a fixed line advance, so the golden values do not depend on the atlas
// pictures.
ColorFont makeShowGridFont() {
    ColorFont font;
    readColorFontDescription(
        parseJson(R"({"cellWidth": 32, "cellHeight": 32, "columns": 16, "rows": 6,
                      "baseline": 27, "spaceWidth": 16,
                      "chars": " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"})"),
        font);
    font.textureWidth = 512;
    font.textureHeight = 192;
    font.lineAdvance = 27.0f;
    buildColorGlyphs(font, colorFontGlyphCount(font));
    return font;
}

// FNV-1a over the bytes of every vertex list of a run of frames.
struct Fnv {
    uint64_t h = 14695981039346656037ull;
    void add(const void* data, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            h ^= bytes[i];
            h *= 1099511628211ull;
        }
    }
    template <typename T> void addList(const std::vector<T>& list) {
        const uint64_t n = list.size();
        add(&n, sizeof n);
        add(list.data(), list.size() * sizeof(T));
    }
};

std::string hex(uint64_t h) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Frames at t0, t0 + step, ... (`frames` of them) in a W x H viewport.
struct Frames {
    float t0 = 0.0f;
    float step = 0.0f;
    int32_t frames = 1;
    float width = 1280.0f;
    float height = 720.0f;
};

struct GoldenCase {
    const char* params;
    Frames frames;
    uint64_t hash;
};

uint64_t kineticHash(const std::string& params, const Frames& f) {
    KineticTextState s;
    s.params = parseKineticTextParams(parseJson(params));
    s.font = makeShowGridFont();
    Fnv fnv;
    for (int32_t i = 0; i < f.frames; ++i) {
        s.time = f.t0 + static_cast<float>(i) * f.step;
        buildKineticQuads(s, f.width, f.height);
        fnv.addList(s.mainVertices);
        fnv.addList(s.glowVertices);
    }
    return fnv.h;
}

// The credit roll's params also carry the entry's duration as "duration".
uint64_t panelHash(const std::string& params, bool creditRoll, const Frames& f) {
    const JsonValue json = parseJson(params);
    const TextPanelParams p = parseTextPanelParams(json, creditRoll);
    const float duration = jsonFloat(jsonGet(json, "duration"), 5.0f);
    const ColorFont font = makeShowGridFont();
    std::vector<PanelVertex> vertices;
    Fnv fnv;
    for (int32_t i = 0; i < f.frames; ++i) {
        const float t = f.t0 + static_cast<float>(i) * f.step;
        if (creditRoll) {
            buildCreditRoll(p, font, t, duration, f.width, f.height, vertices);
        } else {
            buildLowerThird(p, font, t, f.width, f.height, vertices);
        }
        fnv.addList(vertices);
    }
    return fnv.h;
}

// Every animation, reveal mode, glitch style and alignment, the glow, scrambling, bytes the font
// lacks, the default show's kinetic texts, and times from before the start to far beyond it.
const GoldenCase kKineticCases[] = {
    {R"({})", {0.0f, 0.05f, 40}, 0x19462cba75b45411},
    {R"({"text": "VELMORA PRESENTS", "x": 0.5, "y": 0.84, "scale": 1.1, "tracking": -3,
         "animation": "typeon", "writeSpeed": 9, "outlineGlowEnabled": true,
         "outlineGlowColor": [0.3, 0.8, 1.0], "outlineGlowIntensity": 1.4,
         "outlineGlowRadius": 2.0})",
     {0.0f, 0.07f, 40},
     0x46bc22a9ab7a518f},
    {R"({"text": "REAL TIME\\nFROM ONE CONFIG", "x": 0.5, "y": 0.64, "scale": 1.0, "tracking": -3,
         "lineSpacing": 1.0, "animation": "typeon", "writeSpeed": 12, "punchAmount": 0.3})",
     {0.0f, 0.06f, 40, 640.0f, 360.0f},
     0x098c9bc2bbf2c87f},
    {R"({"text": "ROTO\\nZOOM", "x": 0.5, "y": 0.3, "scale": 2.6, "tracking": -6,
         "lineSpacing": 0.9, "animation": "punch", "writeSpeed": 6, "punchAmount": 0.7,
         "punchDecay": 5, "stagger": 0.16, "outlineGlowEnabled": true, "outlineGlowRadius": 3.0})",
     {0.0f, 0.05f, 40},
     0x775d5aaf391317d9},
    {R"({"text": "WIRED\\nFOR SOUND", "x": 0.5, "y": 0.3, "scale": 1.8, "tracking": -4,
         "animation": "scramble", "writeSpeed": 8, "scrambleDuration": 0.6,
         "glitchEnabled": true, "glitchStyle": "corrupt", "glitchAmount": 0.8,
         "glitchRate": 14})",
     {0.0f, 0.03f, 60},
     0xa844a2de3fac6eb7},
    {R"({"text": "TWELVE CABLES\\nONE RED CORE", "x": 0.5, "y": 0.74, "scale": 1.0,
         "tracking": -3, "animation": "wave", "revealMode": "word", "writeSpeed": 3,
         "waveAmount": 6})",
     {0.0f, 0.1f, 40, 640.0f, 360.0f},
     0x8649a3c646bc6525},
    {R"({"text": "BLUE MASS", "x": 0.5, "y": 0.4, "scale": 2.2, "tracking": -5,
         "animation": "explode", "revealMode": "none", "explodeAmount": 260,
         "explodeSpeed": 0.35, "explodeSpin": 0.6, "explodeFade": 0.8, "stagger": 0.25,
         "outlineGlowEnabled": true, "outlineGlowRadius": 2.5})",
     {0.0f, 0.15f, 40},
     0x54ef517460908fe4},
    {R"({"text": "LIGHT PAINTING\\nIN BUFFER A", "x": 0.5, "y": 0.7, "scale": 1.1,
         "tracking": -3, "animation": "typeon", "writeSpeed": 10, "glitchEnabled": true,
         "glitchStyle": "vhs", "glitchAmount": 0.8})",
     {0.0f, 0.07f, 40},
     0xb319cc2df9edee1a},
    {R"({"text": "DREAMS IN\\nCERULEAN", "x": 0.5, "y": 0.66, "scale": 1.3, "tracking": -3,
         "animation": "wave", "revealMode": "none", "waveAmount": 9, "waveSpeed": 2.5,
         "outlineGlowEnabled": true, "outlineGlowRadius": 2.5})",
     {0.0f, 0.2f, 30},
     0x0823ad82c8b37a27},
    // Explode with glow and the digital glitch, by word, aligned right, placed in pixels.
    {R"({"text": "  SHARDS OF\\nLIGHT  AND\\n\\nGLASS ", "x": 900, "y": 80, "align": "right",
         "revealMode": "word", "writeSpeed": 4, "animation": "explode", "stagger": 0.05,
         "outlineGlowEnabled": true, "glitchEnabled": true, "glitchStyle": "digital",
         "glitchAmount": 2.0, "glitchJitter": 6})",
     {-0.5f, 0.09f, 50},
     0x0f0f7e9099f675d4},
    // Without spin the explosion rotates nothing.
    {R"({"text": "STILL SPIN", "animation": "explode", "explodeSpin": 0, "align": "left",
         "revealMode": "none"})",
     {0.0f, 0.2f, 20},
     0xeb8adf5db6ef92ce},
    // Bytes the font lacks draw '?' and still count; scrambling and glitches at once.
    {"{\"text\": \"A\\u00e9B\\tC D\\u00ff\", \"animation\": \"scramble\", \"writeSpeed\": 5, "
     "\"scrambleRate\": 30, \"scrambleDuration\": 1.2, \"glitchEnabled\": true, "
     "\"glitchStyle\": \"vhs\", \"glitchAmount\": 3.5, \"glitchFlicker\": 1}",
     {0.0f, 0.04f, 60},
     0x72e80118e1e192d5},
    {R"({"text": "NO MOTION", "animation": "none", "glitchEnabled": true,
         "glitchStyle": "corrupt", "glitchAmount": 2.5, "glitchRate": 40, "scale": 0.5})",
     {0.0f, 0.013f, 60, 320.0f, 200.0f},
     0x05a8fcfba96dd691},
    {R"({"text": "PUNCH BY WORD\\nAND LINE", "animation": "punch", "revealMode": "word",
         "writeSpeed": 2, "align": "center", "outlineGlowEnabled": true,
         "outlineGlowRadius": 0})",
     {0.0f, 0.1f, 40},
     0x7a92148a137d8f1f},
    // Far in and before the start.
    {R"({"text": "TIME", "animation": "explode", "glitchEnabled": true})",
     {-100.0f, 1.0e6f, 8},
     0xcdcfebd08d529b1e},
};

// Both modes and alignments, the default entries, fading in and out, pixel and fraction padding.
const GoldenCase kCreditRollCases[] = {
    {R"({"mode": "scroll", "x": 0.5, "y": 0.3, "width": 600, "height": 0.62, "padding": 18,
         "header": "CREDITS", "headerScale": 0.8, "roleScale": 0.6, "nameScale": 0.9,
         "subtitleScale": 0.55, "scrollSpeed": 60, "rowSpacing": 24, "fadeDuration": 0.5,
         "duration": 7, "entries": [
           {"role": "CODE", "name": "VELMORA TEAM", "subtitle": "NATIVE PLAYER"},
           {"role": "SHADERS", "name": "DEMO CREW", "subtitle": "GLSL 330 CORE"},
           {"role": "MUSIC", "name": "VELMORA SYNTH", "subtitle": "120 BPM IN D MINOR"},
           {"role": "PICTURES", "name": "IMAGEGEN", "subtitle": "DRAWN BY CODE"},
           {"role": "LOGO", "name": "LOGOGEN", "subtitle": "SVG PATHS"},
           {"role": "THANKS", "name": "YOU", "subtitle": "FOR WATCHING"}]})",
     {0.0f, 0.125f, 60},
     0xaaef21ceb38e58d4},
    {R"({"mode": "blocks", "x": 0.5, "y": 0.68, "width": 560, "height": 120, "padding": 14,
         "header": "GREETINGS", "align": "center", "headerScale": 0.7, "nameScale": 1.1,
         "subtitleScale": 0.6, "blockDuration": 2.0, "fadeDuration": 0.3, "showLines": false,
         "duration": 8, "entries": [
           {"name": "QUARTZ HARBOUR", "subtitle": "FOR THE SUNSETS"},
           {"name": "PIXEL ORCHARD", "subtitle": "FOR THE PALETTES"},
           {"name": "NULL MERIDIAN", "subtitle": "FOR THE RASTERS"},
           {"name": "EVERY SCENER", "subtitle": "STILL RUNNING CODE"}]})",
     {0.0f, 0.1f, 80, 640.0f, 360.0f},
     0x6688215176dd8c8f},
    {R"({"duration": 3})", {0.0f, 0.1f, 30}, 0x6a62f62107d57fde},
    {R"({"align": "center", "showHeader": false, "panelEnabled": false, "padding": 0.05,
         "lineSpacing": 1.4, "roleColumnWidth": 200, "fadeDuration": 0, "duration": 20,
         "entries": [{"role": "A\\nB", "name": "TWO\\nLINES", "subtitle": "X"},
                     {"name": "ONLY A NAME"}, {"role": "ROLE", "subtitle": "SUB\\nTITLE"},
                     {"role": "R", "name": "N  WIDE  ", "subtitle": ""}]})",
     {0.0f, 0.33f, 60},
     0x6a929a340bf4e077},
    {R"({"mode": "blocks", "header": "HEAD\\nTWO", "roleColumnWidth": 0.5, "duration": 10,
         "entries": [{"role": "LONG ROLE NAME", "name": "N", "subtitle": "S"},
                     {"role": "R", "name": "NAME"}]})",
     {-1.0f, 0.2f, 70},
     0xce962f0685d70eda},
};

// Every entrance, the label box, blank labels and multi-line subtitles, the three anchors.
const GoldenCase kLowerThirdCases[] = {
    {R"({"x": 0.04, "y": 0.72, "width": 500, "height": 104, "title": "ROTOZOOM",
         "subtitle": "ONE TILE, ENDLESS PLANE", "label": "FX 01", "titleScale": 1.3,
         "subtitleScale": 0.7, "labelScale": 0.6, "padding": 14, "enter": "slide-left",
         "enterDuration": 0.6})",
     {0.0f, 0.02f, 40},
     0x6634e6d00ddc5a2d},
    {R"({"x": 0.04, "y": 0.72, "width": 500, "height": 104, "title": "CABLES",
         "subtitle": "TRACED, NOT MARCHED", "label": "FX 02", "titleScale": 1.3,
         "subtitleScale": 0.7, "labelScale": 0.6, "padding": 14, "enter": "slide-right",
         "enterDuration": 0.5, "accentColor": [1.0, 0.35, 0.2, 0.95],
         "labelColor": [1.0, 0.35, 0.2, 0.3]})",
     {0.0f, 0.02f, 40, 640.0f, 360.0f},
     0x32d52d23c9067fbf},
    {R"({})", {0.0f, 0.05f, 20}, 0x4e5c1103d94fb691},
    {R"({"enter": "none", "label": "   ", "subtitle": "FIRST\\nSECOND\\nTHIRD",
         "anchor": "right", "x": 0.95, "showLine": false, "accentWidth": 0})",
     {0.0f, 0.1f, 5},
     0xb85dbafff5ba9567},
    {R"({"enter": "fade", "enterDuration": 1.5, "anchor": "center", "x": 0.5, "label": "",
         "subtitleScale": 0, "alpha": 0.5, "tracking": 2})",
     {0.0f, 0.05f, 40},
     0x39bc19b64b1fc5fb},
};

TEST(TextLayoutGolden, KineticText) {
    if (test::kWindows) GTEST_SKIP() << "the values are of glibc's float sin, cos and exp";
    for (const GoldenCase& c : kKineticCases) {
        SCOPED_TRACE(c.params);
        const uint64_t h = kineticHash(c.params, c.frames);
        EXPECT_EQ(hex(h), hex(c.hash));
    }
}

TEST(TextLayoutGolden, CreditRoll) {
    for (const GoldenCase& c : kCreditRollCases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(hex(panelHash(c.params, true, c.frames)), hex(c.hash));
    }
}

TEST(TextLayoutGolden, LowerThird) {
    for (const GoldenCase& c : kLowerThirdCases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(hex(panelHash(c.params, false, c.frames)), hex(c.hash));
    }
}

} // namespace
} // namespace velmora
