// Draws the pictures of the demo show, all from code:
//   Logo.png     1024 x 512  the Velmora mark in chrome over a dark glow (the fallback image)
//   tile.png      256 x 256  a seamless tile of emblems for the rotozoomers
//   nebula.png   1024 x 512  a wide deep-space nebula with stars
//   poster.png    512 x 768  a tall retro poster: striped sun, mountains, a neon floor grid
//   planet.png    512 x 512  a ringed planet on a transparent background
//   city.png     1024 x 576  a night skyline with lit windows and a reflection
// Usage: velmora-imagegen <images folder>   (the folder must exist)
// Everything is deterministic: the same build writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "velmora_mark.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Types

struct Color {
    // Alpha defaults to 1, so a default Color and every rgb() result are opaque; only drawPlanet
    // builds colours with alpha below 1.
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

Color rgb(float r, float g, float b) {
    return {r, g, b, 1.0f};
}
// The sum keeps the left operand's alpha and ignores the right one's. Additive glows and tints
// therefore never change opacity.
Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a};
}
// Scaling touches only the colour channels, so darkening a pixel keeps its opacity.
Color operator*(Color x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a};
}
// Alpha is blended along with the colour. A t outside 0..1 extrapolates instead of clamping.
Color lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color> pixels;

    // Every pixel starts as a default Color, opaque black. The count is computed in size_t so the
    // width times height product is not formed in int.
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    // No bounds check. Callers keep x and y inside the image; addStars tests its cross arms before
    // writing.
    Color& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A coverage mask in 0..1.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    // All coverage starts at 0; rasterize only ever adds to it.
    Mask(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}
    // Reads outside the mask repeat the nearest border value. blur relies on this at the edges,
    // and drawTile relies on it when it reads the shade 3 pixels away from the cell.
    float at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return values[static_cast<size_t>(y) * width + x];
    }
};

using Polygon = std::vector<velmora_tools::MarkPoint>;

