// SVG path data ("d" attributes) turned into closed polygon outlines: the commands M, L, H, V, C,
// S, Q, T and Z in absolute and relative form, curves flattened into fixed numbers of points.
//
// Tokens are command letters and decimal numbers; every other byte separates them. Malformed data
// never stops the parse: an incomplete parameter group, numbers after Z and unsupported commands
// (arcs included) are skipped up to the next command letter. The scanner is iterative, so path
// data of any length is safe.
//
// Does not: apply transforms, styles or fill rules, or read SVG files (svg_raster.h does).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace velmora {

struct SvgPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A closed outline: the last point connects back to the first.
using SvgContour = std::vector<SvgPoint>;

struct SvgPathToken {
    char command = 0; // the command letter, or 0 for a number
    float value = 0.0f;
};

// Points per flattened curve segment, the end point included.
constexpr int kCubicSegmentPoints = 24;
constexpr int kQuadraticSegmentPoints = 18;

// The nearest float; values beyond float range become infinities of their sign (a plain
// conversion of such a value is undefined behaviour).
float narrowToFloat(double value);

// Length of the decimal number starting at `pos` ([-+]?(\d*\.\d+|\d+\.?)([eE][-+]?\d+)?, the
// first alternative preferred), or 0 when none starts there.
size_t matchSvgNumber(std::string_view text, size_t pos);

// Every number of `text`, left to right, converted as decimal (used for attribute lists).
std::vector<double> scanSvgNumbers(std::string_view text);

// The command letters and numbers of path data, in order.
std::vector<SvgPathToken> tokenizeSvgPath(std::string_view data);

// The outlines of path data, in order; outlines of fewer than three points are dropped.
std::vector<SvgContour> parseSvgPathData(std::string_view data);

} // namespace velmora
