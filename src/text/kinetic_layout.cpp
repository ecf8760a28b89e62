// Kinetic text layout: everything between the parameters and the two vertex lists. Pure code over
// plain data; no GL.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/kinetic_text.h"

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Internal helpers

constexpr float kPi = 3.1415927f;
// One full turn in radians; explosion spin counts turns and multiplies by this.
constexpr float kTwoPi = 6.2831855f;

// A NaN v gives lo, since both comparisons fail.
float clampf(float v, float lo, float hi) {
    return std::min(hi, std::max(lo, v));
}

// Zero counts as positive, so the result is never 0; a NaN gives -1.
float sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// Six vertices of five floats.
constexpr size_t kQuadFloats = 6 * kTextVertexFloats;

// floor() as a 32-bit integer, saturating, so a huge time or rate cannot overflow the conversion.
int32_t floorToInt(float v) {
    // The limits are checked in double before the cast, because casting an out-of-range float to
    // int is undefined.
    if (std::isnan(v)) return 0;
    const double f = std::floor(static_cast<double>(v));
    if (f >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// The conversion to unsigned is modular, so negative indices wrap, and seed arithmetic done in
// uint32_t wraps instead of overflowing.
uint32_t u32(int32_t v) {
    return static_cast<uint32_t>(v);
}

// The font texture size as the glitch's texture shift divides by it.
float texelDivisor(int32_t size) {
    // A texture below 2 texels, including none at all, divides by 1 instead of by 0.
    return size < 2 ? 1.0f : static_cast<float>(size);
}

// Writes one vertex in the order x, y, u, v, alpha; writeQuad steps its offsets by five floats.
void putVertex(float* out, float x, float y, float u, float v, float a) {
    out[0] = x;
    out[1] = y;
    out[2] = u;
    out[3] = v;
    out[4] = a;
}

// Writes the six vertices of a quad (30 floats from `out` on), rotated about its centre when
// `rotated` by the angle of cosine c and sine s.
void writeQuad(float* out, float x, float y, float w, float h, const ColorGlyph& rect, float alpha,
               bool rotated, float c, float s) {
    // Corners in the order top-left, top-right, bottom-right, bottom-left, with y growing
    // downwards; the top-left corner takes vMax, the cell's top edge.
    float px[4] = {x, x + w, x + w, x};
    float py[4] = {y, y, y + h, y + h};
    // The caller passes the cosine and sine in, so a glyph and its glow share one computation of
    // them.
    if (rotated) {
        const float cx = x + w * 0.5f;
        const float cy = y + h * 0.5f;
        for (int32_t i = 0; i < 4; ++i) {
            const float rx = px[i] - cx;
            const float ry = py[i] - cy;
            px[i] = cx + c * rx - s * ry;
            py[i] = cy + s * rx + c * ry;
        }
    }
    // Two triangles TL TR BR and TL BR BL; vMax is the cell's top edge.
    putVertex(out, px[0], py[0], rect.uMin, rect.vMax, alpha);
    putVertex(out + 5, px[1], py[1], rect.uMax, rect.vMax, alpha);
    putVertex(out + 10, px[2], py[2], rect.uMax, rect.vMin, alpha);
    putVertex(out + 15, px[0], py[0], rect.uMin, rect.vMax, alpha);
    putVertex(out + 20, px[2], py[2], rect.uMax, rect.vMin, alpha);
    putVertex(out + 25, px[3], py[3], rect.uMin, rect.vMin, alpha);
}

// Chosen in glitchFrame from the glitchStyle string; any string other than "vhs" or "corrupt"
// gives Digital.
enum class GlitchStyle { Digital, Vhs, Corrupt };

// What the glitch of one frame shares across its glyphs.
struct GlitchFrame {
    GlitchStyle style = GlitchStyle::Digital;
    // glitchAmount capped at 3; there is no lower bound, so callers gate on a positive amount.
    float amt = 0.0f;
    // floor(t x glitchRate): the glitch pattern holds still within a slot and changes when the
    // slot changes.
    int32_t slot = 0;
    float texW = 1.0f;
    float texH = 1.0f;
};

// Two seeds are used. seedB depends on charIndex / 6, so each run of six characters shares whether
// it tears, the side and the vertical texture shift. The per-glyph seedA only varies the size of
// the offset and the flicker.
GlitchTerms vhsGlitch(const KineticTextParams& p, float amt, uint32_t seedA, int32_t slot,
                      int32_t charIndex, int32_t wordIndex, float texW, float texH) {
    const uint32_t seedB = u32(charIndex / 6) * 1223u + u32(slot) * 811u + u32(wordIndex) * 97u;
    auto A = [seedA](uint32_t k) { return glyphRandom(seedA, k); };
    auto B = [seedB](uint32_t k) { return glyphRandom(seedB, k); };
    GlitchTerms g;
    // With amt 1 the probability is 0.42; a group tears when B(5) is at most that, and otherwise
    // the default terms are returned.
    const float prob = clampf(amt * 0.18f + 0.24f, 0.1f, 0.82f);
    if (!(prob >= B(5))) return g;
    // Strength never drops below 0.8 x glitchJitter, so even a faint VHS glitch moves visibly.
    const float strength = p.glitchJitter * std::max(amt * 1.35f, 0.8f);
    const float side = sign(2.0f * B(17) - 1.0f);
    g.gx = (0.5f + 1.6f * A(19)) * side * strength;
    g.gy = (2.0f * A(31) - 1.0f) * strength * 0.08f;
    const float flick = clampf((amt * 0.35f + 0.45f) * p.glitchFlicker, 0.0f, 0.7f);
    g.alpha = 1.0f - A(71) * flick;
    // The shift is measured in texels and divided by the texture width to give UV. amt 1 gives a
    // shift of 1.35 texels in the tear's direction.
    g.su = side * std::min(amt * 0.45f + 0.9f, 2.4f) / texW;
    g.sv = (2.0f * B(29) - 1.0f) * std::min(amt * 0.08f + 0.08f, 0.45f) / texH;
    // An occasional stronger tear, more likely as amt grows: with amt 1 it happens when B(43)
    // exceeds 0.88.
    if (B(43) > 0.93f - amt * 0.05f) {
        g.gx += side * strength * 1.9f;
        g.su *= 1.75f;
        g.alpha *= 0.86f;
    }
    // Alpha is kept between 0.3 and 1, so a VHS tear never hides a glyph completely.
    g.alpha = clampf(g.alpha, 0.3f, 1.0f);
    return g;
}

// Every value comes from the per-glyph seed, so neighbouring glyphs scatter independently. It is
// the strongest style, with an alpha floor of 0.12.
GlitchTerms corruptGlitch(const KineticTextParams& p, float amt, uint32_t seedA, float texW,
                          float texH) {
    auto A = [seedA](uint32_t k) { return glyphRandom(seedA, k); };
    GlitchTerms g;
    const float prob = clampf(amt * 0.24f + 0.32f, 0.14f, 0.96f);
    if (!(prob >= A(7))) return g;
    const float strength = p.glitchJitter * std::max(amt * 1.7f, 1.1f);
    g.gx = (2.0f * A(17) - 1.0f) * strength * 1.25f;
    g.gy = (2.0f * A(31) - 1.0f) * strength * 0.65f;
    const float flick = clampf((amt * 0.45f + 0.85f) * p.glitchFlicker, 0.0f, 0.98f);
    g.alpha = 1.0f - A(71) * flick;
    g.su = (2.0f * A(47) - 1.0f) * std::min(amt * 0.7f + 1.1f, 3.2f) / texW;
    g.sv = (2.0f * A(59) - 1.0f) * std::min(amt * 0.35f + 0.45f, 1.7f) / texH;
    // A rarer heavy hit jumps the glyph sideways, taller in the texture shift and dimmer.
    if (A(113) > 0.83f - amt * 0.08f) {
        g.gx += sign(2.0f * A(127) - 1.0f) * strength * 2.4f;
        g.gy += (2.0f * A(131) - 1.0f) * strength * 0.9f;
        g.sv *= 1.6f;
        g.alpha *= 0.62f;
    }
    g.alpha = clampf(g.alpha, 0.12f, 1.0f);
    return g;
}

// Strength grows linearly with amt and has no floor, so a small amount gives only a small jitter.
GlitchTerms digitalGlitch(const KineticTextParams& p, float amt, uint32_t seedA, float texW,
                          float texH) {
    auto A = [seedA](uint32_t k) { return glyphRandom(seedA, k); };
    GlitchTerms g;
    const float prob = clampf(amt * 0.22f + 0.18f, 0.08f, 0.9f);
    if (!(prob >= A(11))) return g;
    // With amt 0.5 and glitchJitter 10, the horizontal jitter stays within ±5 pixels before the
    // rare extra jump.
    const float strength = amt * p.glitchJitter;
    g.gx = (2.0f * A(17) - 1.0f) * strength;
    g.gy = (2.0f * A(31) - 1.0f) * strength * 0.25f;
    const float flick = clampf(amt * p.glitchFlicker * 0.85f, 0.0f, 0.9f);
    g.alpha = 1.0f - A(71) * flick;
    g.su = (2.0f * A(47) - 1.0f) * std::min(amt * 0.25f + 0.35f, 1.35f) / texW;
    g.sv = (2.0f * A(59) - 1.0f) * std::min(amt * 0.15f + 0.2f, 0.85f) / texH;
    if (A(97) > 0.89f - amt * 0.08f) {
        g.gx += sign(2.0f * A(101) - 1.0f) * strength * 1.5f;
        g.alpha *= 0.8f;
    }
    g.alpha = clampf(g.alpha, 0.18f, 1.0f);
    return g;
}

GlitchFrame glitchFrame(const KineticTextParams& p, float t, int32_t textureWidth,
                        int32_t textureHeight) {
    GlitchFrame f;
    if (p.glitchStyle == "vhs") {
        f.style = GlitchStyle::Vhs;
    } else if (p.glitchStyle == "corrupt") {
        f.style = GlitchStyle::Corrupt;
    }
    f.amt = std::min(p.glitchAmount, 3.0f);
    // floorToInt saturates, so a huge t x glitchRate pins the slot instead of overflowing the
    // conversion.
    f.slot = floorToInt(t * p.glitchRate);
    f.texW = texelDivisor(textureWidth);
    f.texH = texelDivisor(textureHeight);
    return f;
}

GlitchTerms glyphGlitch(const KineticTextParams& p, const GlitchFrame& f, int32_t charIndex,
                        int32_t wordIndex) {
    // The seed combines the character, the time slot and the word, so a glyph's glitch changes
    // only when the slot does.
    const uint32_t seedA = u32(charIndex) * 92821u + u32(f.slot) * 1259u + u32(wordIndex) * 68917u;
    switch (f.style) {
    case GlitchStyle::Vhs:
        return vhsGlitch(p, f.amt, seedA, f.slot, charIndex, wordIndex, f.texW, f.texH);
    case GlitchStyle::Corrupt:
        return corruptGlitch(p, f.amt, seedA, f.texW, f.texH);
    case GlitchStyle::Digital:
        break;
    }
    return digitalGlitch(p, f.amt, seedA, f.texW, f.texH);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

uint32_t lowbias32(uint32_t x) {
    // Mixes the bits with alternating xor-shifts and multiplications; it is pure, so the same
    // input always gives the same output.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// seed + salt wraps in unsigned arithmetic. The callers pick distinct salts to draw several
// independent values from one seed.
float glyphRandom(uint32_t seed, uint32_t salt) {
    return static_cast<float>(lowbias32(seed + salt)) * 2.3283064e-10f;
}

// Makes one TextLine per '\n'-separated segment: "a\n" gives "a" and an empty line, and empty text
// gives one empty line. The width sums advance x scale + tracking over bytes with a positive
// advance, then drops the last tracking. With advances 20 and 22, scale 1 and tracking 2, "AB" is
// 22 + 24 - 2 = 44. Bytes the font lacks add no width.
void splitTextLines(const std::string& text, const ColorFont& font, float scale, float tracking,
                    std::vector<TextLine>& lines) {
    // Resized rather than cleared, so each line's string keeps its capacity from frame to frame.
    size_t count = 0;
    size_t begin = 0;
    while (true) {
        const size_t end = text.find('\n', begin);
        const size_t stop = end == std::string::npos ? text.size() : end;
        // The list only grows here; the resize at the end drops lines left from a longer text.
        if (lines.size() <= count) lines.emplace_back();
        TextLine& line = lines[count++];
        line.text.assign(text, begin, stop - begin);
        float width = 0.0f;
        bool counted = false;
        for (char ch : line.text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            float advance = 0.0f;
            if (c == ' ') {
                advance = font.spaceWidth;
            } else if (font.hasGlyph[c]) {
                advance = font.glyphs[c].advance;
            } else {
                continue;
            }
            if (advance > 0.0f) {
                width += advance * scale + tracking;
                counted = true;
            }
        }
        // The max guards against a negative tracking pushing the width below zero.
        if (counted) width = std::max(width - tracking, 0.0f);
        line.width = width;
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    lines.resize(count);
}

// Appends 30 floats. A rotation of exactly 0 skips the trigonometry and the rotation step.
void emitGlyphQuad(std::vector<float>& list, float x, float y, float w, float h,
                   const ColorGlyph& rect, float alpha, float rotation) {
    const bool rotated = rotation != 0.0f;
    const size_t at = list.size();
    list.resize(at + kQuadFloats);
    writeQuad(list.data() + at, x, y, w, h, rect, alpha, rotated,
              rotated ? std::cos(rotation) : 1.0f, rotated ? std::sin(rotation) : 0.0f);
}

// The seed leaves time out, so a glyph's flight direction, reach, growth and spin stay fixed for
// as long as its character and word indices stay the same.
ExplodeShape explodeShape(int32_t charIndex, int32_t wordIndex) {
    ExplodeShape shape;
    shape.wordIndex = wordIndex;
    const uint32_t seed = u32(charIndex) * 92821u + u32(wordIndex) * 68917u;
    auto r = [seed](uint32_t k) { return glyphRandom(seed, k); };
    const float angle = (2.0f * r(438) - 1.0f) * kPi + r(444) * kPi;
    float dirX = std::cos(angle);
    // The y component is pulled negative, towards the top of the screen, so fragments tend to fly
    // upwards.
    float dirY = std::sin(angle) - 0.35f - 0.55f * r(452);
    const float len = std::sqrt(dirX * dirX + dirY * dirY);
    // A direction too short to normalise falls back to straight up.
    if (len > 0.01f) {
        dirX /= len;
        dirY /= len;
    } else {
        dirX = 0.0f;
        dirY = -1.0f;
    }
    shape.dirX = dirX;
    shape.dirY = dirY;
    shape.reach = 0.35f + 0.9f * r(464);
    shape.growth = 0.1f + 0.35f * r(482);
    shape.spin = 2.0f * r(474) - 1.0f >= 0.0f ? 1.0f : -1.0f;
    return shape;
}

// The progress 1 - exp(-age x explodeSpeed) is eased by smoothstep. With explodeSpeed 2 and age
// 0.5, progress is 0.632 and e = 0.632² x (3 - 1.264) ≈ 0.694. The glyph then flies reach x
// explodeAmount x 0.694, turns spin x explodeSpin x 0.694 turns, grows by growth x 0.694 and fades
// by e x explodeFade.
ExplodeTerms explodeTermsOf(const KineticTextParams& p, float age, const ExplodeShape& shape) {
    ExplodeTerms ex;
    const float progress = clampf(1.0f - std::exp(-age * p.explodeSpeed), 0.0f, 1.0f);
    const float e = progress * progress * (3.0f - 2.0f * progress);
    const float dist = shape.reach * p.explodeAmount * e;
    ex.dx = dist * shape.dirX;
    ex.dy = dist * shape.dirY;
    ex.rotation = shape.spin * p.explodeSpin * kTwoPi * e;
    ex.scale = 1.0f + shape.growth * e;
    ex.alpha = clampf(1.0f - e * p.explodeFade, 0.0f, 1.0f);
    return ex;
}

// Rebuilds the shape on every call; buildKineticQuads caches shapes in its state instead.
ExplodeTerms explodeTerms(const KineticTextParams& p, float age, int32_t charIndex,
                          int32_t wordIndex) {
    return explodeTermsOf(p, age, explodeShape(charIndex, wordIndex));
}

// Uses the same gate as buildKineticQuads but builds the frame on every call, for a single glyph.
GlitchTerms glitchTerms(const KineticTextParams& p, float t, int32_t charIndex, int32_t wordIndex,
                        int32_t textureWidth, int32_t textureHeight) {
    if (!p.glitchEnabled || !(p.glitchAmount > 0.0f)) return GlitchTerms{};
    return glyphGlitch(p, glitchFrame(p, t, textureWidth, textureHeight), charIndex, wordIndex);
}

// Walks the font's chars cyclically from a hashed start and takes the first one that is not a
// space, not the byte itself and present in the glyph table. Only the UV rectangle is swapped, so
// the fallback's advance stays. When no such character exists, the fallback is returned unchanged.
ColorGlyph scrambleGlyph(const ColorFont& font, unsigned char c, int32_t charIndex,
                         int32_t wordIndex, int32_t tick, const ColorGlyph& fallback) {
    const int64_t n = static_cast<int64_t>(font.chars.size());
    if (n < 1) return fallback;
    const uint32_t h =
        lowbias32(u32(charIndex) * 92821u + u32(tick) * 1259u + u32(wordIndex) * 68917u + c);
    // The cast makes the hash signed, so % can go negative: -1 % 10 = -1, which the next line
    // turns into 9.
    int64_t start = static_cast<int64_t>(static_cast<int32_t>(h)) % n;
    if (start < 0) start += n;
    for (int64_t k = 0; k < n; ++k) {
        const unsigned char candidate = static_cast<unsigned char>(font.chars[(start + k) % n]);
        if (candidate == ' ' || candidate == c) continue;
        if (!font.hasGlyph[candidate]) continue;
        const ColorGlyph& found = font.glyphs[candidate];
        ColorGlyph chosen = fallback;
        chosen.uMin = found.uMin;
        chosen.vMin = found.vMin;
        chosen.uMax = found.uMax;
        chosen.vMax = found.vMax;
        return chosen;
    }
    return fallback;
}

// Works in three passes over the state: one lays out the glyphs, one computes the explosions, and
// one writes the quads. The lists in the state are resized rather than rebuilt, so their capacity
// carries over from frame to frame.
void buildKineticQuads(KineticTextState& state, float width, float height) {
    const KineticTextParams& p = state.params;
    const ColorFont& font = state.font;
    const float t = state.time;
    splitTextLines(p.text, font, p.scale, p.tracking, state.lines);

    // A position between 0 and 1 is a fraction of the viewport; anything else is pixels.
    const float ox = p.x >= 0.0f && p.x <= 1.0f ? p.x * width : p.x;
    const float oy = p.y >= 0.0f && p.y <= 1.0f ? p.y * height : p.y;
    const float glyphW = static_cast<float>(font.cellWidth) * p.scale;
    const float glyphH = static_cast<float>(font.cellHeight) * p.scale;
    const float lineStep = glyphH * p.lineSpacing;
    const bool glow = p.outlineGlowEnabled && p.outlineGlowRadius > 0.0f;
    // The glow quad grows by radius x scale x 1.5 on each side: radius 4 at scale 2 gives 12
    // pixels.
    const float glowPad = glow ? p.outlineGlowRadius * p.scale * 1.5f : 0.0f;
    const bool alignRight = p.align == "right";
    const bool alignCenter = p.align == "center";

    const bool byWord = p.revealMode == "word";
    const bool scramble = p.animation == "scramble";
    const bool wave = p.animation == "wave";
    const bool punchy = p.animation == "punch" || p.animation == "typeon";
    const bool explode = p.animation == "explode" && p.explodeAmount > 0.0f;
    const bool glitch = p.glitchEnabled && p.glitchAmount > 0.0f;
    // Reveal is off only when revealMode is "none" and the animation is not "typeon"; "typeon"
    // always reveals.
    const bool revealActive = !(p.revealMode == "none" && p.animation != "typeon");
    const float progress = t * p.writeSpeed;
    // 64-bit so that the +1 cannot overflow when the floor saturates.
    const int64_t visibleCount =
        revealActive ? int64_t{floorToInt(progress)} + 1 : std::numeric_limits<int32_t>::max();
    const float wavePhase = t * p.waveSpeed;
    const GlitchFrame glitchNow =
        glitch ? glitchFrame(p, t, font.textureWidth, font.textureHeight) : GlitchFrame{};
    // What a byte the font lacks draws: the same stand-in for every such byte.
    const ColorGlyph missing = findColorGlyph(font, '?');
    // A character index never reaches the length of the text.
    if (explode && state.explodeShapes.size() < p.text.size())
        state.explodeShapes.resize(p.text.size());

    // First pass: walk the text, move the pen and the counters, and note every glyph drawn.
    size_t drawn = 0;
    int32_t charIndex = 0;
    int32_t wordIndex = 0;
    for (size_t lineNo = 0; lineNo < state.lines.size(); ++lineNo) {
        const TextLine& line = state.lines[lineNo];
        float penX = ox;
        if (alignRight) {
            penX = ox - line.width;
        } else if (alignCenter) {
            penX = ox - line.width * 0.5f;
        }
        // oy is the top of the first line; each further line moves down by glyphH x lineSpacing.
        const float lineY = oy + static_cast<float>(lineNo) * lineStep;
        const std::string& bytes = line.text;
        // A space only separates words when a non-space byte follows it on the same line.
        const size_t lastNonSpace = bytes.find_last_not_of(' ');
        for (size_t pos = 0; pos < bytes.size(); ++pos) {
            const unsigned char c = static_cast<unsigned char>(bytes[pos]);
            const bool space = c == ' ';
            const bool known = font.hasGlyph[c];
            const int32_t idx = byWord ? wordIndex : charIndex;
            const float x2 = progress - static_cast<float>(idx);
            bool visible = true;
            // Scramble reveals a unit once progress reaches its index, independently of
            // revealMode.
            if (scramble) {
                visible = x2 >= 0.0f;
            } else if (revealActive) {
                visible = idx < visibleCount;
            }

            if (!space && visible) {
                if (drawn == state.glyphs.size()) state.glyphs.emplace_back();
                KineticGlyph& g = state.glyphs[drawn++];
                g.charIndex = charIndex;
                g.wordIndex = wordIndex;
                g.penX = penX;
                g.lineY = lineY;
                // Each character starts its animation stagger seconds after the one before it; age
                // never goes below 0.
                g.age = std::max(0.0f, t - static_cast<float>(charIndex) * p.stagger);
                g.appear = 1.0f;
                if (scramble) {
                    // With x2 = 0.5, a plain reveal gives 0.5 and scramble gives 0.65; both start
                    // from at least 0.15.
                    g.appear = clampf(x2 + 0.15f, 0.15f, 1.0f);
                } else if (revealActive) {
                    g.appear = clampf(x2, 0.15f, 1.0f);
                }
                // A byte missing from the font draws the '?' fallback.
                g.cell = known ? font.glyphs[c] : missing;
                if (scramble && p.scrambleDuration > 0.0f) {
                    // Seconds since this unit was revealed. The tick changes scrambleRate times
                    // per second, and after scrambleDuration the real cell shows.
                    const float elapsed = x2 / p.writeSpeed;
                    if (elapsed >= 0.0f && elapsed < p.scrambleDuration) {
                        const int32_t tick = floorToInt(elapsed * p.scrambleRate);
                        g.cell = scrambleGlyph(font, c, charIndex, wordIndex, tick, g.cell);
                    }
                }
            }

            // Pen and counters move for every byte, drawn or not.
            if (!space && !known) {
                // A missing byte counts as a character but does not move the pen, matching the
                // zero width splitTextLines gives it.
                ++charIndex;
            } else {
                const float adv = space ? font.spaceWidth : font.glyphs[c].advance;
                if (adv > 0.0f) {
                    penX += adv * p.scale + p.tracking;
                    if (!space) {
                        // A line's last glyph ends its word, so the next line starts a new word
                        // index.
                        if (pos + 1 == bytes.size()) ++wordIndex;
                        ++charIndex;
                    } else if (pos > 0 && lastNonSpace != std::string::npos && lastNonSpace > pos) {
                        ++wordIndex;
                    }
                } else if (!space) {
                    ++charIndex;
                }
            }
        }
    }
    // Drops glyph records left over from a frame that drew more glyphs.
    state.glyphs.resize(drawn);

    // Second pass: the explosion and its rotation, computed once for a glyph and its glow.
    for (KineticGlyph& g : state.glyphs) {
        g.ex = ExplodeTerms{};
        g.cosR = 1.0f;
        g.sinR = 0.0f;
        if (!explode) continue;
        // The shape is cached per character index; an entry whose stored wordIndex differs from
        // the glyph's is recomputed.
        ExplodeShape& shape = state.explodeShapes[static_cast<size_t>(g.charIndex)];
        if (shape.wordIndex != g.wordIndex) shape = explodeShape(g.charIndex, g.wordIndex);
        g.ex = explodeTermsOf(p, g.age, shape);
        // The cosine and sine are computed once here and shared by the glyph's glow quad and its
        // main quad.
        if (g.ex.rotation != 0.0f) {
            g.cosR = std::cos(g.ex.rotation);
            g.sinR = std::sin(g.ex.rotation);
        }
    }

    // Third pass: wave, punch and glitch, and the quads. Sized once, the lists keep their
    // capacity and only zero what they grow by.
    const bool glowQuads = glow && glowPad > 0.0f;
    state.mainVertices.resize(drawn * kQuadFloats);
    state.glowVertices.resize(glowQuads ? drawn * kQuadFloats : 0);
    float* mainOut = state.mainVertices.data();
    float* glowOut = state.glowVertices.data();
    for (const KineticGlyph& g : state.glyphs) {
        const ExplodeTerms& ex = g.ex;
        const float waveY =
            wave ? std::sin(wavePhase + static_cast<float>(g.charIndex) * 0.65f) * p.waveAmount
                 : 0.0f;
        // The punch decays with age: punchAmount 0.5, punchDecay 4 and age 0.25 give 0.5 x e⁻¹ ≈
        // 0.184, so the glyph draws 1.184 times its size.
        const float punch = punchy ? std::exp(-g.age * p.punchDecay) * p.punchAmount : 0.0f;
        const GlitchTerms gt =
            glitch ? glyphGlitch(p, glitchNow, g.charIndex, g.wordIndex) : GlitchTerms{};
        const float s = (1.0f + punch) * ex.scale;
        const float w = s * glyphW;
        const float h = s * glyphH;
        // Growth is spread evenly on both sides of the pen cell; punch also lifts the glyph by
        // 0.35 of a glyph height per unit of punch.
        const float qx = g.penX - (w - glyphW) * 0.5f + ex.dx + gt.gx;
        const float qy =
            g.lineY + waveY - punch * glyphH * 0.35f - (h - glyphH) * 0.5f + ex.dy + gt.gy;
        ColorGlyph rect = g.cell;
        // The glitch slides the whole UV rectangle, so the quad samples neighbouring texels of the
        // atlas.
        rect.uMin += gt.su;
        rect.uMax += gt.su;
        rect.vMin += gt.sv;
        rect.vMax += gt.sv;
        const float a = ex.alpha * g.appear * gt.alpha;
        const bool rotated = ex.rotation != 0.0f;
        // The glow uses the same cell, alpha and rotation as the glyph, padded by glowPad on every
        // side.
        if (glowQuads) {
            writeQuad(glowOut, qx - glowPad, qy - glowPad, w + 2.0f * glowPad, h + 2.0f * glowPad,
                      rect, a, rotated, g.cosR, g.sinR);
            glowOut += kQuadFloats;
        }
        writeQuad(mainOut, qx, qy, w, h, rect, a, rotated, g.cosR, g.sinR);
        mainOut += kQuadFloats;
    }
    // The counts are vertices, five floats each: six per glyph.
    state.mainCount = static_cast<int32_t>(state.mainVertices.size() / kTextVertexFloats);
    state.glowCount = static_cast<int32_t>(state.glowVertices.size() / kTextVertexFloats);
}

} // namespace velmora
