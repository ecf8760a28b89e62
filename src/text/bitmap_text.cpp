/*
 * Prepares the "bitmaptext" pass for one effect instance. setupBitmapText parses the params and
 * uploads the string as a 512-texel integer texture. applyBitmapTextUniforms then pushes
 * placement, colours and both textures into the program on each draw. releaseBitmapText frees only
 * the string texture; the font texture is shared and only read here.
 */
#include "text/bitmap_text.h"

#include <algorithm>

#include "gpu/texture.h"
#include "gpu/uniform_cache.h"
#include "text/bitmap_font.h"

namespace velmora {

namespace {

// A colour array counts only with at least four elements; each non-number takes `fallback`.
void readColor(const JsonValue& value, float fallback, std::array<float, 4>& color) {
    // Shorter arrays and non-arrays leave the colour as it was, which is the struct's default.
    if (value.type != JsonType::Array || value.array.size() < 4) return;
    for (int32_t i = 0; i < 4; ++i) color[i] = jsonFloat(value.array[i], fallback);
}

// Locations come from the per-program uniform cache, so drawing queries none from GL.
GLint uniformLocation(GLuint program, const char* name) {
    const UniformInfo* info = uniformInfo(program, name);
    // -1 for a uniform the program lacks; every setter below skips such a location.
    return info != nullptr ? info->location : -1;
}

} // namespace

BitmapTextParams parseBitmapTextParams(const JsonValue& params) {
    BitmapTextParams p;
    if (params.type != JsonType::Object) return p;
    // The fallbacks repeat the struct defaults.
    p.text = jsonString(jsonGet(params, "text"), "HELLO");
    p.textPosX = jsonFloat(jsonGet(params, "textPosX"), 50.0f);
    p.textPosY = jsonFloat(jsonGet(params, "textPosY"), 50.0f);
    p.scale = jsonFloat(jsonGet(params, "scale"), 8.0f);
    p.spacing = jsonFloat(jsonGet(params, "spacing"), 1.0f);
    p.lineSpacing = jsonFloat(jsonGet(params, "lineSpacing"), 1.2f);
    readColor(jsonGet(params, "textColor"), 1.0f, p.textColor);
    readColor(jsonGet(params, "bgColor"), 0.0f, p.bgColor);
    return p;
}

std::array<int32_t, kBitmapTextCapacity> bitmapTextTexels(const std::string& text) {
    std::array<int32_t, kBitmapTextCapacity> texels;
    texels.fill(32);
    const int32_t length = bitmapTextLength(text);
    // Through unsigned char, so bytes 128 to 255 give codes 128 to 255 rather than negative
    // values.
    for (int32_t i = 0; i < length; ++i) texels[i] = static_cast<unsigned char>(text[i]);
    return texels;
}

int32_t bitmapTextLength(const std::string& text) {
    return static_cast<int32_t>(std::min<size_t>(text.size(), kBitmapTextCapacity));
}

bool setupBitmapText(BitmapTextParams& state, const JsonValue& params) {
    // The old texture is freed first so that setting up the same state again does not keep it.
    releaseBitmapText(state);
    // The state is replaced wholesale, so textScale returns to 1.0 and textTexture to 0 until the
    // new texture is made.
    state = parseBitmapTextParams(params);
    const std::array<int32_t, kBitmapTextCapacity> texels = bitmapTextTexels(state.text);
    state.textTexture = createIntegerTexture1D(texels.data(), kBitmapTextCapacity);
    return state.textTexture != 0;
}

void applyBitmapTextUniforms(const BitmapTextParams& state, GLuint program, int32_t width,
                             int32_t height) {
    GLint loc = uniformLocation(program, "iResolution");
    if (loc >= 0) gl.glUniform2f(loc, static_cast<float>(width), static_cast<float>(height));
    loc = uniformLocation(program, "uTextColor");
    if (loc >= 0) {
        gl.glUniform4f(loc, state.textColor[0], state.textColor[1], state.textColor[2],
                       state.textColor[3]);
    }
    loc = uniformLocation(program, "uBgColor");
    if (loc >= 0) {
        gl.glUniform4f(loc, state.bgColor[0], state.bgColor[1], state.bgColor[2], state.bgColor[3]);
    }
    loc = uniformLocation(program, "uTextPos");
    // The shader works in render pixels, so the position and the size of a font pixel are
    // scaled here; spacings are counted in font pixels and follow.
    if (loc >= 0)
        gl.glUniform2f(loc, state.textPosX * state.textScale, state.textPosY * state.textScale);
    loc = uniformLocation(program, "uScale");
    if (loc >= 0) gl.glUniform1f(loc, state.scale * state.textScale);
    loc = uniformLocation(program, "uSpacing");
    if (loc >= 0) gl.glUniform1f(loc, state.spacing);
    loc = uniformLocation(program, "uLineSpacing");
    if (loc >= 0) gl.glUniform1f(loc, state.lineSpacing);
    loc = uniformLocation(program, "uTextLength");
    // Same clamp as the texture, so the shader never reads past the 512 texels written.
    if (loc >= 0) gl.glUniform1i(loc, bitmapTextLength(state.text));
    loc = uniformLocation(program, "uTextTex");
    if (loc >= 0) {
        gl.glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_1D, state.textTexture);
        gl.glUniform1i(loc, 0);
    }
    const GLuint font = bitmapFontTexture();
    loc = uniformLocation(program, "uGlyphTex");
    // Without a loaded font, uGlyphTex is left unset.
    if (loc >= 0 && font != 0) {
        gl.glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_1D, font);
        gl.glUniform1i(loc, 1);
        // Unit 0 is made active again so the caller's later binds land where they would without
        // this call.
        gl.glActiveTexture(GL_TEXTURE0);
    }
}

void releaseBitmapText(BitmapTextParams& state) {
    releaseTexture(state.textTexture);
}

} // namespace velmora