// ---------------------------------------------------------------------------------------------
// Internal helpers

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float smoothstep(float a, float b, float v) {
    // The ramp rises from 0 at a to 1 at b. With a greater than b it falls instead:
    // smoothstep(1.0, 0.985, d) gives 1 for d up to 0.985 and 0 at d = 1.
    const float t = clamp01((v - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}
// Unlike a cast, this stays in [0, 1) for negatives: fractf(-0.25) is 0.75, so repeating patterns
// continue across zero.
float fractf(float v) {
    return v - std::floor(v);
}

// A pure integer mixer with no state, so equal inputs always give equal outputs. This is what
// keeps every picture the same from run to run.
uint32_t hashInt(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Each coordinate is multiplied by its own constant before the xor with the seed, so (x, y) and
// (y, x) give different values. Dividing by the largest uint32_t value maps the hash into [0, 1].
float hash2(int x, int y, uint32_t seed) {
    return static_cast<float>(hashInt(static_cast<uint32_t>(x) * 73856093u ^
                                      static_cast<uint32_t>(y) * 19349663u ^ seed)) /
           4294967295.0f;
}

// Value noise on an integer lattice, wrapping with `period` cells when period > 0.
float valueNoise(float x, float y, uint32_t seed, int period = 0) {
    // floor rather than truncation, so negative inputs land in the lower cell: x = -0.3 gives ix =
    // -1 and fx = 0.7.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - std::floor(x), fy = y - std::floor(y);
    auto cell = [&](int cx, int cy) {
        if (period > 0) {
            // Double modulo gives a non-negative cell for negative indices: cx = -1 with period 4
            // gives ((-1 % 4) + 4) % 4 = 3.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return hash2(cx, cy, seed);
    };
    // Smoothstep weights make the blend's slope zero at cell borders, so no creases appear along
    // lattice lines.
    const float ux = fx * fx * (3.0f - 2.0f * fx), uy = fy * fy * (3.0f - 2.0f * fy);
    const float a = cell(ix, iy), b = cell(ix + 1, iy), c = cell(ix, iy + 1),
                d = cell(ix + 1, iy + 1);
    // Bilinear blend: the top pair a and b and the bottom pair c and d are interpolated by ux,
    // then the two results by uy. The output stays within the range of the four corner values,
    // inside [0, 1].
    return (a + (b - a) * ux) + ((c + (d - c) * ux) - (a + (b - a) * ux)) * uy;
}

// Octaves need to be at least 1, since norm would otherwise be 0. With 4 octaves the amplitudes
// 0.5, 0.25, 0.125 and 0.0625 sum to norm = 0.9375, and dividing by it keeps the result in [0, 1].
float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x = x * 2.03f + 17.1f;
        y = y * 2.03f + 9.7f;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Even-odd coverage of polygons, 4 x 4 samples per pixel, through scanline spans.
Mask rasterize(const std::vector<Polygon>& polygons, int width, int height) {
    // Each pixel gets 4 x 4 samples, and each sample inside a span adds 1/16, so a fully covered
    // pixel reaches exactly 1.
    constexpr int kSub = 4;
    Mask mask(width, height);
    std::vector<float> crossings;
    for (int sy = 0; sy < height * kSub; ++sy) {
        // Sample rows sit at sub-row centres: sy = 0 tests y = 0.125.
        const float y = (static_cast<float>(sy) + 0.5f) / kSub;
        crossings.clear();
        for (const Polygon& poly : polygons) {
            for (size_t i = 0; i < poly.size(); ++i) {
                const auto& p0 = poly[i];
                const auto& p1 = poly[(i + 1) % poly.size()];
                // The half-open test [min, max) counts a vertex shared by two edges once and skips
                // horizontal edges entirely. That is why the division below never has p1.y equal
                // to p0.y.
                if ((p0.y <= y && y < p1.y) || (p1.y <= y && y < p0.y)) {
                    crossings.push_back(p0.x + (p1.x - p0.x) * (y - p0.y) / (p1.y - p0.y));
                }
            }
        }
        // After sorting, crossings pair up as inside spans (0 to 1, 2 to 3, and so on), which
        // gives even-odd filling. A hole polygon inside another one cancels out and stays empty.
        std::sort(crossings.begin(), crossings.end());
        const int row = sy / kSub;
        // With an odd count, the last unpaired crossing is ignored.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Sample sx sits at (sx + 0.5) / kSub; take those inside [a, b).
            const int first = std::max(0, static_cast<int>(std::ceil(crossings[i] * kSub - 0.5f)));
            // The exclusive end, found the same way and clamped to the row's sample count.
            const int last =
                std::min(width * kSub, static_cast<int>(std::ceil(crossings[i + 1] * kSub - 0.5f)));
            for (int sx = first; sx < last; ++sx) {
                // sx / kSub is the pixel column that holds the sample.
                mask.values[static_cast<size_t>(row) * width + sx / kSub] += 1.0f / (kSub * kSub);
            }
        }
    }
    return mask;
}

// The whole Velmora mark (or only its emblem), scaled and placed in pixels.
std::vector<Polygon> markPolygons(float scale, float ox, float oy, bool emblemOnly) {
    std::vector<Polygon> out;
    for (const auto& part : velmora_tools::velmoraMark()) {
        // With emblemOnly, only the part named "emblem" is kept; otherwise every part is.
        if (emblemOnly && part.name != "emblem") continue;
        // poly is a copy, so transforming it leaves the shared mark data untouched. Points go from
        // mark units to pixels: scale first, then offset.
        for (Polygon poly : velmora_tools::flattenMarkPart(part, 16)) {
            for (auto& p : poly) {
                p.x = ox + p.x * scale;
                p.y = oy + p.y * scale;
            }
            out.push_back(poly);
        }
    }
    return out;
}

// Three passes of a box blur approximate a gaussian glow.
Mask blur(const Mask& in, int radius) {
    // a holds the current result and b the horizontal pass. Each pass blurs along x into b, then
    // along y back into a, so the output is in a.
    Mask a = in, b(in.width, in.height);
    // Each box averages 2 * radius + 1 samples. Because reads past the edge repeat the border, the
    // weights still sum to 1 there.
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k) s += a.at(x + k, y);
                b.values[static_cast<size_t>(y) * a.width + x] = s * norm;
            }
        }
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                float s = 0.0f;
                for (int k = -radius; k <= radius; ++k) s += b.at(x, y + k);
                a.values[static_cast<size_t>(y) * a.width + x] = s * norm;
            }
        }
    }
    return a;
}

