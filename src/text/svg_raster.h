// Turns the text of an SVG file into an all-or-nothing coverage mask: the "d" attribute of every
// path element is parsed (svg_path.h), the outlines are fitted into the raster by the "viewBox"
// (or by their own bounds) and filled with the even-odd rule, so overlaps and inner outlines cut
// holes. Covered pixels are (255, 255, 255, 255), the rest (0, 0, 0, 0); rows run from the top
// of the drawing (smallest SVG y) to the bottom.
//
// The file scans are hand-written and linear, so files of many megabytes are safe; the raster is
// capped at 4096 x 4096 whatever the file or the request says.
// Does not: read files, log, anti-alias, or honour transforms, styles, fill rules and arcs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/svg_path.h"

namespace velmora {

constexpr int32_t kSvgRasterMin = 64;
constexpr int32_t kSvgRasterMax = 4096;

struct SvgMask {
    std::vector<uint8_t> pixels; // width x height RGBA, top row first
    int32_t width = 0;
    int32_t height = 0;
    int32_t contourCount = 0;
};

// The "d" values of the path elements, in file order: for each "<path" tag, the value of the
// last d attribute (either letter case, either quote) that starts before the tag's first '>'.
std::vector<std::string_view> findSvgPathData(std::string_view text);

// The value of the first `name = "value"` anywhere in the text, the name compared ignoring case;
// empty when there is none (a value is never empty).
std::string_view findSvgAttribute(std::string_view text, std::string_view name);

// The raster for a drawing of the given aspect: the requested size clamped to [64, 4096]; a
// wide drawing shrinks the height to its aspect (never below 64).
void svgRasterSize(double aspect, int32_t rasterWidth, int32_t rasterHeight, int32_t& width,
                   int32_t& height);

// Sets the pixels inside the contours (even-odd, sampled at pixel centres along each row) to
// opaque white. `pixels` holds width x height RGBA pixels; contours are in pixel units.
void fillContoursEvenOdd(const std::vector<SvgContour>& contours, int32_t width, int32_t height,
                         std::vector<uint8_t>& pixels);

// Rasterises the paths of an SVG text into a mask of at most rasterWidth x rasterHeight.
// False when the text has no outline of three or more points; the mask is then left empty.
bool rasterizeSvgText(std::string_view text, int32_t rasterWidth, int32_t rasterHeight,
                      SvgMask& mask);

} // namespace velmora
