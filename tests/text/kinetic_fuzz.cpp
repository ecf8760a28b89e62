// libFuzzer entry point for the kinetic text params: any bytes as the params object, laid out in
// a small fixed font at a time and a viewport taken from the input, so every reveal mode,
// animation and alignment the params can name runs through the layout. Nothing here touches GL.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/json.h"
#include "text/kinetic_text.h"

namespace {

// A font of the printable ASCII range in 8 x 8 cells of a 128 x 48 atlas.
velmora::ColorFont makeFont() {
    velmora::ColorFont font;
    velmora::readColorFontDescription(
        velmora::parseJson("{\"cellWidth\":8,\"cellHeight\":8,\"columns\":16,\"rows\":6}"), font);
    for (char c = ' '; c <= '~'; ++c) font.chars.push_back(c);
    font.textureWidth = 128;
    font.textureHeight = 48;
    velmora::buildColorGlyphs(font, velmora::colorFontGlyphCount(font));
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const velmora::ColorFont font = makeFont();
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::KineticTextState state;
    state.font = font;
    state.params = velmora::parseKineticTextParams(velmora::parseJson(text));
    const uint8_t first = size > 0 ? data[0] : 0;
    const uint8_t last = size > 0 ? data[size - 1] : 0;
    const float sizes[][2] = {{640.0f, 360.0f}, {1.0f, 1.0f}, {16384.0f, 16.0f}};
    for (const auto& viewport : sizes) {
        for (float time : {0.0f, static_cast<float>(first) * 0.25f, 1.0e6f}) {
            state.time = time + static_cast<float>(last) * 0.01f;
            velmora::buildKineticQuads(state, viewport[0], viewport[1]);
        }
    }
    return 0;
}