// Chrome for the mark: cold sky at the top, a bright horizon line, warm ground below.
Color chrome(float v) {
    // Three bands by v: cyan to near white over 0 to 0.5, a dark purple band from 0.5 to 0.56,
    // then pink to orange up to 1. For example, v = 0.53 gives the middle of the purple band.
    if (v < 0.5f) return lerp(rgb(0.35f, 0.85f, 1.0f), rgb(0.95f, 1.0f, 1.0f), v * 2.0f);
    if (v < 0.56f) return lerp(rgb(0.2f, 0.1f, 0.35f), rgb(0.55f, 0.2f, 0.6f), (v - 0.5f) / 0.06f);
    return lerp(rgb(1.0f, 0.35f, 0.8f), rgb(1.0f, 0.75f, 0.35f), (v - 0.56f) / 0.44f);
}

// Adds a sprinkling of stars; `density` is the chance of a star per pixel.
void addStars(Image& img, float density, uint32_t seed, float maxY = 1.0f) {
    // maxY limits stars to the upper fraction of rows: 0.35 of 768 rows is the top 268.
    for (int y = 0; y < static_cast<int>(img.height * maxY); ++y) {
        for (int x = 0; x < img.width; ++x) {
            const float h = hash2(x, y, seed);
            if (h < density) {
                // Brightness runs from 0.4 to 1. Tint and brightness use other seeds than the
                // presence test, so they do not follow from it.
                const float b = 0.4f + 0.6f * hash2(x, y, seed + 7u);
                const Color tint =
                    lerp(rgb(0.7f, 0.8f, 1.0f), rgb(1.0f, 0.9f, 0.75f), hash2(x, y, seed + 9u));
                img.at(x, y) = img.at(x, y) + tint * b;
                // Only stars with b above 0.9 (about one star in six) get cross arms. Those fall
                // off as 1/|k|: 0.35 b at one pixel away and 0.175 b at two.
                if (b > 0.9f) {
                    for (int k = -2; k <= 2; ++k) {
                        if (k == 0) continue;
                        const float f = b * 0.35f / static_cast<float>(std::abs(k));
                        // Only the arms need bounds tests; the centre pixel is always inside from
                        // the loops.
                        if (x + k >= 0 && x + k < img.width)
                            img.at(x + k, y) = img.at(x + k, y) + tint * f;
                        if (y + k >= 0 && y + k < img.height)
                            img.at(x, y + k) = img.at(x, y + k) + tint * f;
                    }
                }
            }
        }
    }
}

bool writePng(const std::string& path, const Image& img) {
    // 8-bit RGBA, 4 bytes per pixel, in the same row-major order as the pixels.
    std::vector<unsigned char> bytes(static_cast<size_t>(img.width) * img.height * 4);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const Color& c = img.pixels[i];
        // Additive glows can exceed 1, so each channel is clamped before rounding, and brighter
        // values saturate at 255.
        bytes[i * 4 + 0] = static_cast<unsigned char>(std::lround(clamp01(c.r) * 255.0f));
        bytes[i * 4 + 1] = static_cast<unsigned char>(std::lround(clamp01(c.g) * 255.0f));
        bytes[i * 4 + 2] = static_cast<unsigned char>(std::lround(clamp01(c.b) * 255.0f));
        bytes[i * 4 + 3] = static_cast<unsigned char>(std::lround(clamp01(c.a) * 255.0f));
    }
    // The row stride is width * 4 bytes. A zero return from stb_image_write means the file was not
    // written.
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, bytes.data(), img.width * 4))
        return false;
    printf("[IMAGE] wrote %s (%dx%d)\n", path.c_str(), img.width, img.height);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pictures

