// libFuzzer entry point for the SVG reader: any bytes as a file's text, rasterised into the
// smallest mask so that the scanners and the path parser dominate the run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/svg_raster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::SvgMask mask;
    velmora::rasterizeSvgText(std::string_view(reinterpret_cast<const char*>(data), size), 64, 64,
                              mask);
    return 0;
}
