/*
 * Builds the mark's outlines as lists of move, line, cubic and close commands, then turns one part
 * at a time into SVG path text or into flat polygons. Letter contours go through a ContourBuilder
 * whose origin comes from at(), so each letter is drawn in its own 100 by 120 box and shifted into
 * place. The emblem is drawn at the origin, left of the first letter. velmoraMark() assembles the
 * parts, and markPathData() and flattenMarkPart() only read them. Holes are extra contours, so
 * both outputs need an even-odd fill to show them.
 */
#include "velmora_mark.h"

#include <cstdio>

namespace velmora_tools {

namespace {

// ---------------------------------------------------------------------------------------------
// Building contours

constexpr float kLetterLeft = 180.0f;
// The origin of letter i is kLetterLeft + i * kLetterAdvance, so the last letter, index 6, starts
// at 180 + 6 * 118 = 888 and ends at 988, inside kMarkWidth.
constexpr float kLetterAdvance = 118.0f; // 100 units of letter, 18 of gap
// Letters span y 20 to 140, inside kMarkHeight (160).
constexpr float kLetterTop = 20.0f;

// Collects the commands of one contour, offset by the letter's origin.
struct ContourBuilder {
    // Added to every point, both cubic control points included, so shapes are written in
    // letter-local coordinates.
    float ox = 0.0f;
    float oy = 0.0f;
    // Only grows, so every contour starts from a fresh builder (at() or ContourBuilder{}); reusing
    // one would append to the previous outline.
    MarkContour contour;

