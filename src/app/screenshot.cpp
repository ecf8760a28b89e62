/*
 * Saves the current framebuffer as a PNG in a screenshots folder under the player's base
 * directory, named after the show time. Later shots of one moment get numbered names, so the first
 * 999 shots of a moment stay distinct. Each failure prints one line and returns.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/player_state.h"
#include "gpu/readback.h"
#include "platform/fs.h"
#include "platform/image_io.h"
#include "platform/output_dir.h"
#include "resources/locator.h"

namespace velmora {

namespace {

// "1m05.250s.png": the show time, so shots of one moment sort together; a second shot of the
// same moment gets "-2", "-3", ...
std::string screenshotName(float t, int32_t copy) {
    // Negative, NaN and infinite times are named as 0. For 65.25 s, minutes is 1 and %06.3f pads
    // the remaining 5.25 to "05.250", giving "1m05.250s".
    const double seconds = std::isfinite(t) && t > 0.0f ? static_cast<double>(t) : 0.0;
    const auto minutes = static_cast<long long>(seconds / 60.0);
    char name[64];
    std::snprintf(name, sizeof name, "%lldm%06.3fs", minutes, seconds - 60.0 * minutes);
    std::string out = name;
    if (copy > 1) out += "-" + std::to_string(copy);
    return out + ".png";
}

} // namespace

void takeScreenshot(Player& player, float t) {
    const std::string dir = joinPath(player.baseDir, "screenshots");
    if (!prepareOutputDirectory(dir)) {
        std::printf("[SCREENSHOT] cannot write into %s\n", dir.c_str());
        return;
    }
    std::string path;
    // Takes the first copy number whose file does not exist yet; when every name up to 999 exists,
    // path stays on copy 999.
    for (int32_t copy = 1; copy < 1000; ++copy) {
        path = joinPath(dir, screenshotName(t, copy));
        if (!fileExists(path)) break;
    }
    std::vector<uint8_t> pixels;
    const int32_t width = player.state.clientWidth;
    const int32_t height = player.state.clientHeight;
    readFramebufferRgb(width, height, pixels);
    if (pixels.empty() || !writePngRgb(path, width, height, pixels)) {
        std::printf("[SCREENSHOT] cannot write %s\n", path.c_str());
        return;
    }
    std::printf("[SCREENSHOT] %s\n", path.c_str());
}

} // namespace velmora
