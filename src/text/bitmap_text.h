// The "bitmaptext" effect: a full-screen shader pass that draws a string in the bitmap font. The
// program's part is a 512-texel integer texture holding the string's bytes and the uniforms that
// place and colour it; the fragment shader looks up, per pixel, the character and its glyph row.
//
// Does not: lay out text on the CPU, or draw the full-screen quad (the effect renderer does).
// Ownership: BitmapTextParams owns its string texture; releaseBitmapText frees it once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/json.h"
#include "gpu/gl_api.h"

namespace velmora {

constexpr int32_t kBitmapTextCapacity = 512;

struct BitmapTextParams {
    GLuint textTexture = 0;
    std::string text = "HELLO";
    std::array<float, 4> textColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> bgColor{0.0f, 0.0f, 0.0f, 0.0f};
    float textPosX = 50.0f;
    float textPosY = 50.0f;
    float scale = 8.0f;
    float spacing = 1.0f;
    float lineSpacing = 1.2f;
    float textScale = 1.0f; // render pixels per layout pixel
};

// Reads the effect's params; a params value that is not an object keeps every default.
BitmapTextParams parseBitmapTextParams(const JsonValue& params);

// The string texture's contents: byte i of the text (0-255) for i below min(length, 512), the
// space code everywhere else.
std::array<int32_t, kBitmapTextCapacity> bitmapTextTexels(const std::string& text);
// The "uTextLength" value: min(text length in bytes, 512).
int32_t bitmapTextLength(const std::string& text);

// Parses params into `state` and builds its string texture. True when the texture exists.
bool setupBitmapText(BitmapTextParams& state, const JsonValue& params);

// Sets the bitmap-text uniforms of `program` (already in use, after the standard uniforms) and
// binds the string texture on unit 0 and the font texture on unit 1.
void applyBitmapTextUniforms(const BitmapTextParams& state, GLuint program, int32_t width,
                             int32_t height);

// Deletes the string texture; safe to call twice.
void releaseBitmapText(BitmapTextParams& state);

} // namespace velmora
