// The "kinetictext" effect: a block of text in a colour atlas font that types itself onto the
// screen and moves glyph by glyph. Every frame the whole block is laid out again on the CPU from
// the effect's local time alone (one quad of six vertices per visible glyph, with its own offset,
// scale, rotation and opacity), so seeking or restarting gives the same picture for the same time.
//
// The layout (line splitting, reveal, the five animations, the three glitch styles, scrambling,
// the glow pass geometry) is pure code over plain data and needs no GL; only setup, draw and
// release touch GL.
//
// Does not: compile its shaders (the effect instance links the program and passes it in), or
// keep any animation state between frames.
// Ownership: KineticTextState owns its font texture, vertex array and buffer; releaseKineticText
// frees each exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "gpu/gl_api.h"
#include "gpu/vertex_store.h"
#include "text/color_font.h"

namespace velmora {

struct KineticTextParams {
    std::string text = "WE ARE\nTHE SIGNAL";
    std::string fontPath = kDefaultColorFontPath;
    float x = 0.5f;
    float y = 0.42f;
    float scale = 2.75f;
    float tracking = -1.5f;
    float lineSpacing = 0.95f;
    std::string align = "center";
    float alpha = 1.0f;
    std::string blendMode = "additive";
    std::string revealMode = "character";
    std::string animation = "wave";
    float stagger = 0.035f;
    float writeSpeed = 22.0f;
    float waveAmount = 10.0f;
    float waveSpeed = 4.5f;
    float punchAmount = 0.45f;
    float punchDecay = 8.0f;
    float scrambleDuration = 0.45f;
    float scrambleRate = 24.0f;
    float explodeAmount = 220.0f;
    float explodeSpeed = 1.2f;
    float explodeSpin = 1.5f;
    float explodeFade = 0.75f;
    bool outlineGlowEnabled = false;
    float outlineGlowIntensity = 1.2f;
    float outlineGlowRadius = 1.5f;
    float outlineGlowColor[3] = {0.2f, 0.95f, 1.0f};
    bool glitchEnabled = false;
    std::string glitchStyle = "digital";
    float glitchAmount = 1.0f;
    float glitchJitter = 4.0f;
    float glitchFlicker = 0.25f;
    float glitchRate = 18.0f;
};

// One line of the text (without its newline) and its width in pixels.
struct TextLine {
    std::string text;
    float width = 0.0f;
};

// Five floats per vertex: x, y (pixels, origin top-left, y down), u, v, alpha.
constexpr int32_t kTextVertexFloats = 5;

// Per-glyph glitch offsets: pixels (gx, gy), texture shift (su, sv) and an alpha factor.
struct GlitchTerms {
    float gx = 0.0f;
    float gy = 0.0f;
    float su = 0.0f;
    float sv = 0.0f;
    float alpha = 1.0f;
};

// Per-glyph explode terms: offset, rotation (radians), scale and alpha factors.
struct ExplodeTerms {
    float dx = 0.0f;
    float dy = 0.0f;
    float rotation = 0.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
};

// The part of a glyph's explosion that depends only on its character and word index: the unit
// direction of its flight, the factors of its reach and growth, and the sense of its spin.
struct ExplodeShape {
    int32_t wordIndex = -1; // the word index it was made for; -1 before it is made
    float dirX = 0.0f;
    float dirY = -1.0f;
    float reach = 0.0f;
    float growth = 0.0f;
    float spin = 1.0f;
};

// One glyph drawn in a frame, as the walk over the text places it: its counters, pen position,
// age, reveal opacity and atlas cell, then its explode terms and the cosine and sine of their
// rotation. The layout fills these in passes, so that the costly functions of neighbouring
// glyphs run side by side.
struct KineticGlyph {
    int32_t charIndex = 0;
    int32_t wordIndex = 0;
    float penX = 0.0f;
    float lineY = 0.0f;
    float age = 0.0f;
    float appear = 1.0f;
    ColorGlyph cell;
    ExplodeTerms ex;
    float cosR = 1.0f;
    float sinR = 0.0f;
};

struct KineticTextState {
    KineticTextParams params;
    ColorFont font;
    VertexStore vertexStore;
    std::vector<TextLine> lines;
    // The explode shapes by character index, each made the first time it is needed.
    std::vector<ExplodeShape> explodeShapes;
    std::vector<KineticGlyph> glyphs; // the glyphs of the last frame, in text order
    std::vector<float> mainVertices;
    std::vector<float> glowVertices;
    int32_t mainCount = 0;
    int32_t glowCount = 0;
    float time = 0.0f;
    float textScale = 1.0f; // render pixels per layout pixel
};

// Reads "params"; a value that is not an object keeps every default.
KineticTextParams parseKineticTextParams(const JsonValue& params);

uint32_t lowbias32(uint32_t x);
// A float in [0, 1] from a seed and a salt; the same inputs always give the same number.
float glyphRandom(uint32_t seed, uint32_t salt);

// Cuts the text at every newline and measures each line; `lines` keeps its capacity.
void splitTextLines(const std::string& text, const ColorFont& font, float scale, float tracking,
                    std::vector<TextLine>& lines);

// Appends the six vertices of one glyph quad, rotated by `rotation` about its centre.
void emitGlyphQuad(std::vector<float>& list, float x, float y, float w, float h,
                   const ColorGlyph& rect, float alpha, float rotation);

ExplodeShape explodeShape(int32_t charIndex, int32_t wordIndex);
// The terms at `age` seconds of a glyph of that shape; explodeTerms makes the shape first.
ExplodeTerms explodeTermsOf(const KineticTextParams& p, float age, const ExplodeShape& shape);
ExplodeTerms explodeTerms(const KineticTextParams& p, float age, int32_t charIndex,
                          int32_t wordIndex);
GlitchTerms glitchTerms(const KineticTextParams& p, float t, int32_t charIndex, int32_t wordIndex,
                        int32_t textureWidth, int32_t textureHeight);
// The glyph drawn in place of byte c while it scrambles: the first character of the font's chars,
// from a hashed start, that is neither a space nor c and has a glyph. `fallback` when none does.
ColorGlyph scrambleGlyph(const ColorFont& font, unsigned char c, int32_t charIndex,
                         int32_t wordIndex, int32_t tick, const ColorGlyph& fallback);

// Lays out the block at state.time for a viewport of W x H pixels into the two vertex lists.
void buildKineticQuads(KineticTextState& state, float width, float height);

// Parses params, loads the font and creates the vertex array and buffer. False when the font
// cannot be loaded (the caller then deletes the effect's program); nothing is left allocated.
bool setupKineticText(KineticTextState& state, const JsonValue& params, const std::string& baseDir);

// Stores the local time, lays out the block and draws it with `program`.
void drawKineticText(KineticTextState& state, GLuint program, float time, int32_t width,
                     int32_t height);

// Deletes the vertex array, the buffer and the font texture; safe to call twice.
void releaseKineticText(KineticTextState& state);

} // namespace velmora