Image drawLogo() {
    const int w = 1024, h = 512;
    Image img(w, h);
    // The mark spans 86% of the image width; ox and oy centre it both ways.
    const float scale = 0.86f * static_cast<float>(w) / velmora_tools::kMarkWidth;
    const float ox = (w - velmora_tools::kMarkWidth * scale) * 0.5f;
    const float oy = (h - velmora_tools::kMarkHeight * scale) * 0.5f;
    const Mask mark = rasterize(markPolygons(scale, ox, oy, false), w, h);
    // The glow is a blurred copy of the coverage, so it spreads a soft halo around the letters.
    const Mask glow = blur(mark, 9);
    // The chrome gradient spans from 20 to 140 mark units below the mark's top. Pixels above or
    // below it get the end colours through clamp01.
    const float top = oy + 20.0f * scale, bottom = oy + 140.0f * scale;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = (x - w * 0.5f) / w, dy = (y - h * 0.5f) / h;
            // The vignette is 1 at the centre and falls off faster vertically, because dy is
            // weighted twice as much as dx.
            const float vignette = std::exp(-(dx * dx * 3.0f + dy * dy * 6.0f) * 2.0f);
            Color bg = lerp(rgb(0.01f, 0.01f, 0.03f), rgb(0.07f, 0.04f, 0.16f), vignette);
            // A faint floor grid under the mark.
            if (y > h * 0.7f) {
                // depth runs from 0 at 70% of the height to 1 at the bottom.
                const float depth = (y - h * 0.7f) / (h * 0.3f);
                // Column lines are spaced (40 + 600 (1 - depth)) / 8 pixels apart: 80 px at depth
                // 0, narrowing to 5 px at the bottom.
                const float gx = std::fabs(
                    fractf((x - w * 0.5f) / (40.0f + 600.0f * (1.0f - depth)) * 8.0f) - 0.5f);
                // sqrt(depth) spreads the six horizontal lines further apart towards the bottom.
                const float gy = std::fabs(fractf(std::sqrt(depth) * 6.0f) - 0.5f);
                // |fract - 0.5| is near 0.5 only next to a line, so the narrow smoothsteps select
                // thin lines.
                const float line =
                    std::max(smoothstep(0.45f, 0.5f, gx), smoothstep(0.44f, 0.5f, gy));
                bg = bg + rgb(0.6f, 0.15f, 0.8f) * (line * depth * 0.35f);
            }
            const float g = glow.at(x, y);
            Color c =
                bg + rgb(0.15f, 0.55f, 1.0f) * (g * 0.9f) + rgb(0.9f, 0.2f, 0.8f) * (g * g * 0.6f);
            const float m = mark.at(x, y);
            // Blending by coverage m anti-aliases the letter edges.
            if (m > 0.0f) c = lerp(c, chrome(clamp01((y - top) / (bottom - top))), m);
            img.at(x, y) = c;
        }
    }
    return img;
}

Image drawTile() {
    // Four 128 px cells in a 2 x 2 grid, each with its own colour pair.
    const int w = 256, h = 256, cell = 128;
    Image img(w, h);
    // The emblem alone is 140 x 160 mark units; it fills most of a cell.
    const float scale = 0.62f;
    // The emblem is centred at (64, 64) in a single cell-sized mask, which every cell reuses.
    const Mask emblem = rasterize(
        markPolygons(scale, 64.0f - 70.0f * scale, 64.0f - 80.0f * scale, true), cell, cell);
    const Mask shade = blur(emblem, 3);
    const Color pairs[4][2] = {{rgb(0.05f, 0.35f, 0.45f), rgb(0.3f, 1.0f, 0.95f)},
                               {rgb(0.3f, 0.05f, 0.4f), rgb(1.0f, 0.45f, 0.95f)},
                               {rgb(0.45f, 0.18f, 0.02f), rgb(1.0f, 0.8f, 0.3f)},
                               {rgb(0.05f, 0.1f, 0.4f), rgb(0.5f, 0.7f, 1.0f)}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x % cell, cy = y % cell;
            // which runs 0 for the top left cell, 1 top right, 2 bottom left and 3 bottom right.
            const int which = (x / cell) + 2 * (y / cell);
            const Color base = pairs[which][0], hi = pairs[which][1];
            // Bevelled square: light from the top left.
            const float ex = std::min(cx, cell - 1 - cx), ey = std::min(cy, cell - 1 - cy);
            const float edge = std::min(ex, ey);
            // The face is brighter towards the top left: at (0, 0) the weight is 1, giving base *
            // 1.6.
            Color c = lerp(base, base * 1.6f, 1.0f - (cx + cy) / (2.0f * cell));
            if (edge < 6.0f) {
                // Inside the 6 px bevel, the strip is lit when the nearest edge is the left or top
                // one, and darkened otherwise.
                const bool lit =
                    (cx < cell - 1 - cx && ex <= ey) || (cy < cell - 1 - cy && ey < ex);
                c = lit ? lerp(c, hi, 0.6f) : c * 0.45f;
            }
            // Diagonal stripes along cx - cy, with a period of 2π / 0.35, about 18 px.
            const float stripes = 0.5f + 0.5f * std::sin((cx - cy) * 0.35f);
            c = c + hi * (stripes * 0.05f);
            const float m = emblem.at(cx, cy);
            const float s = shade.at(cx + 3, cy + 3);
            c = c * (1.0f - s * 0.5f);
            // The emblem takes the cell's highlight colour, lightened towards white by up to 35%
            // at the top of the cell.
            c = lerp(c, lerp(hi, rgb(1, 1, 1), 0.35f * (1.0f - cy / float(cell))), m);
            img.at(x, y) = c;
        }
    }
    return img;
}

