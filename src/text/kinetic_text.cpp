// Kinetic text on the GPU: set-up of the font and vertex objects, the two draw passes, release.
#include "text/kinetic_text.h"

#include <algorithm>

#include "gpu/uniforms.h"
#include "text/text_params.h"

namespace velmora {

namespace {

constexpr GLsizei kTextVertexStride = kTextVertexFloats * sizeof(float);

void drawList(const VertexStore& store, const std::vector<float>& vertices, int32_t count) {
    drawStreamedVertices(store, vertices.data(), vertices.size() * sizeof(float), count);
}

} // namespace

bool setupKineticText(KineticTextState& state, const JsonValue& params,
                      const std::string& baseDir) {
    releaseKineticText(state);
    state.params = parseKineticTextParams(params);
    if (!loadColorFont(baseDir, state.params.fontPath, state.font)) return false;

    // A placeholder store; every pass re-specifies the buffer with its own vertices.
    createVertexStore(state.vertexStore, nullptr, 4, GL_DYNAMIC_DRAW, kTextVertexStride,
                      {{0, 2, 0}, {1, 2, 8}, {2, 1, 16}});
    return true;
}

void drawKineticText(KineticTextState& state, GLuint program, float time, int32_t width,
                     int32_t height) {
    state.time = time;
    if (program == 0 || state.font.texture == 0 || state.vertexStore.vertexArray == 0) return;
    // Laid out in layout pixels; iResolution below maps them onto the whole render.
    const float w = layoutExtent(width, state.textScale);
    const float h = layoutExtent(height, state.textScale);
    buildKineticQuads(state, w, h);
    if (state.mainCount == 0 && state.glowCount == 0) return;

    const KineticTextParams& p = state.params;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, p.blendMode == "additive" ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    gl.glUseProgram(program);
    setUniformVec2(program, "iResolution", w, h);
    setSampler(program, "uFontTexture", 0);
    setUniformFloat(program, "uAlpha", p.alpha);
    setUniformVec2(program, "uTextureTexelSize",
                   1.0f / static_cast<float>(std::max(state.font.textureWidth, 1)),
                   1.0f / static_cast<float>(std::max(state.font.textureHeight, 1)));
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.font.texture);

    if (p.outlineGlowEnabled && p.outlineGlowIntensity > 0.0f && p.outlineGlowRadius > 0.0f &&
        state.glowCount > 0) {
        setUniformInt(program, "uRenderMode", 1);
        setUniformVec3(program, "uGlowColor", p.outlineGlowColor[0], p.outlineGlowColor[1],
                       p.outlineGlowColor[2]);
        setUniformFloat(program, "uGlowIntensity", p.outlineGlowIntensity);
        setUniformFloat(program, "uGlowRadius", p.outlineGlowRadius);
        drawList(state.vertexStore, state.glowVertices, state.glowCount);
    }
    if (state.mainCount > 0) {
        setUniformInt(program, "uRenderMode", 0);
        drawList(state.vertexStore, state.mainVertices, state.mainCount);
    }
    // Blending stays on: the frame composition sets the blend state of the next layer itself.
    gl.glUseProgram(0);
}

void releaseKineticText(KineticTextState& state) {
    releaseVertexStore(state.vertexStore);
    releaseColorFont(state.font);
}

} // namespace velmora
