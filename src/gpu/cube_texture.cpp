/*
 * Builds cube map textures and render targets. makeCubeTexture allocates six square faces with
 * linear filtering and edge clamping; createCubeTexture fills them from RGBA8 data, while
 * createCubeTarget allocates float or 8-bit storage without data and clears every face through a
 * single framebuffer. bindCubeFace reattaches one face to that framebuffer, so drawing into a cube
 * means binding each face in turn.
 */
#include "gpu/cube_texture.h"

namespace velmora {

namespace {

GLuint makeCubeTexture(GLint internal, GLenum type, const std::array<const uint8_t*, 6>& faces,
                       int32_t size) {
    // Filtering across face edges, as the site's WebGL 2 context does; a state of the context.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // 0 means GL gave no name; callers get 0 back and no texture is bound.
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    // Alignment 1 lets any face size upload byte rows without padding; it is set back to GL's
    // default of 4 afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum face = 0; face < 6; ++face) {
        // The six face enums are consecutive, so faces[0] to faces[5] are +X, -X, +Y, -Y, +Z and
        // -Z. An empty array passes null pointers, which allocates storage without filling it.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, size, size, 0, GL_RGBA,
                     type, faces[face]);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return texture;
}

} // namespace

GLuint createCubeTexture(const std::array<const uint8_t*, 6>& faces, int32_t size, bool mipmaps) {
    const GLuint texture = makeCubeTexture(GL_RGBA8, GL_UNSIGNED_BYTE, faces, size);
    if (mipmaps) generateCubeMipmaps(texture);
    return texture;
}

CubeTarget createCubeTarget(int32_t size, TargetFormat format) {
    CubeTarget target;
    // Any other format falls back to RGBA8.
    const GLint internal = format == TargetFormat::Rgba32f   ? GL_RGBA32F
                           : format == TargetFormat::Rgba16f ? GL_RGBA16F
                                                             : GL_RGBA8;
    target.texture = makeCubeTexture(internal, GL_FLOAT, {}, size);
    target.size = size;
    gl.glGenFramebuffers(1, &target.framebuffer);
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The caller's clear colour is saved and restored, so clearing the faces to transparent black
    // does not leak into later clears.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (int32_t face = 0; face < 6; ++face) {
        // Each face is attached in turn to the one framebuffer and cleared, so a new target starts
        // at zero instead of with undefined storage.
        bindCubeFace(target, face);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    // Leaves the default framebuffer bound, not the target's.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void bindCubeFace(const CubeTarget& target, int32_t face) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face),
                              target.texture, 0);
}

void generateCubeMipmaps(GLuint texture) {
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    gl.glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// Resetting to CubeTarget{} zeroes the names, so a second release deletes nothing.
void releaseCubeTarget(CubeTarget& target) {
    if (target.framebuffer != 0) gl.glDeleteFramebuffers(1, &target.framebuffer);
    releaseTexture(target.texture);
    target = CubeTarget{};
}

} // namespace velmora
