// Helpers of the overlay layout tests: a colour font built in memory (10 x 20 cells, space
// advance 5, line advance 20, glyphs for 'A', 'B' and 'C' only, no texture), params built from a
// base object with overrides, and picking quads out of a vertex list.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "config/json.h"

#include "text/color_font.h"
#include "text/text_panel.h"

namespace velmora::test {

inline ColorFont makePanelTestFont() {
    ColorFont font;
    font.cellWidth = 10;
    font.cellHeight = 20;
    font.spaceWidth = 5.0f;
    font.lineAdvance = 20.0f;
    setColorGlyph(font, 'A', {0.0f, 0.5f, 0.25f, 1.0f, 10.0f});
    setColorGlyph(font, 'B', {0.25f, 0.5f, 0.5f, 1.0f, 10.0f});
    setColorGlyph(font, 'C', {0.5f, 0.5f, 0.75f, 1.0f, 10.0f});
    return font;
}

// The members of `overrides` replace or extend those of `base` (both JSON objects): lookups
// find the first of duplicate keys, so plain concatenation would not override anything.
inline JsonValue mergeJson(const std::string& base, const std::string& overrides) {
    JsonValue merged = parseJson(base);
    for (const JsonMember& member : parseJson(overrides).object) {
        auto same = std::find_if(merged.object.begin(), merged.object.end(),
                                 [&](const JsonMember& m) { return m.key == member.key; });
        if (same != merged.object.end())
            same->value = member.value;
        else
            merged.object.push_back(member);
    }
    return merged;
}

inline bool sameColor(const PanelVertex& v, const ColorValue& c) {
    return v.r == c.r && v.g == c.g && v.b == c.b && v.a == c.a;
}

// The quads (first vertex of every six) of the given mode and colour, in list order.
inline std::vector<PanelVertex> quadsOf(const std::vector<PanelVertex>& list, float mode,
                                        const ColorValue& color) {
    std::vector<PanelVertex> quads;
    for (size_t i = 0; i + 5 < list.size(); i += 6) {
        if (list[i].mode == mode && sameColor(list[i], color)) quads.push_back(list[i]);
    }
    return quads;
}

} // namespace velmora::test
