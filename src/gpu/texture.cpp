/*
 * Loads picture files into GL textures once per path and row order, and creates and frees the
 * render targets and plain textures the renderers upload into. A load goes through
 * loadCachedPicture. A cache hit returns a copy of the stored record. A miss decodes the file,
 * flips its rows for the top-row-first cache, uploads through createRgbaTexture and stores the
 * record only when GL gave a texture. Cached textures are deleted only by releaseImageTextures and
 * forgetImageTexture. Each creator unbinds what it bound before returning.
 */
#include "gpu/texture.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/image_prefetch.h"

namespace velmora {

namespace {

// Keyed by the path string exactly as passed: two spellings of one file are two entries. One
// cache per row order.
std::unordered_map<std::string, ChannelTexture>& textureCache(bool topRowFirst) {
    // Function-local statics: each map is built on first use and lives until the process ends.
    static std::unordered_map<std::string, ChannelTexture> bottomFirst;
    static std::unordered_map<std::string, ChannelTexture> topFirst;
    return topRowFirst ? topFirst : bottomFirst;
}

void flipRows(DecodedImage& image) {
    // Four bytes per pixel: the decoded picture is taken as tightly packed RGBA8 rows.
    const size_t row = static_cast<size_t>(image.width) * 4;
    // Swaps row y with row height - 1 - y over the upper half; with a height of 5, rows 0 and 4
    // and rows 1 and 3 swap, and row 2 stays.
    for (int32_t y = 0; y < image.height / 2; ++y) {
        uint8_t* a = image.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = image.pixels.data() + static_cast<size_t>(image.height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

ChannelTexture loadCachedPicture(const std::string& path, bool topRowFirst) {
    if (path.empty()) return ChannelTexture{};
    auto& cache = textureCache(topRowFirst);
    auto cached = cache.find(path);
    // A copy of the cached record; its GL name belongs to the cache, so deleting it would leave
    // the cache holding a deleted texture.
    if (cached != cache.end()) return cached->second;

    ChannelTexture result;
    result.path = path;
    DecodedImage image = decodePicture(path);
    result.width = image.width;
    result.height = image.height;
    if (!image.pixels.empty()) {
        // Only the top-row-first load reverses the rows; the other uploads them in decoded order.
        if (topRowFirst) flipRows(image);
        result.texture =
            createRgbaTexture(image.pixels.data(), image.width, image.height, GL_LINEAR);
        printf("  [TEX] %s (%dx%d)\n", path.c_str(), image.width, image.height);
    }
    // Reached both when decoding gave no pixels and when the upload got no name; in the second
    // case the [TEX] line is printed before this warning.
    if (result.texture == 0) {
        printf("  [WARN] Texture load failed: %s\n", path.c_str());
        return result;
    }
    cache.emplace(path, result);
    return result;
}

} // namespace

// --- image textures -------------------------------------------------------------------------

ChannelTexture loadImageTexture(const std::string& path) {
    return loadCachedPicture(path, false);
}

ChannelTexture loadImageTextureTopRowFirst(const std::string& path) {
    return loadCachedPicture(path, true);
}

void releaseImageTextures() {
    for (bool topRowFirst : {false, true}) {
        auto& cache = textureCache(topRowFirst);
        // Both maps end up empty, so the next load of any path decodes its file again.
        for (auto& entry : cache) releaseTexture(entry.second.texture);
        cache.clear();
    }
}

void forgetImageTexture(const std::string& path) {
    for (bool topRowFirst : {false, true}) {
        auto& cache = textureCache(topRowFirst);
        auto cached = cache.find(path);
        // A path in neither cache is skipped; a picture loaded in both row orders loses both
        // textures.
        if (cached == cache.end()) continue;
        releaseTexture(cached->second.texture);
        cache.erase(cached);
    }
}

// --- render targets -------------------------------------------------------------------------

namespace {

GLuint createFloatTexture(int32_t width, int32_t height, TargetFormat format) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Any format other than Rgba32f gets 16-bit floats; createRenderTarget sends Rgba8 elsewhere
    // before this is reached.
    const GLint internal = format == TargetFormat::Rgba32f ? GL_RGBA32F : GL_RGBA16F;
    // Null data only allocates the level; GL_RGBA and GL_FLOAT describe a transfer that carries no
    // pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

} // namespace

RenderTarget createRenderTarget(int32_t width, int32_t height, TargetFormat format) {
    RenderTarget target;
    target.width = width;
    target.height = height;
    target.format = format;
    // Rgba8 goes through createRgbaTexture with null pixels and the float formats through
    // createFloatTexture; both leave the contents unset.
    target.texture = format == TargetFormat::Rgba8
                         ? createRgbaTexture(nullptr, width, height, GL_LINEAR)
                         : createFloatTexture(width, height, format);
    gl.glGenFramebuffers(1, &target.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture,
                              0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void ensureRenderTarget(RenderTarget& target, int32_t width, int32_t height) {
    // Both names must be nonzero, so a record zeroed by releaseRenderTarget is always rebuilt.
    if (target.framebuffer != 0 && target.texture != 0 && target.width == width &&
        target.height == height) {
        return;
    }
    releaseRenderTarget(target);
    target = createRenderTarget(width, height);
}

void releaseRenderTarget(RenderTarget& target) {
    if (target.framebuffer != 0) gl.glDeleteFramebuffers(1, &target.framebuffer);
    releaseTexture(target.texture);
    // Resetting the whole record zeroes both names and the size, so the next ensureRenderTarget
    // rebuilds it.
    target = RenderTarget{};
}

// --- plain textures -------------------------------------------------------------------------

GLuint createRgbaTexture(const uint8_t* pixels, int32_t width, int32_t height, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    // RGBA8 rows are always 4-byte aligned, so the default unpack alignment holds.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

GLuint createIntegerTexture1D(const int32_t* texels, int32_t width) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_1D, texture);
    // Integer textures sample only with nearest filtering; with a linear filter GL treats the
    // texture as incomplete.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    // An integer internal format such as GL_R32I needs GL_RED_INTEGER as its transfer format.
    glTexImage1D(GL_TEXTURE_1D, 0, GL_R32I, width, 0, GL_RED_INTEGER, GL_INT, texels);
    glBindTexture(GL_TEXTURE_1D, 0);
    return texture;
}

GLuint createR8Texture(const uint8_t* texels, int32_t width, int32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One byte per texel: rows of any width are packed without the default 4-byte padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
    // Alignment goes back to 4, GL's default, which createRgbaTexture's upload relies on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The rectangle starts at 0,0, so width and height must not exceed the texture's own.
void updateR8Texture(GLuint texture, const uint8_t* texels, int32_t width, int32_t height) {
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void generateMipmaps(GLuint texture) {
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    // The min filter set at creation is left as it was, so the new levels are sampled only if that
    // filter uses mipmaps.
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void releaseTexture(GLuint& texture) {
    // The name is zeroed in every case, so a second call does nothing.
    if (texture != 0) glDeleteTextures(1, &texture);
    texture = 0;
}

} // namespace velmora
