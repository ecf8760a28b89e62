/*
 * Builds and draws the broadcast overlays. Each frame, buildLowerThird, or buildCreditRoll when
 * params.creditRoll is set, refills the state's vertex list with panel quads and glyphs.
 * drawLowerThird then streams that list into the single dynamic vertex store and draws it in one
 * call with normal alpha blending. setupLowerThird must succeed first, because it loads the font
 * texture and creates the store that drawing checks for. releaseLowerThird frees both.
 */
#include "text/lower_third.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "gpu/uniforms.h"
#include "text/credit_roll.h"
#include "text/text_params.h"

namespace velmora {

namespace {

// True when at least one byte is not whitespace. An empty string gives false.
bool hasVisibleByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

// Quads are pushed in drawing order: panel, accent bar, rules, label box, label, title, then
// subtitle. Later quads therefore cover earlier ones.
void buildLowerThird(const TextPanelParams& p, const ColorFont& font, float t, float viewportW,
                     float viewportH, std::vector<PanelVertex>& out) {
    out.clear();
    PanelRect panel = placePanel(p, viewportW, viewportH);

    // Smoothstep entrance; "none" shows everything at once.
    float enter = 1.0f;
    // Smoothstep of t / enterDuration, clamped to [0, 1]. With enterDuration 0.5 and t 0.25,
    // progress is 0.5 and enter is 0.25 × (3 − 1) = 0.5. A negative t gives 0, and a non-positive
    // duration leaves enter at 1.
    if (p.enterDuration > 0.0f) {
        const float progress = std::clamp(t / p.enterDuration, 0.0f, 1.0f);
        enter = progress * progress * (3.0f - 2.0f * progress);
    }
    // At enter 0 the panel starts 35% of the viewport width off its place, 672 px for a 1920 px
    // viewport, and slides back as enter reaches 1. Any other mode keeps the panel in place but
    // still fades it by enter.
    if (p.enter == "slide-left") {
        panel.x -= (1.0f - enter) * viewportW * 0.35f;
    } else if (p.enter == "slide-right") {
        panel.x += (1.0f - enter) * viewportW * 0.35f;
    } else if (p.enter == "none") {
        // This overrides a computed entrance, so "none" neither slides nor fades even when
        // enterDuration is positive.
        enter = 1.0f;
    }

    const float pad = std::max(p.padding, 0.0f);
    const float accent = std::max(p.accentWidth, 0.0f);
    // Entrance times the param opacity. Every quad carries this value, which is why the draw sets
    // uAlpha to 1.
    const float alpha = enter * p.alpha;
    const float cellH = static_cast<float>(font.cellHeight);

    pushPanelQuad(out, panel.x, panel.y, panel.w, panel.h, p.panelColor, alpha);
    if (accent > 0.0f) pushPanelQuad(out, panel.x, panel.y, accent, panel.h, p.accentColor, alpha);
    const float px = panel.x + accent;
    // A 2 px rule along the bottom edge and a fainter 1 px rule along the top, both starting right
    // of the accent bar.
    if (p.showLine) {
        const float lineW = std::max(panel.w - accent, 0.0f);
        pushPanelQuad(out, px, panel.y + panel.h - 2.0f, lineW, 2.0f, p.lineColor, alpha);
        pushPanelQuad(out, px, panel.y, lineW, 1.0f, p.lineColor, alpha * 0.55f);
    }

    const float textX = px + pad;
    // A label of blanks still reserves its height, so the title sits the same with or without
    // visible label text.
    const float labelH = p.label.empty() ? 0.0f : cellH * p.labelScale * 0.82f;
    const float titleY = panel.y + pad + labelH;
    const float labelY = panel.y + pad * 0.55f;

    float subtitleH = 0.0f;
    // The first line counts one cell, and each further line adds cell × scale × spacing. With
    // cellH 32, scale 1, spacing 1.2 and two lines: 32 + 32 × 1.2 = 70.4.
    if (!p.subtitle.empty() && p.subtitleScale > 0.0f) {
        const float lines =
            1.0f + static_cast<float>(std::count(p.subtitle.begin(), p.subtitle.end(), '\n'));
        const float spacing = std::max(p.subtitleLineSpacing, 0.1f);
        subtitleH = cellH * p.subtitleScale +
                    std::max(lines - 1.0f, 0.0f) * cellH * p.subtitleScale * spacing;
    }
    // Below the title, but pulled up so the last subtitle line stays inside the panel.
    const float subtitleY =
        std::min(titleY + cellH * p.titleScale * 0.92f, panel.y + panel.h - pad - subtitleH);

    // The label box extends 7 px left and right of the text and 3 px above and below it.
    if (hasVisibleByte(p.label)) {
        const float labelW = measurePanelText(font, p, p.label, p.labelScale);
        pushPanelQuad(out, textX - 7.0f, labelY - 3.0f, labelW + 14.0f, cellH * p.labelScale + 6.0f,
                      p.labelColor, alpha);
        drawPanelText(out, font, p, p.label, textX, labelY, p.labelScale, p.textTint, alpha * 0.9f,
                      -1.0f);
    }
    // The title and subtitle are always handed to drawPanelText, even when they are empty.
    drawPanelText(out, font, p, p.title, textX, titleY, p.titleScale, p.textTint, alpha, -1.0f);
    drawPanelText(out, font, p, p.subtitle, textX, subtitleY, p.subtitleScale, p.textTint,
                  alpha * 0.88f, p.subtitleLineSpacing);
}

// The instance's own font is loaded after the params are parsed, because the params name its path.
// On failure the vertex store is never created.
bool setupLowerThird(LowerThirdState& state, const JsonValue& params, bool creditRoll,
                     float duration, const std::string& baseDir) {
    state.params = parseTextPanelParams(params, creditRoll);
    state.duration = duration;
    if (!loadColorFont(baseDir, state.params.fontPath, state.font)) return false;

    // A placeholder store; every frame uploads the real list.
    createVertexStore(state.vertexStore, nullptr, 4, GL_DYNAMIC_DRAW, sizeof(PanelVertex),
                      {{0, 2, offsetof(PanelVertex, x)},
                       {1, 2, offsetof(PanelVertex, u)},
                       {2, 1, offsetof(PanelVertex, alpha)},
                       {3, 4, offsetof(PanelVertex, r)},
                       {4, 1, offsetof(PanelVertex, mode)}});
    return true;
}

void drawLowerThird(LowerThirdState& state, GLuint program, float time, float duration,
                    int32_t width, int32_t height) {
    state.time = time;
    state.duration = duration;
    if (state.font.texture == 0 || program == 0 || state.vertexStore.vertexArray == 0) return;
    // Laid out in layout pixels; iResolution below maps them onto the whole render.
    const float w = layoutExtent(width, state.textScale);
    const float h = layoutExtent(height, state.textScale);
    // The credit roll also receives the duration, while the lower third uses only the local time.
    if (state.params.creditRoll) {
        buildCreditRoll(state.params, state.font, time, duration, w, h, state.vertices);
    } else {
        buildLowerThird(state.params, state.font, time, w, h, state.vertices);
    }
    // An empty list changes no GL state.
    if (state.vertices.empty()) return;

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glUseProgram(program);
    setUniformVec2(program, "iResolution", w, h);
    setSampler(program, "uFontTexture", 0);
    // The overlay's opacity is already in every vertex.
    setUniformFloat(program, "uAlpha", 1.0f);
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.font.texture);
    drawStreamedVertices(state.vertexStore, state.vertices.data(),
                         state.vertices.size() * sizeof(PanelVertex),
                         static_cast<GLsizei>(state.vertices.size()));
    gl.glUseProgram(0);
}

// Frees the font and then the store. It leaves the params and vertex list for the next setup to
// overwrite.
void releaseLowerThird(LowerThirdState& state) {
    releaseColorFont(state.font);
    releaseVertexStore(state.vertexStore);
}

} // namespace velmora