Image drawNebula() {
    const int w = 1024, h = 512;
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Both axes are divided by h so noise features stay square; u spans 0 to 2.
            const float u = static_cast<float>(x) / h, v = static_cast<float>(y) / h;
            // Domain warp: the warp value displaces the sample points of n1 and n2, bending the
            // clouds into swirls.
            const float warp = fbm(u * 2.0f, v * 2.0f, 11u, 4);
            const float n1 = fbm(u * 2.5f + warp * 1.8f, v * 2.5f - warp, 23u, 6);
            const float n2 = fbm(u * 4.0f - warp, v * 4.0f + warp * 1.3f, 37u, 5);
            // A Gaussian band around a wavy centre line v = 0.5 + 0.18 sin(1.7 u) concentrates the
            // nebula in a diagonal sweep.
            const float band =
                std::exp(-std::pow((v - 0.5f - 0.18f * std::sin(u * 1.7f)) * 2.6f, 2.0f));
            const float dust = smoothstep(0.35f, 0.8f, n1) * (0.35f + 0.9f * band);
            const float hot = smoothstep(0.55f, 0.85f, n2) * band;
            Color c = rgb(0.01f, 0.01f, 0.03f);
            c = c + lerp(rgb(0.1f, 0.05f, 0.35f), rgb(0.1f, 0.45f, 0.75f), n2) * (dust * 0.9f);
            c = c + lerp(rgb(0.9f, 0.25f, 0.6f), rgb(1.0f, 0.75f, 0.5f), hot) * (hot * 0.7f);
            // Dark dust lanes dim the image only inside the band, by up to 60%.
            const float dark = smoothstep(0.55f, 0.75f, fbm(u * 6.0f, v * 6.0f, 51u, 4));
            c = c * (1.0f - dark * 0.6f * band);
            img.at(x, y) = c;
        }
    }
    // At 0.0025 per pixel, the 524,288 pixels get about 1,311 stars on average.
    addStars(img, 0.0025f, 77u);
    return img;
}

