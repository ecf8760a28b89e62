#include "gpu/fullscreen_quad.h"

namespace velmora {

namespace {

// Two triangles over clip space; (x, y, u, v) per vertex, texture origin at the lower left.
constexpr GLfloat kQuadVertices[6 * 4] = {
    -1.0f, -1.0f, 0.0f, 0.0f, //
    1.0f,  -1.0f, 1.0f, 0.0f, //
    1.0f,  1.0f,  1.0f, 1.0f, //
    -1.0f, -1.0f, 0.0f, 0.0f, //
    1.0f,  1.0f,  1.0f, 1.0f, //
    -1.0f, 1.0f,  0.0f, 1.0f, //
};
constexpr GLsizei kStride = 4 * sizeof(GLfloat);

} // namespace

FullscreenQuad& sharedFullscreenQuad() {
    static FullscreenQuad quad;
    return quad;
}

bool createFullscreenQuad(FullscreenQuad& quad) {
    gl.glGenVertexArrays(1, &quad.vertexArray);
    gl.glGenBuffers(1, &quad.vertexBuffer);
    if (quad.vertexArray == 0 || quad.vertexBuffer == 0) {
        releaseFullscreenQuad(quad);
        return false;
    }
    gl.glBindVertexArray(quad.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, quad.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof(kQuadVertices), kQuadVertices, GL_STATIC_DRAW);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kStride, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                             reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
    gl.glBindVertexArray(0);
    return true;
}

void releaseFullscreenQuad(FullscreenQuad& quad) {
    if (quad.vertexArray != 0) gl.glDeleteVertexArrays(1, &quad.vertexArray);
    if (quad.vertexBuffer != 0) gl.glDeleteBuffers(1, &quad.vertexBuffer);
    quad = FullscreenQuad{};
}

void drawFullscreenQuad(const FullscreenQuad& quad) {
    gl.glBindVertexArray(quad.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    gl.glBindVertexArray(0);
}

void drawFullscreenQuad() {
    drawFullscreenQuad(sharedFullscreenQuad());
}

} // namespace velmora
