/*
 * Lays out the credit roll as panel vertices, rebuilt from nothing on each call. buildCreditRoll
 * places the panel and draws its background, the two rule lines and the header, then fills one
 * RowLayout that every row of the frame shares and hands each row to drawCreditRow. In "blocks"
 * mode creditBlockAt picks one entry and its fade, and that entry is centred in the content band.
 * In any other mode creditScrollOffset wraps a scroll distance over one cycle of all rows plus the
 * band height. The creditRollFade factor multiplies into every alpha drawn.
 */
#include "text/credit_roll.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Everything a row needs that stays fixed for the frame.
struct RowLayout {
    float contentX = 0.0f;
    float contentW = 0.0f;
    // Width of the role column; the role's right edge sits at contentX + roleColW.
    float roleColW = 0.0f;
    // Where names start in the left-aligned layout: after the role column plus a gap.
    float nameX = 0.0f;
    float lineH = 0.0f;
};

// Centred rows draw only the name and the subtitle, each centred in contentW, and the role is not
// drawn. Otherwise the role is right-aligned in the role column, never starting left of contentX,
// and the name starts at row.nameX.
void drawCreditRow(std::vector<PanelVertex>& out, const TextPanelParams& p, const ColorFont& font,
                   const RowLayout& row, const CreditEntry& entry, float rowTop, float alpha) {
    const bool centered = p.align == "center";
    const float cellH = static_cast<float>(font.cellHeight);
    float nameX = row.nameX;
    if (centered) {
        nameX = row.contentX +
                (row.contentW - measurePanelText(font, p, entry.name, p.nameScale)) * 0.5f;
    } else {
        const float roleW = measurePanelText(font, p, entry.role, p.roleScale);
        // The role is lowered by (nameScale - roleScale) x cellHeight x 0.42, so a smaller role
        // sits nearer the name's middle. With nameScale 1, roleScale 0.6 and cellHeight 32 it
        // moves 0.4 x 32 x 0.42 = 5.376 pixels down. It is drawn at 0.86 of the row's alpha.
        drawPanelText(out, font, p, entry.role, row.contentX + std::max(row.roleColW - roleW, 0.0f),
                      rowTop + (p.nameScale - p.roleScale) * cellH * 0.42f, p.roleScale, p.roleTint,
                      alpha * 0.86f, -1.0f);
    }
    drawPanelText(out, font, p, entry.name, nameX, rowTop, p.nameScale, p.nameTint, alpha, -1.0f);
    if (entry.subtitle.empty()) return;
    // The subtitle sits one name line below the row top, with a spacing factor of at least 1.08 so
    // the two lines never overlap.
    const float subY = rowTop + row.lineH * p.nameScale * std::max(p.lineSpacing, 1.08f);
    const float subX =
        centered ? row.contentX + (row.contentW - measurePanelText(font, p, entry.subtitle,
                                                                   p.creditSubtitleScale)) *
                                      0.5f
                 : row.nameX;
    drawPanelText(out, font, p, entry.subtitle, subX, subY, p.creditSubtitleScale, p.subtitleTint,
                  alpha * 0.82f, -1.0f);
}

} // namespace

// A duration of 0.1 or less counts as 0.1. With t 1, duration 10 and fadeDuration 2, the result is
// min(clamp01(0.5), clamp01(4.5)) = 0.5.
float creditRollFade(float t, float duration, float fadeDuration) {
    const float d = duration > 0.1f ? duration : 0.1f;
    // Written as a negation so that a NaN fadeDuration also gives full opacity.
    if (!(fadeDuration > 0.0f)) return 1.0f;
    return std::min(clamp01(t / fadeDuration), clamp01((d - t) / fadeDuration));
}

CreditBlock creditBlockAt(float t, float blockDuration, float fadeDuration, int32_t entryCount) {
    CreditBlock block;
    // Negative times count as 0, so the first block shows before the effect starts.
    const float tc = std::max(t, 0.0f);
    // Wrapped in double before the conversion, so no time converts out of int range.
    const float blocks = std::floor(tc / blockDuration);
    // With t 25, blockDuration 4 and 3 entries: blocks = 6 and 6 mod 3 = 0, so entry 0 shows;
    // local = 1 and, with fadeDuration 0.5, fade = min(1, 6 clamped to 1) = 1. A non-finite result
    // falls back to index 0.
    const double wrapped =
        std::fmod(static_cast<double>(blocks), static_cast<double>(std::max(entryCount, 1)));
    block.index = std::isfinite(wrapped) ? static_cast<int32_t>(wrapped) : 0;
    const float local = std::fmod(tc, blockDuration);
    if (fadeDuration > 0.0f)
        block.fade = std::min(clamp01(local / fadeDuration),
                              clamp01((blockDuration - local) / fadeDuration));
    return block;
}