Image drawPoster() {
    const int w = 512, h = 768;
    Image img(w, h);
    // The horizon sits at 476 px (62% of 768). Sky is drawn above it and floor below it.
    const float horizon = h * 0.62f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color c;
            if (y < horizon) {
                // t runs from 0 at the top to 1 at the horizon. Squaring it keeps the upper sky
                // dark for longer.
                const float t = y / horizon;
                c = lerp(rgb(0.05f, 0.02f, 0.15f), rgb(0.55f, 0.1f, 0.45f), t * t);
                c = lerp(c, rgb(1.0f, 0.45f, 0.25f), smoothstep(0.8f, 1.0f, t) * 0.6f);
                // The sun, striped towards its lower edge.
                const float dx = x - w * 0.5f, dy = y - horizon * 0.72f;
                const float r = std::sqrt(dx * dx + dy * dy), radius = w * 0.3f;
                // local runs from 0 at the sun's top to 1 at its bottom.
                const float local = (dy + radius) / (2.0f * radius);
                const float stripe = fractf(local * 9.0f);
                // Gaps appear only in the lower half and widen downwards: at local = 0.9, the
                // first 36% of each of the nine stripes is cut out.
                const bool gap = local > 0.5f && stripe < (local - 0.5f) * 0.9f;
                if (r < radius && !gap) {
                    c = lerp(rgb(1.0f, 0.95f, 0.4f), rgb(1.0f, 0.25f, 0.55f), local);
                }
                // The glow is a constant 0.25 inside the sun and decays with e^(-d/40) for the
                // distance d beyond the sun's rim.
                c = c +
                    rgb(1.0f, 0.4f, 0.5f) * (std::exp(-std::max(r - radius, 0.0f) / 40.0f) * 0.25f);
                // Mountains in front of the sun.
                const float ridge = horizon - 60.0f * fbm(x / 90.0f, 3.0f, 5u, 4) -
                                    70.0f * std::exp(-std::pow((x - w * 0.25f) / 70.0f, 2.0f));
                // Mountains are applied after the sun, so they cover it.
                if (y > ridge)
                    c = lerp(rgb(0.08f, 0.02f, 0.15f), rgb(0.25f, 0.05f, 0.3f),
                             (y - ridge) / 80.0f);
            } else {
                const float depth = (y - horizon) / (h - horizon);
                c = lerp(rgb(0.05f, 0.0f, 0.1f), rgb(0.1f, 0.02f, 0.2f), depth);
                // Dividing by depth squeezes columns together towards the horizon, making the
                // lines converge. The 0.05 keeps the divisor non-zero at depth 0.
                const float persp = (x - w * 0.5f) / (0.05f + depth);
                const float gx = std::fabs(fractf(persp / 80.0f) - 0.5f);
                // 1 / (depth + 0.08) spaces the horizontal lines ever closer towards the horizon.
                const float gy = std::fabs(fractf(1.0f / (depth + 0.08f) * 1.5f) - 0.5f);
                const float line =
                    std::max(smoothstep(0.46f, 0.5f, gx), smoothstep(0.4f, 0.5f, gy));
                c = c + rgb(1.0f, 0.2f, 0.85f) * (line * (0.3f + depth));
            }
            img.at(x, y) = c;
        }
    }
    // Stars only in the top 35% of rows.
    addStars(img, 0.002f, 91u, 0.35f);
    return img;
}

