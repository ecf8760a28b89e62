#include "text/svg_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

constexpr size_t kNone = std::string_view::npos;

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isSpaceChar(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view text, size_t pos, std::string_view word) {
    if (pos > text.size() || text.size() - pos < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        if (lowerChar(text[pos + k]) != lowerChar(word[k])) return false;
    }
    return true;
}

size_t lastQuoteIn(std::string_view text) {
    for (size_t i = text.size(); i > 0; --i) {
        if (isQuote(text[i - 1])) return i - 1;
    }
    return kNone;
}

// Matches `\s*=\s*["']([^"']+)["']` at pos and returns where the value starts, or kNone. Knowing
// the last quote of the text answers "is the value closed?" without scanning the value, which
// keeps the searches linear on unterminated values.
size_t matchQuotedValue(std::string_view text, size_t pos, size_t lastQuote) {
    const size_t n = text.size();
    size_t i = pos;
    while (i < n && isSpaceChar(text[i])) ++i;
    if (i >= n || text[i] != '=') return kNone;
    ++i;
    while (i < n && isSpaceChar(text[i])) ++i;
    if (i >= n || !isQuote(text[i])) return kNone;
    ++i;
    if (i >= n || isQuote(text[i]) || lastQuote == kNone || lastQuote <= i) return kNone;
    return i;
}

size_t valueEnd(std::string_view text, size_t valueStart) {
    size_t i = valueStart;
    while (!isQuote(text[i])) ++i;
    return i;
}

// "At least m": the value when it is greater than m, else m (so NaN gives m).
double atLeast(double value, double minimum) {
    return value > minimum ? value : minimum;
}

int32_t clampRasterSide(int32_t side) {
    return std::clamp(side, kSvgRasterMin, kSvgRasterMax);
}

struct EdgeRef {
    uint32_t contour = 0;
    uint32_t point = 0;
    int32_t lastRow = 0;
};

// Rows r whose sampling line r + 0.5 an edge may cross, widened by one row on each side (the
// exact test runs per row) and clipped to the raster. False for edges that never count.
bool edgeRows(const SvgPoint& a, const SvgPoint& b, int32_t height, int32_t& first, int32_t& last) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    if (std::fabs(b.y - a.y) < 0.0001f) return false;
    const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
    const double firstRow = std::max(std::ceil(lo - 0.5) - 1.0, 0.0);
    const double lastRow = std::min(std::ceil(hi - 0.5), static_cast<double>(height - 1));
    if (firstRow > lastRow) return false;
    first = static_cast<int32_t>(firstRow);
    last = static_cast<int32_t>(lastRow);
    return true;
}

} // namespace

std::vector<std::string_view> findSvgPathData(std::string_view text) {
    std::vector<std::string_view> values;
    const size_t n = text.size();
    const size_t lastQuote = lastQuoteIn(text);
    // The first '>' after the current "<path"; still valid for a later "<path" that opens
    // before it, since no '>' lies in between.
    size_t tagEnd = 0;
    size_t pos = 0;
    while (pos < n) {
        const size_t p = text.find('<', pos);
        if (p == kNone) break;
        if (!equalsIgnoringCase(text, p + 1, "path") || (p + 5 < n && isWordChar(text[p + 5]))) {
            pos = p + 1;
            continue;
        }
        if (tagEnd < p + 5) tagEnd = std::min(text.find('>', p + 5), n);
        // The attribute may start anywhere before the tag's first '>'; as with a greedy
        // `[^>]*`, the last d that opens a quoted value wins.
        size_t valueStart = kNone;
        for (size_t q = tagEnd; q > p + 6 && valueStart == kNone;) {
            --q;
            if (lowerChar(text[q]) == 'd' && !isWordChar(text[q - 1]))
                valueStart = matchQuotedValue(text, q + 1, lastQuote);
        }
        if (valueStart == kNone) {
            // No later "<path" before this '>' can do better: it has fewer bytes to search.
            pos = tagEnd;
            continue;
        }
        const size_t end = valueEnd(text, valueStart);
        values.push_back(text.substr(valueStart, end - valueStart));
        pos = std::min(text.find('>', end + 1), n);
    }
    return values;
}

std::string_view findSvgAttribute(std::string_view text, std::string_view name) {
    const size_t lastQuote = lastQuoteIn(text);
    const char first = name.empty() ? '\0' : lowerChar(name[0]);
    for (size_t p = 0; p + name.size() <= text.size(); ++p) {
        if (!name.empty() && lowerChar(text[p]) != first) continue;
        if (!equalsIgnoringCase(text, p, name)) continue;
        const size_t valueStart = matchQuotedValue(text, p + name.size(), lastQuote);
        if (valueStart != kNone)
            return text.substr(valueStart, valueEnd(text, valueStart) - valueStart);
    }
    return {};
}

void svgRasterSize(double aspect, int32_t rasterWidth, int32_t rasterHeight, int32_t& width,
                   int32_t& height) {
    width = clampRasterSide(rasterWidth);
    height = clampRasterSide(rasterHeight);
    // aspect >= 0.001 keeps the fitted height below 4096 / 0.001, well inside int32.
    const long fitted = std::lround(width / atLeast(aspect, 0.001));
    if (height >= fitted) height = static_cast<int32_t>(std::max<long>(fitted, kSvgRasterMin));
}

