/*
 * Draws a layer of solid rectangles and text in the built-in bitmap font straight onto the default
 * framebuffer. createScreenOverlay rasterises every built-in glyph, plus one extra solid block,
 * into a one-channel atlas, and links a small program whose coordinates are in pixels. Callers
 * fill overlay.vertices through appendOverlayRect and appendOverlayText. drawScreenOverlay then
 * streams that list in one call, and it must only be called after createScreenOverlay has
 * succeeded.
 */
#include "text/screen_overlay.h"

#include <cstddef>

#include "gpu/shader.h"
#include "gpu/texture.h"
#include "text/builtin_font.h"

namespace velmora {

namespace {

// Maps pixels to clip space with the origin at the top left and y pointing down. x = 0 becomes −1
// and x = width becomes +1; y = 0 becomes +1 and y = height becomes −1.
const char kOverlayVertex[] = "#version 330 core\n"
                              "layout(location=0) in vec2 aPos;\n"
                              "layout(location=1) in vec2 aTexel;\n"
                              "layout(location=2) in vec4 aColor;\n"
                              "uniform vec2 uViewport;\n"
                              "out vec2 vTexel;\n"
                              "out vec4 vColor;\n"
                              "void main() {\n"
                              "    vTexel = aTexel;\n"
                              "    vColor = aColor;\n"
                              "    vec2 ndc = vec2(aPos.x / uViewport.x * 2.0 - 1.0,\n"
                              "                    1.0 - aPos.y / uViewport.y * 2.0);\n"
                              "    gl_Position = vec4(ndc, 0.0, 1.0);\n"
                              "}\n";

// Nearest texel of the atlas: a font pixel is inked or not.
const char kOverlayFragment[] =
    "#version 330 core\n"
    "in vec2 vTexel;\n"
    "in vec4 vColor;\n"
    "out vec4 FragColor;\n"
    "uniform sampler2D uFont;\n"
    "void main() {\n"
    "    ivec2 size = textureSize(uFont, 0);\n"
    "    ivec2 texel = clamp(ivec2(floor(vTexel)), ivec2(0), size - 1);\n"
    "    if (texelFetch(uFont, texel, 0).r < 0.5) discard;\n"
    "    FragColor = vColor;\n"
    "}\n";

// The atlas: every glyph, then one solid block the rectangles sample.
constexpr int32_t kAtlasWidth = (kBuiltinGlyphCount + 1) * kBuiltinGlyphColumns;
// A texel centre inside the block after the last glyph. Rectangles give it zero texel width and
// height, so every fragment of a rectangle reads this one texel.
constexpr float kSolidU = kBuiltinGlyphCount * kBuiltinGlyphColumns + 2.5f;
constexpr float kSolidV = 3.5f;

// Six vertices per quad as two triangles (0,1,2 and 2,1,3), which share the edge between corners 1
// and 2.
void appendQuad(std::vector<OverlayVertex>& out, float x, float y, float width, float height,
                float u, float v, float texelWidth, float texelHeight, const OverlayColor& c) {
    const OverlayVertex corners[4] = {
        {x, y, u, v, c[0], c[1], c[2], c[3]},
        {x + width, y, u + texelWidth, v, c[0], c[1], c[2], c[3]},
        {x, y + height, u, v + texelHeight, c[0], c[1], c[2], c[3]},
        {x + width, y + height, u + texelWidth, v + texelHeight, c[0], c[1], c[2], c[3]},
    };
    for (int index : {0, 1, 2, 2, 1, 3}) out.push_back(corners[index]);
}

} // namespace

void appendOverlayRect(std::vector<OverlayVertex>& out, float x, float y, float width, float height,
                       const OverlayColor& color) {
    // The negated comparisons also reject NaN sizes, which a plain <= 0 test would let through.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    appendQuad(out, x, y, width, height, kSolidU, kSolidV, 0.0f, 0.0f, color);
}

// Returns the pen position after the last character placed, so a caller can continue on the same
// line from it.
float appendOverlayText(std::vector<OverlayVertex>& out, std::string_view text, float x, float y,
                        float scale, const OverlayColor& color, float maxX) {
    const float advance = kBuiltinCellWidth * scale;
    for (const char c : text) {
        // The first character whose advance would pass maxX ends the string. Nothing after it is
        // drawn, not even characters that would fit.
        if (x + advance > maxX) break;
        // A space only advances the pen and emits no quad.
        if (c != ' ') {
            const float u = static_cast<float>(builtinGlyphIndex(static_cast<unsigned char>(c)) *
                                               kBuiltinGlyphColumns);
            appendQuad(out, x, y, kBuiltinGlyphColumns * scale, kBuiltinGlyphRows * scale, u, 0.0f,
                       kBuiltinGlyphColumns, kBuiltinGlyphRows, color);
        }
        x += advance;
    }
    return x;
}

bool createScreenOverlay(ScreenOverlay& overlay) {
    // Releasing first lets a second create replace the old objects instead of leaking them.
    releaseScreenOverlay(overlay);
    std::vector<uint8_t> texels(static_cast<size_t>(kAtlasWidth) * kBuiltinGlyphRows, 0);
    for (int32_t row = 0; row < kBuiltinGlyphRows; ++row) {
        uint8_t* line = texels.data() + static_cast<size_t>(row) * kAtlasWidth;
        for (int32_t glyph = 0; glyph <= kBuiltinGlyphCount; ++glyph) {
            // The index one past the last glyph is the solid block.
            const int32_t bits = glyph < kBuiltinGlyphCount ? builtinGlyphRow(glyph, row) : 0x1f;
            // The highest of the column bits is the leftmost column. With five columns, column 0
            // tests bit 4 and column 4 tests bit 0.
            for (int32_t column = 0; column < kBuiltinGlyphColumns; ++column)
                if ((bits >> (kBuiltinGlyphColumns - 1 - column)) & 1)
                    line[glyph * kBuiltinGlyphColumns + column] = 255;
        }
    }
    overlay.program = linkProgram(kOverlayVertex, kOverlayFragment, "screen_overlay");
    overlay.font = createR8Texture(texels.data(), kAtlasWidth, kBuiltinGlyphRows);
    const bool stored = createVertexStore(overlay.store, nullptr, sizeof(OverlayVertex),
                                          GL_DYNAMIC_DRAW, sizeof(OverlayVertex),
                                          {{0, 2, offsetof(OverlayVertex, x)},
                                           {1, 2, offsetof(OverlayVertex, u)},
                                           {2, 4, offsetof(OverlayVertex, r)}});
    // Any single failure releases whatever the other calls created, so a false result leaves
    // nothing to free.
    if (overlay.program == 0 || overlay.font == 0 || !stored) {
        releaseScreenOverlay(overlay);
        return false;
    }
    // The sampler unit is program state and is set once here; draw only updates uViewport through
    // the cached location.
    overlay.viewportLocation = gl.glGetUniformLocation(overlay.program, "uViewport");
    gl.glUseProgram(overlay.program);
    gl.glUniform1i(gl.glGetUniformLocation(overlay.program, "uFont"), 0);
    gl.glUseProgram(0);
    return true;
}

void drawScreenOverlay(const ScreenOverlay& overlay, int32_t width, int32_t height) {
    // An empty list or a zero-sized window draws nothing and changes no GL state.
    if (overlay.program == 0 || overlay.vertices.empty() || width <= 0 || height <= 0) return;
    // The layer always goes to the default framebuffer at full window size, whatever was bound
    // before.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glUseProgram(overlay.program);
    gl.glUniform2f(overlay.viewportLocation, static_cast<float>(width), static_cast<float>(height));
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, overlay.font);
    drawStreamedVertices(overlay.store, overlay.vertices.data(),
                         overlay.vertices.size() * sizeof(OverlayVertex),
                         static_cast<GLsizei>(overlay.vertices.size()));
    // The texture, program and blending are reset afterwards, but the depth test is left disabled.
    glBindTexture(GL_TEXTURE_2D, 0);
    gl.glUseProgram(0);
    glDisable(GL_BLEND);
}

void releaseScreenOverlay(ScreenOverlay& overlay) {
    releaseProgram(overlay.program);
    releaseTexture(overlay.font);
    releaseVertexStore(overlay.store);
    // -1 marks the location as unset until the next successful create.
    overlay.viewportLocation = -1;
}

} // namespace velmora