Image drawPlanet() {
    const int w = 512, h = 512;
    Image img(w, h);
    const float cx = w * 0.5f, cy = h * 0.5f, radius = w * 0.3f;
    const float tilt = -0.35f, ringIn = radius * 1.3f, ringOut = radius * 1.95f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // dx and dy measure from the pixel centre in planet radii, so the globe is d2 < 1.
            const float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            Color out{0, 0, 0, 0};
            // Ring coordinates: rotate, then squash vertically.
            const float rx = dx * std::cos(tilt) - dy * std::sin(tilt);
            const float ry = (dx * std::sin(tilt) + dy * std::cos(tilt)) / 0.28f;
            const float rr = std::sqrt(rx * rx + ry * ry) * radius;
            // The half with ry > 0 counts as the front. It is drawn after the globe, while the
            // back half is drawn before it so the globe covers it.
            const bool ringFront = ry > 0.0f;
            auto ringColor = [&]() {
                const float t = (rr - ringIn) / (ringOut - ringIn);
                const float bands = 0.55f + 0.45f * std::sin(t * 40.0f) * std::sin(t * 7.0f);
                // Ring opacity fades in over the first 4% of its width and out over the last 10%.
                const float edge = smoothstep(0.0f, 0.04f, t) * smoothstep(1.0f, 0.9f, t);
                Color c = lerp(rgb(0.6f, 0.9f, 1.0f), rgb(1.0f, 0.6f, 0.85f), t);
                c.a = edge * bands * 0.85f;
                return c;
            };
            const bool inRing = rr > ringIn && rr < ringOut;
            if (inRing && !ringFront) out = ringColor();
            const float d2 = dx * dx + dy * dy;
            if (d2 < 1.0f) {
                const float z = std::sqrt(1.0f - d2);
                const float light = clamp01(-0.55f * dx - 0.45f * dy + 0.7f * z);
                const float lat = dy * 0.9f + 0.1f * fbm(dx * 4.0f, dy * 4.0f, 3u, 4);
                const float bands = 0.5f + 0.5f * std::sin(lat * 14.0f);
                Color c = lerp(rgb(0.15f, 0.25f, 0.6f), rgb(0.35f, 0.85f, 0.95f), bands);
                c = lerp(c, rgb(0.85f, 0.4f, 0.75f),
                         smoothstep(0.6f, 0.9f, fbm(dx * 3.0f + 5.0f, dy * 9.0f, 9u, 4)) * 0.6f);
                // pow(1 - z, 3) is near 0 at the disc centre and 1 at the silhouette, adding a
                // blue rim.
                c = c * (0.08f + 1.1f * light) +
                    rgb(0.3f, 0.6f, 1.0f) * (std::pow(1.0f - z, 3.0f) * 0.8f);
                // The ring's shadow across the globe.
                if (std::fabs(ry) < 0.5f && !ringFront) c = c * 0.8f;
                // The edge is 1 up to 0.985 radii and 0 at the rim, anti-aliasing the disc.
                const float edge = smoothstep(1.0f, 0.985f, std::sqrt(d2));
                c.a = edge;
                out = lerp(out, c, edge);
                out.a = std::max(out.a, edge);
            }
            if (inRing && ringFront) {
                const Color rc = ringColor();
                const float a = rc.a;
                // The "over" rule for alpha: with out.a = 0.5 and a = 0.4, the new alpha is 0.5 +
                // 0.4 * 0.5 = 0.7.
                const float alpha = out.a + a * (1.0f - out.a);
                out = lerp(out, rc, a);
                out.a = alpha;
            }
            // A soft atmosphere halo.
            const float halo = std::exp(-std::max(std::sqrt(d2) - 1.0f, 0.0f) * 10.0f) *
                               (d2 >= 1.0f ? 0.6f : 0.0f);
            if (halo > 0.0f && out.a < 1.0f) {
                const float alpha = out.a + halo * (1.0f - out.a);
                // The existing colour keeps its share out.a / alpha of the new alpha. With out.a =
                // 0, the pixel becomes pure halo colour; the max prevents division by zero.
                out = lerp(rgb(0.3f, 0.7f, 1.0f), out, out.a / std::max(alpha, 1e-4f));
                out.a = alpha;
            }
            img.at(x, y) = out;
        }
    }
    return img;
}

