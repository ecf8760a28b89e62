/*
 * Reads the overlay parameter record from JSON and builds the vertex lists of the lower third and
 * the credit roll. parseTextPanelParams starts from the struct defaults, or the credit roll's
 * placement defaults, and overrides each field the params object holds. placePanel turns the
 * fractional or pixel placement into a rectangle. measurePanelText and drawPanelText walk a text
 * byte by byte and advance a pen by the same rule: space width or glyph advance, plus tracking.
 * Every quad goes through pushQuad as six vertices, with mode 0 for solid fills and 1 for glyphs.
 */
#include "text/text_panel.h"

#include <algorithm>

namespace velmora {

namespace {

// Names the runtime in the default credits shown when a roll lists no entries of its own.
constexpr const char* kRuntimeCreditLabel = "C++17 / OPENGL 3.3 CORE";

// Elements that are not objects are skipped. An entry is kept when at least one of its three texts
// is non-empty after the "\n" conversion. The two default entries are added only when the whole
// list ends up empty.
void readCreditEntries(const JsonValue& params, std::vector<CreditEntry>& entries) {
    for (const JsonValue& element : jsonGet(params, "entries").array) {
        if (element.type != JsonType::Object) continue;
        CreditEntry entry;
        entry.role = toMultiLineText(jsonString(jsonGet(element, "role"), ""));
        entry.name = toMultiLineText(jsonString(jsonGet(element, "name"), ""));
        entry.subtitle = toMultiLineText(jsonString(jsonGet(element, "subtitle"), ""));
        if (!entry.role.empty() || !entry.name.empty() || !entry.subtitle.empty())
            entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        // The aggregate fills role, name and subtitle in that order.
        entries.push_back({"CODE", "NATIVE PLAYER", kRuntimeCreditLabel});
        entries.push_back({"SIGNAL", "QUORBELL", "DEMO SCENE"});
    }
}

// Two triangles (x0, y0) (x1, y0) (x1, y1) and (x0, y0) (x1, y1) (x0, y1); the top edge y0 takes
// texture row vTop, the bottom edge vBottom. Appended in one step, so the list checks its
// capacity once per quad.
void pushQuad(std::vector<PanelVertex>& out, float x0, float y0, float x1, float y1, float u0,
              float vTop, float u1, float vBottom, const ColorValue& color, float alpha,
              float mode) {
    const float r = color.r, g = color.g, b = color.b, a = color.a;
    const PanelVertex quad[6] = {
        {x0, y0, u0, vTop, alpha, r, g, b, a, mode},
        {x1, y0, u1, vTop, alpha, r, g, b, a, mode},
        {x1, y1, u1, vBottom, alpha, r, g, b, a, mode},
        {x0, y0, u0, vTop, alpha, r, g, b, a, mode},
        {x1, y1, u1, vBottom, alpha, r, g, b, a, mode},
        {x0, y1, u0, vBottom, alpha, r, g, b, a, mode},
    };
    out.insert(out.end(), quad, quad + 6);
}

} // namespace

// The credit roll's placement defaults are set before the object check, so a params value that is
// not an object still gets them.
TextPanelParams parseTextPanelParams(const JsonValue& params, bool creditRoll) {
    TextPanelParams p;
    p.creditRoll = creditRoll;
    if (creditRoll) {
        p.x = 0.5f;
        p.y = 0.16f;
        p.width = 0.72f;
        p.height = 0.68f;
        p.padding = 28.0f;
        p.anchor = "center";
    }
    // Returning here skips readCreditEntries, so the entries stay empty rather than getting the
    // defaults.
    if (params.type != JsonType::Object) return p;

    p.fontPath = readStringParam(params, "fontPath", p.fontPath);
    // An empty fontPath falls back to the struct's default path instead of leaving the overlay
    // with no font to look for.
    if (p.fontPath.empty()) p.fontPath = TextPanelParams{}.fontPath;
    p.x = readFloatParam(params, "x", p.x);
    p.y = readFloatParam(params, "y", p.y);
    p.width = readFloatParam(params, "width", p.width);
    p.height = readFloatParam(params, "height", p.height);
    p.padding = readFloatParam(params, "padding", p.padding);
    // Alpha is clamped to [0, 1]; for example, 1.4 becomes 1.
    p.alpha = std::clamp(readFloatParam(params, "alpha", p.alpha), 0.0f, 1.0f);
    p.tracking = readFloatParam(params, "tracking", p.tracking);
    p.anchor = readStringParam(params, "anchor", p.anchor);
    p.panelColor = readColorParam(params, "panelColor", p.panelColor);
    p.accentColor = readColorParam(params, "accentColor", p.accentColor);
    p.lineColor = readColorParam(params, "lineColor", p.lineColor);
    p.textTint = readColorParam(params, "textTint", p.textTint);

    // The title and label become single-line texts, so "A\nB" is shown as "A B"; the subtitle
    // keeps its line breaks.
    p.title = toSingleLineText(readStringParam(params, "title", p.title));
    p.subtitle = toMultiLineText(readStringParam(params, "subtitle", p.subtitle));
    p.label = toSingleLineText(readStringParam(params, "label", p.label));
    p.titleScale = readFloatParam(params, "titleScale", p.titleScale);
    p.subtitleScale = readFloatParam(params, "subtitleScale", p.subtitleScale);
    p.subtitleLineSpacing =
        atLeast(readFloatParam(params, "subtitleLineSpacing", p.subtitleLineSpacing), 0.1f);
    p.labelScale = readFloatParam(params, "labelScale", p.labelScale);
    p.accentWidth = readFloatParam(params, "accentWidth", p.accentWidth);
    p.enterDuration = readFloatParam(params, "enterDuration", p.enterDuration);
    p.enter = readStringParam(params, "enter", p.enter);
    p.showLine = readBoolParam(params, "showLine", p.showLine);
    p.labelColor = readColorParam(params, "labelColor", p.labelColor);

    p.mode = readStringParam(params, "mode", p.mode);
    p.header = toMultiLineText(readStringParam(params, "header", p.header));
    p.align = readStringParam(params, "align", p.align);
    // "panelEnabled" wins when present. Otherwise "showPanel" decides, and the value is true when
    // both keys are absent.
    p.panelEnabled =
        readBoolParam(params, "panelEnabled", readBoolParam(params, "showPanel", true));
    p.showHeader = readBoolParam(params, "showHeader", p.showHeader);
    p.showLines = readBoolParam(params, "showLines", p.showLines);
    p.headerScale = readFloatParam(params, "headerScale", p.headerScale);
    p.roleScale = readFloatParam(params, "roleScale", p.roleScale);
    p.nameScale = readFloatParam(params, "nameScale", p.nameScale);
    // This reads the same "subtitleScale" key as the lower third's subtitleScale, so one value
    // sets both fields.
    p.creditSubtitleScale = readFloatParam(params, "subtitleScale", p.creditSubtitleScale);
    p.lineSpacing = readFloatParam(params, "lineSpacing", p.lineSpacing);
    p.rowSpacing = readFloatParam(params, "rowSpacing", p.rowSpacing);
    p.roleColumnWidth = readFloatParam(params, "roleColumnWidth", p.roleColumnWidth);
    p.scrollSpeed = readFloatParam(params, "scrollSpeed", p.scrollSpeed);
    // Through atLeast, the block duration stays at or above 0.1 and the fade at or above 0, and a
    // NaN becomes that minimum.
    p.blockDuration = atLeast(readFloatParam(params, "blockDuration", p.blockDuration), 0.1f);
    p.fadeDuration = atLeast(readFloatParam(params, "fadeDuration", p.fadeDuration), 0.0f);
    p.headerTint = readColorParam(params, "headerTint", p.headerTint);
    p.roleTint = readColorParam(params, "roleTint", p.roleTint);
    p.nameTint = readColorParam(params, "nameTint", p.nameTint);
    p.subtitleTint = readColorParam(params, "subtitleTint", p.subtitleTint);
    readCreditEntries(params, p.entries);
    return p;
}

// Values in [0, 1] are fractions of the extent and anything else is pixels. On a 1920-wide
// viewport, 0.5 gives 960, 40 stays 40 and 1 gives 1920, so exactly one pixel cannot be written.
float panelPixels(float value, float extent) {
    return (value >= 0.0f && value <= 1.0f) ? value * extent : value;
}

PanelRect placePanel(const TextPanelParams& params, float viewportW, float viewportH) {
    PanelRect rect;
    rect.w = panelPixels(params.width, viewportW);
    rect.h = panelPixels(params.height, viewportH);
    rect.x = panelPixels(params.x, viewportW);
    rect.y = panelPixels(params.y, viewportH);
    // x moves by half the width for "center" and by the full width for "right"; any other string
    // keeps x as the left edge, and y is always the top. With the credit defaults on 1920: x = 960
    // - 1382.4 / 2 = 268.8.
    if (params.anchor == "center") {
        rect.x -= rect.w / 2.0f;
    } else if (params.anchor == "right") {
        rect.x -= rect.w;
    }
    return rect;
}

float panelLineHeight(const ColorFont& font) {
    // Taking the maximum with 1 keeps line steps positive even when both metrics are zero.
    return std::max({font.lineAdvance, static_cast<float>(font.cellHeight), 1.0f});
}

void pushPanelQuad(std::vector<PanelVertex>& out, float x, float y, float w, float h,
                   const ColorValue& color, float alpha) {
    // The negated test also rejects NaN sizes and NaN alpha.
    if (!(w > 0.0f && h > 0.0f && alpha > 0.0f)) return;
    pushQuad(out, x, y, x + w, y + h, 0.0f, 0.0f, 0.0f, 0.0f, color, alpha, 0.0f);
}

// Each counted byte adds its advance plus tracking. endLine removes the last tracking and clamps
// at zero. Two glyphs of advance 20 with tracking -0.5 give 39, then 39.5. Lines holding only
// missing glyphs don't count, and empty text gives 0.
float measurePanelText(const ColorFont& font, const TextPanelParams& params,
                       const std::string& text, float scale) {
    float widest = 0.0f;
    float w = 0.0f;
    bool counted = false;
    auto endLine = [&]() {
        if (counted) {
            w = std::max(w - params.tracking, 0.0f);
            widest = std::max(widest, w);
        }
        w = 0.0f;
        counted = false;
    };
    for (char ch : text) {
        // The unsigned cast keeps bytes of 128 and above as indexes 128 to 255 rather than
        // negative values.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            endLine();
        } else if (c == ' ') {
            w += scale * font.spaceWidth + params.tracking;
            counted = true;
        } else if (font.hasGlyph[c]) {
            w += scale * font.glyphs[c].advance + params.tracking;
            counted = true;
        }
    }
    // The last line has no newline after it, so it is closed here.
    endLine();
    return widest;
}

