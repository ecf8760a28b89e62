#include "gpu/texture.h"

#include <cstdio>
#include <unordered_map>

#include "platform/image_io.h"

namespace velmora {

namespace {

// Keyed by the path string exactly as passed: two spellings of one file are two entries.
std::unordered_map<std::string, ChannelTexture>& textureCache() {
    static std::unordered_map<std::string, ChannelTexture> cache;
    return cache;
}

void setLinearClampParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

// --- image textures -------------------------------------------------------------------------

ChannelTexture loadImageTexture(const std::string& path) {
    if (path.empty()) return ChannelTexture{};
    auto& cache = textureCache();
    auto cached = cache.find(path);
    if (cached != cache.end()) return cached->second;

    ChannelTexture result;
    result.path = path;
    DecodedImage image = decodeImageFile(path);
    result.width = image.width;
    result.height = image.height;
    if (!image.pixels.empty()) {
        glGenTextures(1, &result.texture);
        glBindTexture(GL_TEXTURE_2D, result.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        setLinearClampParameters();
        printf("  [TEX] %s (%dx%d)\n", path.c_str(), image.width, image.height);
    }
    if (result.texture == 0) {
        printf("  [WARN] Texture load failed: %s\n", path.c_str());
        return result;
    }
    cache.emplace(path, result);
    return result;
}

void releaseImageTextures() {
    auto& cache = textureCache();
    for (auto& entry : cache) {
        if (entry.second.texture != 0) glDeleteTextures(1, &entry.second.texture);
    }
    cache.clear();
}

// --- render targets -------------------------------------------------------------------------

RenderTarget createRenderTarget(int32_t width, int32_t height) {
    RenderTarget target;
    target.width = width;
    target.height = height;
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    setLinearClampParameters();
    gl.glGenFramebuffers(1, &target.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture,
                              0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return target;
}

void ensureRenderTarget(RenderTarget& target, int32_t width, int32_t height) {
    if (target.framebuffer != 0 && target.texture != 0 && target.width == width &&
        target.height == height) {
        return;
    }
    releaseRenderTarget(target);
    target = createRenderTarget(width, height);
}

void releaseRenderTarget(RenderTarget& target) {
    if (target.framebuffer != 0) gl.glDeleteFramebuffers(1, &target.framebuffer);
    if (target.texture != 0) glDeleteTextures(1, &target.texture);
    target = RenderTarget{};
}

} // namespace velmora
