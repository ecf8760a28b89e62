// The Velmora mark: a hexagon emblem with a V cut into it, then the word VELMORA in wide geometric
// capitals. The outlines are kept as drawing commands (move, line, cubic, close) so the same mark
// can be written as SVG path data and flattened into polygons for a raster picture.
// Coordinates are in mark units, y downwards; the whole mark fits kMarkWidth x kMarkHeight.
// Holes are separate contours inside their outline: the mark is meant to be filled even-odd.
//
// Does not: draw anything or touch files; the callers (logogen, imagegen) do.
#pragma once

#include <string>
#include <vector>

namespace velmora_tools {

constexpr float kMarkWidth = 1000.0f;
constexpr float kMarkHeight = 160.0f;

struct MarkPoint {
    float x = 0.0f;
    float y = 0.0f;
};

enum class MarkOp { Move, Line, Cubic, Close };

// One drawing command; a cubic uses all three points (two controls, then the end point).
struct MarkCommand {
    MarkOp op = MarkOp::Move;
    MarkPoint p[3];
};

// One closed outline of the mark.
using MarkContour = std::vector<MarkCommand>;

// A named part of the mark, one SVG path element each: "emblem" and one per letter.
struct MarkPart {
    std::string name;
    std::vector<MarkContour> contours;
};

// Every part of the mark, emblem first, then the letters from left to right.
std::vector<MarkPart> velmoraMark();

// SVG path data of one part ("M x y L x y C ... Z"), coordinates with one decimal.
std::string markPathData(const MarkPart& part);

// The closed polygons of one part, each cubic flattened into `curveSegments` straight pieces.
std::vector<std::vector<MarkPoint>> flattenMarkPart(const MarkPart& part, int curveSegments);

} // namespace velmora_tools