void drawPanelText(std::vector<PanelVertex>& out, const ColorFont& font,
                   const TextPanelParams& params, const std::string& text, float x, float y,
                   float scale, const ColorValue& tint, float alpha, float lineSpacing) {
    if (alpha <= 0.0f || scale <= 0.0f) return;
    // Each glyph quad is a full scaled cell whatever its advance; the advance only moves the pen.
    const float glyphW = static_cast<float>(font.cellWidth) * scale;
    const float glyphH = static_cast<float>(font.cellHeight) * scale;
    // For example, with a cell height of 32, scale 1 and lineSpacing 1.08, lines step 34.56
    // pixels. Otherwise the params' lineSpacing is raised to at least 1.08, so the credit default
    // 0.9 acts as 1.08.
    const float step = lineSpacing > 0.0f
                           ? static_cast<float>(font.cellHeight) * scale * lineSpacing
                           : panelLineHeight(font) * scale * std::max(params.lineSpacing, 1.08f);
    float penX = x, penY = y;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            penX = x;
            penY += step;
            continue;
        }
        if (c == ' ') {
            penX += scale * font.spaceWidth + params.tracking;
            continue;
        }
        // A byte without a glyph neither draws nor advances, matching measurePanelText.
        if (!font.hasGlyph[c]) continue;
        const ColorGlyph& g = font.glyphs[c];
        // The glyph's vMax goes to the top edge and vMin to the bottom.
        pushQuad(out, penX, penY, penX + glyphW, penY + glyphH, g.uMin, g.vMax, g.uMax, g.vMin,
                 tint, alpha, 1.0f);
        penX += scale * g.advance + params.tracking;
    }
}

} // namespace velmora
