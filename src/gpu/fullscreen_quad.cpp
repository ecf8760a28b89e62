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
    return createVertexStore(quad, kQuadVertices, sizeof(kQuadVertices), GL_STATIC_DRAW, kStride,
                             {{0, 2, 0}, {1, 2, 2 * sizeof(GLfloat)}});
}

void releaseFullscreenQuad(FullscreenQuad& quad) {
    releaseVertexStore(quad);
}

void drawFullscreenQuad(const FullscreenQuad& quad) {
    drawVertexStore(quad, 6);
}

void drawFullscreenQuad() {
    drawFullscreenQuad(sharedFullscreenQuad());
}

} // namespace velmora
