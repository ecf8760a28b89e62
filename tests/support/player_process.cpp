/*
 * Holds the platform-neutral parts of running the player: searching its captured output lines,
 * locating fixture shows, and turning an exported PNG into a Picture with its top row first.
 * runPlayer forwards to runProgram with the player's path.
 */
#include "support/player_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/image_io.h"

namespace velmora::test {

bool PlayerRun::hasLine(const std::string& line) const {
    return indexOf(line) >= 0;
}

// A negative from starts at 0; a from past the last line returns -1.
int PlayerRun::indexOf(const std::string& line, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == line) return i;
    return -1;
}

// rfind with position 0 can only match at the start, so it tests starts-with without searching the
// rest of the line.
int PlayerRun::indexOfPrefix(const std::string& prefix, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

int PlayerRun::countPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::string PlayerRun::joined() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    if (!errorOutput.empty()) all += "--- standard error ---\n" + errorOutput;
    return all;
}

std::string fixture(const std::string& name) {
    return std::string(VELMORA_FIXTURES_DIR) + "/" + name;
}

PlayerRun runPlayer(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment, const std::string& workDir) {
    return runProgram(VELMORA_PLAYER_PATH, args, environment, workDir);
}

Rgb Picture::at(int32_t x, int32_t y) const {
    // Four bytes per pixel, rows of width pixels: (2, 1) in a 4-wide picture starts at byte (1 * 4
    // + 2) * 4 = 24; alpha is dropped.
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

Picture readPicture(const std::string& path) {
    DecodedImage image = decodeImageFile(path);
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.resize(image.pixels.size());
    // The decoder gives the bottom row first; tests think top-down like the PNG file.
    const size_t row = static_cast<size_t>(image.width) * 4;
    // For height 3, output row 0 takes decoded row 2 and output row 2 takes decoded row 0.
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + (image.height - 1 - y) * row, row,
                    picture.rgba.begin() + y * row);
    return picture;
}

Picture readFrame(const std::string& dir, int index) {
    char name[32];
    // %06d pads to six digits: index 7 gives frame_000007.png.
    std::snprintf(name, sizeof name, "/frame_%06d.png", index);
    return readPicture(dir + name);
}

// Rgb holds ints, so the differences cannot wrap as uint8_t would.
bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace velmora::test