    ContourBuilder& move(float x, float y) {
        contour.push_back({MarkOp::Move, {{ox + x, oy + y}, {}, {}}});
        return *this;
    }
    ContourBuilder& line(float x, float y) {
        contour.push_back({MarkOp::Line, {{ox + x, oy + y}, {}, {}}});
        return *this;
    }
    ContourBuilder& cubic(float x1, float y1, float x2, float y2, float x, float y) {
        contour.push_back(
            {MarkOp::Cubic, {{ox + x1, oy + y1}, {ox + x2, oy + y2}, {ox + x, oy + y}}});
        return *this;
    }
    MarkContour close() {
        contour.push_back({MarkOp::Close, {}});
        return contour;
    }
};

// Example: at(2) gives ox = 180 + 2 * 118 = 416 and oy = 20, so letter L's point (24, 98) lands at
// (440, 118).
ContourBuilder at(int letterIndex) {
    ContourBuilder b;
    b.ox = kLetterLeft + kLetterAdvance * static_cast<float>(letterIndex);
    b.oy = kLetterTop;
    return b;
}

// A polygon given as x, y pairs.
MarkContour polygon(ContourBuilder b, std::initializer_list<float> xy) {
    const float* v = xy.begin();
    // Values pair up as points: the first point becomes a Move and the other n - 1 become Lines;
    // an odd trailing value is ignored.
    const size_t n = xy.size() / 2;
    b.move(v[0], v[1]);
    for (size_t i = 1; i < n; ++i) b.line(v[2 * i], v[2 * i + 1]);
    return b.close();
}

// A rectangle with quarter-ellipse corners of radius r, drawn clockwise.
MarkContour roundedBox(ContourBuilder b, float x0, float y0, float x1, float y1, float r) {
    const float k = r * 0.5523f; // cubic handle length of a quarter circle
    // Each side runs between tangent points r in from the corners, and each cubic stands in for a
    // quarter circle; with r = 42 the handles are about 23.2 long.
    b.move(x0 + r, y0).line(x1 - r, y0).cubic(x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r);
    b.line(x1, y1 - r).cubic(x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1);
    b.line(x0 + r, y1).cubic(x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r);
    b.line(x0, y0 + r).cubic(x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0);
    return b.close();
}

// Has a vertex straight up and one straight down, centred on (cx, cy); the builder has no offset,
// so coordinates are absolute.
MarkContour hexagon(float cx, float cy, float radius) {
    ContourBuilder b;
    const float h = radius * 0.8660254f; // half the flat-to-flat width
    b.move(cx, cy - radius).line(cx + h, cy - radius * 0.5f).line(cx + h, cy + radius * 0.5f);
    b.line(cx, cy + radius).line(cx - h, cy + radius * 0.5f).line(cx - h, cy - radius * 0.5f);
    return b.close();
}

MarkPart emblem() {
    MarkPart part{"emblem", {}};
    // Under even-odd fill the band between the two hexagons is filled, the inside of the inner one
    // is empty, and the V, lying inside both, is filled again. The outer hexagon spans x about 2.5
    // to 137.5, clear of the first letter at 180.
    part.contours.push_back(hexagon(70.0f, 80.0f, 78.0f));
    part.contours.push_back(hexagon(70.0f, 80.0f, 58.0f));
    part.contours.push_back(
        polygon(ContourBuilder{}, {36, 52, 56, 52, 70, 92, 84, 52, 104, 52, 78, 122, 62, 122}));
    return part;
}

MarkPart letterV(int i) {
    return {"letter-v", {polygon(at(i), {0, 0, 24, 0, 50, 84, 76, 0, 100, 0, 62, 120, 38, 120})}};
}

MarkPart letterE(int i) {
    return {"letter-e", {polygon(at(i), {0,  0,  100, 0,  100, 22, 24,  22, 24,  49,  84, 49,
                                         84, 71, 24,  71, 24,  98, 100, 98, 100, 120, 0,  120})}};
}

MarkPart letterL(int i) {
    return {"letter-l", {polygon(at(i), {0, 0, 24, 0, 24, 98, 100, 98, 100, 120, 0, 120})}};
}

MarkPart letterM(int i) {
    return {"letter-m", {polygon(at(i), {0,  120, 0,  0,  24, 0,  50, 50, 76, 0,  100, 0,  100, 120,
                                         76, 120, 76, 46, 56, 84, 44, 84, 24, 46, 24,  120})}};
}

MarkPart letterO(int i) {
    // The second box is the counter, 24 in from the sides and 22 from top and bottom, with corner
    // radius 20 instead of 42.
    return {"letter-o",
            {roundedBox(at(i), 0, 0, 100, 120, 42), roundedBox(at(i), 24, 22, 76, 98, 20)}};
}

MarkPart letterR(int i) {
    MarkPart part{"letter-r", {}};
    ContourBuilder outer = at(i);
    // The outline goes across the top, round the bowl to (74, 68), out to the foot and back up the
    // stem; the bowl contour below is its hole.
    outer.move(0, 0).line(64, 0).cubic(88, 0, 100, 14, 100, 35).cubic(100, 52, 90, 64, 74, 68);
    outer.line(100, 120).line(74, 120).line(50, 70).line(24, 70).line(24, 120).line(0, 120);
    part.contours.push_back(outer.close());
    ContourBuilder bowl = at(i);
    bowl.move(24, 22).line(62, 22).cubic(72, 22, 76, 28, 76, 35).cubic(76, 42, 72, 48, 62, 48);
    bowl.line(24, 48);
    part.contours.push_back(bowl.close());
    return part;
}

MarkPart letterA(int i) {
    return {"letter-a",
            {polygon(at(i), {0, 120, 38, 0, 62, 0, 100, 120, 75, 120, 67, 94, 33, 94, 25, 120}),
             polygon(at(i), {40, 74, 60, 74, 50, 40})}};
}

MarkPoint cubicPoint(MarkPoint a, MarkPoint b, MarkPoint c, MarkPoint d, float t) {
    const float u = 1.0f - t;
    // Bernstein form: t = 0 returns a, t = 1 returns d, and the four weights sum to 1 for any t.
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::vector<MarkPart> velmoraMark() {
    // Each letter's index sets its x offset through at(), so indices 0 to 6 place the letters left
    // to right.
    return {emblem(),   letterV(0), letterE(1), letterL(2),
            letterM(3), letterO(4), letterR(5), letterA(6)};
}

std::string markPathData(const MarkPart& part) {
    std::string d;
    char buf[128];
    // All contours go into one string, which keeps a hole in the same SVG path as its outline so
    // even-odd fill can cut it. For letterV(0) the text starts "M180.0 20.0 L204.0 20.0".
    for (const MarkContour& contour : part.contours) {
        for (const MarkCommand& c : contour) {
            switch (c.op) {
            case MarkOp::Move:
                snprintf(buf, sizeof buf, "M%.1f %.1f ", c.p[0].x, c.p[0].y);
                break;
            case MarkOp::Line:
                snprintf(buf, sizeof buf, "L%.1f %.1f ", c.p[0].x, c.p[0].y);
                break;
            case MarkOp::Cubic:
                snprintf(buf, sizeof buf, "C%.1f %.1f %.1f %.1f %.1f %.1f ", c.p[0].x, c.p[0].y,
                         c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y);
                break;
            case MarkOp::Close:
                snprintf(buf, sizeof buf, "Z ");
                break;
            }
            d += buf;
        }
    }
    // Each command ends with a space; this drops the last one. A part with no commands yields an
    // empty string.
    if (!d.empty()) d.pop_back();
    return d;
}

std::vector<std::vector<MarkPoint>> flattenMarkPart(const MarkPart& part, int curveSegments) {
    std::vector<std::vector<MarkPoint>> polygons;
    // A count below 1 is raised to 1, so each cubic becomes one straight piece to its end point.
    const int segments = curveSegments < 1 ? 1 : curveSegments;
    for (const MarkContour& contour : part.contours) {
        std::vector<MarkPoint> poly;
        for (const MarkCommand& c : contour) {
            if (c.op == MarkOp::Move || c.op == MarkOp::Line) {
                poly.push_back(c.p[0]);
            } else if (c.op == MarkOp::Cubic && !poly.empty()) {
                const MarkPoint from = poly.back();
                // Starting at s = 1 keeps the start point, already in poly, from repeating. With 4
                // segments t is 0.25, 0.5, 0.75 and 1, the last being exactly the end point.
                for (int s = 1; s <= segments; ++s) {
                    const float t = static_cast<float>(s) / static_cast<float>(segments);
                    poly.push_back(cubicPoint(from, c.p[0], c.p[1], c.p[2], t));
                }
            }
        }
        // Fewer than 3 points enclose no area, so such contours are dropped and the result can
        // hold fewer polygons than the part has contours.
        if (poly.size() >= 3) polygons.push_back(poly);
    }
    return polygons;
}

} // namespace velmora_tools
