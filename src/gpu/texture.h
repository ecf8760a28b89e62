// Image textures, off-screen render targets, and the plain texture uploads the renderers share.
//
// Image textures are decoded from picture files and uploaded once per distinct path string into
// one process-wide cache; every user of a path shares the cached GL texture, and only
// releaseImageTextures (at exit) deletes them. A ChannelTexture handed out is a borrowed view:
// its holder never deletes the texture.
// A RenderTarget is an RGBA8 colour texture attached to a framebuffer, owned by the record that
// holds it and freed with releaseRenderTarget.
// Does not: check file existence first (callers do), generate mipmaps unless asked
// (generateMipmaps), or attach depth buffers.
#pragma once

#include <cstdint>
#include <string>

#include "gpu/gl_api.h"

namespace velmora {

// One loaded picture: texture 0 means empty.
struct ChannelTexture {
    GLuint texture = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string path;
};

// The cached texture for `path` (compared byte for byte), decoding and uploading it on first use
// and printing "  [TEX] <path> (<w>x<h>)\n". An empty path gives an empty record silently; a
// picture that cannot be decoded prints "  [WARN] Texture load failed: <path>\n", gives texture 0
// and is not cached, so a later request tries again.
ChannelTexture loadImageTexture(const std::string& path);

// The same picture with its rows the other way up (the file's top row at v = 0), cached apart
// from loadImageTexture's, with the same lines.
ChannelTexture loadImageTextureTopRowFirst(const std::string& path);

// Deletes every cached image texture (both orientations) and empties the cache.
void releaseImageTextures();
// Deletes the cached textures of one picture, so its next load decodes the file again.
void forgetImageTexture(const std::string& path);

// The colour format of a render target: 8 bits per channel in 0..1, or floating point for passes
// that store values outside that range (simulations, accumulation).
enum class TargetFormat : int32_t { Rgba8, Rgba16f, Rgba32f };

struct RenderTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0; // colour attachment 0 in `format`, linear, clamp to edge
    int32_t width = 0;
    int32_t height = 0;
    TargetFormat format = TargetFormat::Rgba8;
};

// A new target of that size and format; framebuffer 0 is bound again afterwards. Contents
// undefined.
RenderTarget createRenderTarget(int32_t width, int32_t height,
                                TargetFormat format = TargetFormat::Rgba8);

// Keeps the target when both names exist and the size matches; otherwise replaces both names
// with a new target of that size (contents are not preserved).
void ensureRenderTarget(RenderTarget& target, int32_t width, int32_t height);

// Deletes what exists and zeroes the record; safe on an empty one.
void releaseRenderTarget(RenderTarget& target);

// A new 2-D RGBA8 texture of `pixels` (width x height, rows in GL order; null leaves the
// contents undefined), sampled with `filter` both ways and clamped at the edges. Nothing stays
// bound to GL_TEXTURE_2D of the active unit. 0 when GL gave no name.
GLuint createRgbaTexture(const uint8_t* pixels, int32_t width, int32_t height, GLint filter);

// A new 1-D GL_R32I texture of `width` integers for exact lookups in shaders: nearest, clamped.
// Nothing stays bound to GL_TEXTURE_1D. 0 when GL gave no name.
GLuint createIntegerTexture1D(const int32_t* texels, int32_t width);

// A new 2-D single-channel 8-bit texture (GL_R8, read in .r) of `texels`, nearest, clamped;
// rows in GL order, tightly packed. Nothing stays bound. 0 when GL gave no name.
GLuint createR8Texture(const uint8_t* texels, int32_t width, int32_t height);

// Replaces the whole contents of a texture made by createR8Texture with the same size.
void updateR8Texture(GLuint texture, const uint8_t* texels, int32_t width, int32_t height);

// Remakes the mipmap levels of a 2D texture from its level 0; nothing for 0. Nothing stays bound.
void generateMipmaps(GLuint texture);

// Deletes the texture when there is one and zeroes the name.
void releaseTexture(GLuint& texture);

} // namespace velmora