void fillContoursEvenOdd(const std::vector<SvgContour>& contours, int32_t width, int32_t height,
                         std::vector<uint8_t>& pixels) {
    if (width < 1 || height < 1) return;
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) return;

    // Edges bucketed by the first row they can cross, so each row only tests the edges that
    // span it: the cost follows the drawing's size, not edges x rows.
    std::vector<uint32_t> bucketStart(static_cast<size_t>(height) + 1, 0);
    for (const SvgContour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            int32_t first = 0, last = 0;
            if (edgeRows(contour[i], contour[(i + 1) % contour.size()], height, first, last))
                ++bucketStart[static_cast<size_t>(first) + 1];
        }
    }
    for (size_t r = 1; r < bucketStart.size(); ++r) bucketStart[r] += bucketStart[r - 1];
    std::vector<EdgeRef> edges(bucketStart.back());
    std::vector<uint32_t> fillAt(bucketStart.begin(), bucketStart.end() - 1);
    for (size_t c = 0; c < contours.size(); ++c) {
        const SvgContour& contour = contours[c];
        for (size_t i = 0; i < contour.size(); ++i) {
            int32_t first = 0, last = 0;
            if (edgeRows(contour[i], contour[(i + 1) % contour.size()], height, first, last))
                edges[fillAt[static_cast<size_t>(first)]++] = {static_cast<uint32_t>(c),
                                                               static_cast<uint32_t>(i), last};
        }
    }

    std::vector<EdgeRef> active;
    std::vector<double> crossings;
    for (int32_t r = 0; r < height; ++r) {
        for (uint32_t e = bucketStart[static_cast<size_t>(r)];
             e < bucketStart[static_cast<size_t>(r) + 1]; ++e)
            active.push_back(edges[e]);
        const double sy = r + 0.5;
        crossings.clear();
        for (size_t k = 0; k < active.size();) {
            const EdgeRef edge = active[k];
            if (edge.lastRow < r) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            ++k;
            const SvgContour& contour = contours[edge.contour];
            const SvgPoint& a = contour[edge.point];
            const SvgPoint& b = contour[(edge.point + 1) % contour.size()];
            const double y0 = a.y, y1 = b.y;
            if (std::min(y0, y1) <= sy && sy < std::max(y0, y1))
                crossings.push_back(a.x + (static_cast<double>(b.x) - a.x) * (sy - y0) / (y1 - y0));
        }
        std::sort(crossings.begin(), crossings.end());
        uint8_t* row = pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(width) * 4u;
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const double start = std::min<double>(width, std::max(std::ceil(crossings[k]), 0.0));
            const double end =
                std::min<double>(width - 1, std::max(std::floor(crossings[k + 1]), 0.0));
            if (start <= end) {
                const size_t from = static_cast<size_t>(start);
                const size_t count = static_cast<size_t>(end) - from + 1;
                std::memset(row + from * 4u, 255, count * 4u);
            }
        }
    }
}

bool rasterizeSvgText(std::string_view text, int32_t rasterWidth, int32_t rasterHeight,
                      SvgMask& mask) {
    mask = SvgMask{};
    std::vector<SvgContour> contours;
    for (std::string_view data : findSvgPathData(text)) {
        for (SvgContour& contour : parseSvgPathData(data)) {
            if (contour.size() >= 3) contours.push_back(std::move(contour));
        }
    }
    if (contours.empty()) return false;

    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const std::vector<double> viewBox = scanSvgNumbers(findSvgAttribute(text, "viewBox"));
    if (viewBox.size() >= 4) {
        minX = viewBox[0];
        minY = viewBox[1];
        maxX = viewBox[0] + viewBox[2];
        maxY = viewBox[1] + viewBox[3];
    } else {
        for (const SvgContour& contour : contours) {
            for (const SvgPoint& p : contour) {
                if (p.x < minX) minX = p.x;
                if (p.x > maxX) maxX = p.x;
                if (p.y < minY) minY = p.y;
                if (p.y > maxY) maxY = p.y;
            }
        }
    }
    const double boundsW = atLeast(maxX - minX, 0.001);
    const double boundsH = atLeast(maxY - minY, 0.001);
    svgRasterSize(atLeast(boundsW / boundsH, 0.001), rasterWidth, rasterHeight, mask.width,
                  mask.height);

    const double pad = std::max(std::min(mask.width, mask.height) * 0.03, 4.0);
    const double scale =
        std::min((mask.width - 2.0 * pad) / boundsW, (mask.height - 2.0 * pad) / boundsH);
    // Points that leave float range (or were not finite) become inf/NaN; the fill skips them.
    for (SvgContour& contour : contours) {
        for (SvgPoint& p : contour) {
            p.x = narrowToFloat((p.x - minX) * scale + pad);
            p.y = narrowToFloat((p.y - minY) * scale + pad);
        }
    }
    mask.pixels.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height) * 4u, 0);
    fillContoursEvenOdd(contours, mask.width, mask.height, mask.pixels);
    mask.contourCount = static_cast<int32_t>(contours.size());
    return true;
}

} // namespace velmora
