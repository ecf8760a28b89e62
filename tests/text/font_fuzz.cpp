// Feeds arbitrary bytes to the font readers and the kinetic text layout: the text is read as a
// bitmap font, as a colour-font description laid over a fixed 64 x 64 atlas, and as the params
// of a kinetic text laid out in that font. Nothing here touches GL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"
#include "text/bitmap_font.h"
#include "text/color_font.h"
#include "text/kinetic_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::parseBitmapFont(text);

    const velmora::JsonValue root = velmora::parseJson(text);
    velmora::KineticTextState state;
    velmora::readColorFontDescription(root, state.font);
    state.font.textureWidth = 64;
    state.font.textureHeight = 64;
    const std::vector<uint8_t> pixels(64 * 64 * 4, 200);
    const int32_t count = velmora::colorFontGlyphCount(state.font);
    velmora::measureInkHeight(pixels, 64, 64, state.font, count);
    velmora::buildColorGlyphs(state.font, count);

    state.params = velmora::parseKineticTextParams(root);
    state.time = static_cast<float>(size % 97) * 0.125f;
    velmora::buildKineticQuads(state, 640.0f, 360.0f);
    return 0;
}
