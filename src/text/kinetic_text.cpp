// Kinetic text on the GPU: set-up of the font and vertex objects, the two draw passes, release.
#include "text/kinetic_text.h"

#include <algorithm>
#include <cstddef>

#include "gpu/uniforms.h"

namespace velmora {

namespace {

constexpr GLsizei kTextVertexStride = kTextVertexFloats * sizeof(float);

const void* byteOffset(size_t offset) {
    return reinterpret_cast<const void*>(offset);
}

void drawList(GLuint buffer, const std::vector<float>& vertices, int32_t count) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                    vertices.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, count);
}

} // namespace

bool setupKineticText(KineticTextState& state, const JsonValue& params,
                      const std::string& baseDir) {
    releaseKineticText(state);
    state.params = parseKineticTextParams(params);
    if (!loadColorFont(baseDir, state.params.fontPath, state.font)) return false;

    gl.glGenVertexArrays(1, &state.vertexArray);
    gl.glGenBuffers(1, &state.vertexBuffer);
    gl.glBindVertexArray(state.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, state.vertexBuffer);
    // A placeholder store; every pass re-specifies the buffer with its own vertices.
    gl.glBufferData(GL_ARRAY_BUFFER, 4, nullptr, GL_DYNAMIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kTextVertexStride, byteOffset(0));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kTextVertexStride, byteOffset(8));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, kTextVertexStride, byteOffset(16));
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void drawKineticText(KineticTextState& state, GLuint program, float time, int32_t width,
                     int32_t height) {
    state.time = time;
    if (program == 0 || state.font.texture == 0 || state.vertexArray == 0) return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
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
    gl.glBindVertexArray(state.vertexArray);

    if (p.outlineGlowEnabled && p.outlineGlowIntensity > 0.0f && p.outlineGlowRadius > 0.0f &&
        state.glowCount > 0) {
        setUniformInt(program, "uRenderMode", 1);
        setUniformVec3(program, "uGlowColor", p.outlineGlowColor[0], p.outlineGlowColor[1],
                       p.outlineGlowColor[2]);
        setUniformFloat(program, "uGlowIntensity", p.outlineGlowIntensity);
        setUniformFloat(program, "uGlowRadius", p.outlineGlowRadius);
        drawList(state.vertexBuffer, state.glowVertices, state.glowCount);
    }
    if (state.mainCount > 0) {
        setUniformInt(program, "uRenderMode", 0);
        drawList(state.vertexBuffer, state.mainVertices, state.mainCount);
    }
    // Blending stays on: the frame composition sets the blend state of the next layer itself.
    gl.glBindVertexArray(0);
    gl.glUseProgram(0);
}

void releaseKineticText(KineticTextState& state) {
    if (state.vertexArray != 0) {
        gl.glDeleteVertexArrays(1, &state.vertexArray);
        state.vertexArray = 0;
    }
    if (state.vertexBuffer != 0) {
        gl.glDeleteBuffers(1, &state.vertexBuffer);
        state.vertexBuffer = 0;
    }
    releaseColorFont(state.font);
}

} // namespace velmora