// fmod keeps the sign of scrollSpeed x t, so a negative speed gives a negative offset.
float creditScrollOffset(float t, float scrollSpeed, float cycle) {
    return cycle > 0.0f ? std::fmod(scrollSpeed * t, cycle) : 0.0f;
}

void buildCreditRoll(const TextPanelParams& p, const ColorFont& font, float t, float duration,
                     float viewportW, float viewportH, std::vector<PanelVertex>& out) {
    out.clear();
    const PanelRect panel = placePanel(p, viewportW, viewportH);
    // A padding between 0 and 1 is a fraction of the smaller viewport side; anything else is
    // pixels. For example, 0.05 in 1920 x 1080 gives 54 pixels.
    const float pad = (p.padding >= 0.0f && p.padding <= 1.0f)
                          ? p.padding * std::min(viewportW, viewportH)
                          : p.padding;
    const float alpha = creditRollFade(t, duration, p.fadeDuration) * p.alpha;

    if (p.panelEnabled) pushPanelQuad(out, panel.x, panel.y, panel.w, panel.h, p.panelColor, alpha);
    if (p.showLines) {
        // Two 2-pixel rules, inset by the padding and placed pad x 0.65 from the top and bottom
        // edges.
        pushPanelQuad(out, panel.x + pad, panel.y + pad * 0.65f, panel.w - 2.0f * pad, 2.0f,
                      p.lineColor, alpha);
        pushPanelQuad(out, panel.x + pad, panel.y + panel.h - pad * 0.65f, panel.w - 2.0f * pad,
                      2.0f, p.lineColor, alpha);
    }

    RowLayout row;
    row.contentX = panel.x + pad;
    row.lineH = panelLineHeight(font);
    float headerH = 0.0f;
    if (p.showHeader) {
        const float headerW = measurePanelText(font, p, p.header, p.headerScale);
        drawPanelText(out, font, p, p.header, panel.x + (panel.w - headerW) * 0.5f, panel.y + pad,
                      p.headerScale, p.headerTint, alpha, -1.0f);
        // The header's height includes a gap of pad x 0.7 before the content band.
        headerH = row.lineH * p.headerScale + pad * 0.7f;
    }

    const float contentTop = panel.y + pad + headerH;
    const float contentBottom = panel.y + panel.h - pad;
    // At least 1 pixel, so the scroll cycle below stays positive even for a tiny panel.
    const float contentH = std::max(contentBottom - contentTop, 1.0f);
    row.contentW = std::max(panel.w - 2.0f * pad, 1.0f);
    // A value of 1 or less is a fraction of contentW, with negatives clamped to 0; a larger value
    // is pixels.
    row.roleColW =
        p.roleColumnWidth <= 1.0f ? clamp01(p.roleColumnWidth) * row.contentW : p.roleColumnWidth;
    // The gap is at least 10 pixels: cellWidth 32 at nameScale 1 gives 14.4.
    row.nameX = row.contentX + row.roleColW +
                std::max(static_cast<float>(font.cellWidth) * p.nameScale * 0.45f, 10.0f);
    // A row is as tall as the larger of its two line terms, plus rowSpacing.
    const float rowH = std::max(row.lineH * p.creditSubtitleScale * std::max(p.lineSpacing, 1.08f),
                                row.lineH * p.nameScale) +
                       p.rowSpacing;

    const int32_t entryCount = static_cast<int32_t>(p.entries.size());
    if (p.mode == "blocks") {
        // With no entries, blocks mode shows only the panel, the rules and the header.
        if (entryCount == 0) return;
        const CreditBlock block = creditBlockAt(t, p.blockDuration, p.fadeDuration, entryCount);
        drawCreditRow(out, p, font, row, p.entries[static_cast<size_t>(block.index)],
                      contentTop + contentH * 0.5f - rowH * 0.5f, block.fade * alpha);
        return;
    }
    // One cycle is every row plus the band's height. With 5 rows of 40 pixels and a band of 300
    // pixels it is 500, and at offset 0 the first row starts at the band's bottom edge.
    const float cycle = static_cast<float>(std::max(entryCount, 1)) * rowH + contentH;
    float y = contentTop + contentH - creditScrollOffset(t, p.scrollSpeed, cycle);
    // Two passes, so the head of the list follows its tail into view without a gap. Rows that
    // touch the band are drawn whole; nothing clips them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const CreditEntry& entry : p.entries) {
            // A row is drawn when any part of it overlaps the band.
            if (y + rowH >= contentTop && y <= contentTop + contentH)
                drawCreditRow(out, p, font, row, entry, y, alpha);
            y += rowH;
        }
    }
}

} // namespace velmora