Image drawCity() {
    const int w = 1024, h = 576;
    Image img(w, h);
    // The waterline sits at 449 px. Buildings stand on it, and everything below mirrors the scene
    // above.
    const float water = h * 0.78f;
    // Three rows of buildings, far to near.
    struct Row {
        float base, minH, maxH, minW, maxW;
        Color body;
        uint32_t seed;
    };
    // Rows run far to near: the far row is tallest and lightest, the near one lowest and darkest.
    const Row rows[3] = {{water, 90, 260, 24, 60, rgb(0.3f, 0.14f, 0.4f), 101u},
                         {water, 40, 200, 40, 90, rgb(0.14f, 0.06f, 0.22f), 202u},
                         {water, 15, 90, 60, 130, rgb(0.02f, 0.01f, 0.05f), 303u}};
    std::vector<float> skyline(static_cast<size_t>(w) * 3, water); // water: no building
    std::vector<int> building(static_cast<size_t>(w) * 3, 0);
    for (int r = 0; r < 3; ++r) {
        int x = 0, id = 0;
        while (x < w) {
            // Width and height come from hashes of the building index, row and seed, so the
            // skyline is the same on every run.
            const float bw =
                rows[r].minW + (rows[r].maxW - rows[r].minW) * hash2(id, r, rows[r].seed);
            const float bh =
                rows[r].minH + (rows[r].maxH - rows[r].minH) * hash2(id, r, rows[r].seed + 1u);
            // The width is truncated to whole pixels and clipped at the right edge.
            for (int k = x; k < std::min(w, x + static_cast<int>(bw)); ++k) {
                skyline[static_cast<size_t>(r) * w + k] = rows[r].base - bh;
                building[static_cast<size_t>(r) * w + k] = id;
            }
            // A 2 px gap keeps the default water height, so each gap shows the rows behind.
            x += static_cast<int>(bw) + 2;
            ++id;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Rows below the water sample the mirrored row: y = 500 reads sy = int(898.56 - 500) =
            // 398.
            const int sy = y < water ? y : static_cast<int>(2.0f * water - y);
            const float t = static_cast<float>(sy) / water;
            Color c = lerp(rgb(0.04f, 0.03f, 0.14f), rgb(0.85f, 0.3f, 0.55f), t * t);
            const float mdx = x - w * 0.78f, mdy = sy - h * 0.2f;
            const float md = std::sqrt(mdx * mdx + mdy * mdy);
            if (md < 36.0f)
                c = lerp(rgb(1.0f, 0.95f, 0.85f), rgb(0.9f, 0.8f, 0.7f),
                         fbm(x / 10.0f, sy / 10.0f, 4u, 3));
            c = c + rgb(0.5f, 0.4f, 0.6f) * (std::exp(-std::max(md - 36.0f, 0.0f) / 60.0f) * 0.3f);
            // Rows are applied far to near, so nearer buildings overwrite farther ones.
            for (int r = 0; r < 3; ++r) {
                if (sy >= skyline[static_cast<size_t>(r) * w + x] && sy < water) {
                    c = rows[r].body;
                    const int id = building[static_cast<size_t>(r) * w + x];
                    // Windows sit on a 6 x 8 px grid, each window being the top-left 3 x 4 px of
                    // its cell.
                    const int wx = x / 6, wy = sy / 8;
                    const bool window = (x % 6) < 3 && (sy % 8) < 4;
                    // A window is lit with chance 0.2, 0.3 or 0.4 from far to near. Adding id
                    // varies the pattern between buildings.
                    if (window && hash2(wx * 3 + id, wy, rows[r].seed + 5u) < 0.2f + 0.1f * r) {
                        const Color lamp = lerp(rgb(1.0f, 0.8f, 0.45f), rgb(0.4f, 0.9f, 1.0f),
                                                hash2(wx, wy + id, 9u));
                        // Lamp brightness is 0.5, 0.7 or 0.9 from far to near.
                        c = lamp * (0.5f + 0.4f * static_cast<float>(r) / 2.0f);
                    }
                }
            }
            if (y >= water) {
                const float ripple =
                    0.75f + 0.25f * std::sin(y * 1.3f + 4.0f * fbm(x / 40.0f, y / 6.0f, 8u, 3));
                // The reflection is scaled by 0.7 times a ripple between 0.5 and 1, plus a faint
                // blue.
                c = c * (0.7f * ripple) + rgb(0.02f, 0.03f, 0.08f);
            }
            img.at(x, y) = c;
        }
    }
    // Stars cover only the top 45% of rows, keeping them out of the water.
    addStars(img, 0.0015f, 55u, 0.45f);
    return img;
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the output folder, is accepted.
    if (argc != 2) {
        printf("usage: velmora-imagegen <images folder>\n");
        return 1;
    }
    const std::string dir = argv[1];
    // && stops at the first failed write, so later pictures are neither drawn nor written, while
    // files already written stay on disk.
    const bool ok =
        writePng(dir + "/Logo.png", drawLogo()) && writePng(dir + "/tile.png", drawTile()) &&
        writePng(dir + "/nebula.png", drawNebula()) &&
        writePng(dir + "/poster.png", drawPoster()) &&
        writePng(dir + "/planet.png", drawPlanet()) && writePng(dir + "/city.png", drawCity());
    // A non-zero exit code reports any failed write.
    if (!ok) {
        printf("[ERROR] cannot write the pictures under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
