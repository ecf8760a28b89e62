// What the player itself holds on the GPU, counted by a library preloaded into it
// (LD_PRELOAD): the bytes of every texture level it specifies and every buffer it fills, added
// when made and taken off when deleted or respecified. At exit it prints
//     [GPUMEM] held-peak-kb=N textures-kb=N buffers-kb=N process-peak-kb=N
// with the textures and buffers held at the moment the player's total was largest, beside the
// process's peak resident size, so what is left over is visibly the driver's and the code's.
#include <dlfcn.h>
#include <sys/resource.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// State shared by every hook through held(). setSize and forget keep each byte total equal to the
// sum of its map's values. The peak fields are written only by notePeak.
struct Held {
    std::map<GLuint, long long> textures; // name -> bytes of its level 0
    std::map<GLuint, long long> buffers;
    long long textureBytes = 0;
    long long bufferBytes = 0;
    long long peak = 0;
    // With peakBuffers, the split of the combined total at its largest moment, not each total's
    // own maximum.
    long long peakTextures = 0;
    long long peakBuffers = 0;
    // Index of the active texture unit. glBindTexture and the glTexImage hooks use it to index
    // bound2d and bound1d.
    GLenum unit = 0;
    // Name bound to GL_TEXTURE_2D on each unit. glTexImage2D charges its bytes to this name.
    GLuint bound2d[32] = {};
    GLuint bound1d[32] = {};
    // Last buffer bound per target, read by bufferData to find which buffer is being filled.
    std::map<GLenum, GLuint> boundBuffers;
};

// Built on first use, so a hook may call it whatever the order of static initialisation.
Held& held() {
    static Held h;
    return h;
}

// Only a strictly larger combined total moves the peak. With textures 3 MB and buffers 1 MB the
// peak is 4 MB, split 3/1. A later 2/2 leaves the split at 3/1.
void notePeak(Held& h) {
    if (h.textureBytes + h.bufferBytes <= h.peak) return;
    h.peak = h.textureBytes + h.bufferBytes;
    h.peakTextures = h.textureBytes;
    h.peakBuffers = h.bufferBytes;
}

// Formats not listed here count as 4 bytes per texel.
long long bytesPerTexel(GLint internal) {
    switch (internal) {
    case GL_R8:
        return 1;
    case GL_RGBA16F:
        return 8;
    case GL_RGBA32F:
        return 16;
    default:
        return 4; // GL_RGBA8, GL_R32I and the rest the player uses
    }
}

// Respecifying replaces rather than adds: a name going from 400 to 100 bytes changes the total by
// -300. A new name enters the map at 0 through operator[]. Name 0, meaning nothing is bound, is
// skipped.
void setSize(std::map<GLuint, long long>& sizes, long long& total, GLuint name, long long bytes) {
    if (name == 0) return;
    long long& size = sizes[name];
    total += bytes - size;
    size = bytes;
}

// Deleting a name never recorded changes nothing.
void forget(std::map<GLuint, long long>& sizes, long long& total, GLuint name) {
    const auto it = sizes.find(name);
    if (it == sizes.end()) return;
    total -= it->second;
    sizes.erase(it);
}

// RTLD_NEXT finds the next definition after this library, so the hook can hand each call on.
template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Filled by wrap when SDL_GL_GetProcAddress hands out a wrapper. The wrappers call through these.
PFNGLACTIVETEXTUREPROC realActiveTexture;
PFNGLBINDBUFFERPROC realBindBuffer;
PFNGLBUFFERDATAPROC realBufferData;
PFNGLDELETEBUFFERSPROC realDeleteBuffers;

void APIENTRY activeTexture(GLenum unit) {
    // GL_TEXTURE0 + n gives n. The modulo keeps the index inside the 32-entry binding arrays.
    held().unit = (unit - GL_TEXTURE0) % 32;
    realActiveTexture(unit);
}

void APIENTRY bindBuffer(GLenum target, GLuint buffer) {
    held().boundBuffers[target] = buffer;
    realBindBuffer(target, buffer);
}

void APIENTRY bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Held& h = held();
    // The entry for a target not bound through bindBuffer reads 0, which setSize ignores.
    setSize(h.buffers, h.bufferBytes, h.boundBuffers[target], static_cast<long long>(size));
    notePeak(h);
    realBufferData(target, size, data, usage);
}

void APIENTRY deleteBuffers(GLsizei count, const GLuint* names) {
    Held& h = held();
    for (GLsizei i = 0; i < count; ++i) forget(h.buffers, h.bufferBytes, names[i]);
    realDeleteBuffers(count, names);
}

// Stores the real entry in its slot and returns the wrapper's address in its place.
template <typename Fn> void* wrap(void* real, Fn& slot, Fn wrapper) {
    slot = reinterpret_cast<Fn>(real);
    return reinterpret_cast<void*>(wrapper);
}

__attribute__((destructor)) void report() {
    const Held& h = held();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is reported in kilobytes on Linux, so it sits beside the other kb figures.
    std::printf("[GPUMEM] held-peak-kb=%lld textures-kb=%lld buffers-kb=%lld process-peak-kb=%ld\n",
                h.peak / 1024, h.peakTextures / 1024, h.peakBuffers / 1024, usage.ru_maxrss);
    std::fflush(stdout);
}

} // namespace

extern "C" {

void glBindTexture(GLenum target, GLuint texture) {
    // Resolved once, on the first call.
    static const auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    Held& h = held();
    if (target == GL_TEXTURE_2D) h.bound2d[h.unit] = texture;
    if (target == GL_TEXTURE_1D) h.bound1d[h.unit] = texture;
    real(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                  GLint border, GLenum format, GLenum type, const void* pixels) {
    static const auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage2D");
    Held& h = held();
    // Only level 0 of the 2D target is charged. Other levels and targets pass straight through.
    if (target == GL_TEXTURE_2D && level == 0) {
        setSize(h.textures, h.textureBytes, h.bound2d[h.unit],
                static_cast<long long>(width) * height * bytesPerTexel(internal));
        notePeak(h);
    }
    real(target, level, internal, width, height, border, format, type, pixels);
}

void glTexImage1D(GLenum target, GLint level, GLint internal, GLsizei width, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    static const auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage1D");
    Held& h = held();
    if (target == GL_TEXTURE_1D && level == 0) {
        setSize(h.textures, h.textureBytes, h.bound1d[h.unit],
                static_cast<long long>(width) * bytesPerTexel(internal));
        notePeak(h);
    }
    real(target, level, internal, width, border, format, type, pixels);
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    static const auto real = next<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    Held& h = held();
    for (GLsizei i = 0; i < count; ++i) forget(h.textures, h.textureBytes, names[i]);
    real(count, names);
}

// The player's GL lookups go through here, so it receives the wrappers rather than the driver's
// entries.
void* SDL_GL_GetProcAddress(const char* name) {
    using LookupFn = void* (*)(const char*);
    static const LookupFn real = next<LookupFn>("SDL_GL_GetProcAddress");
    void* entry = real(name);
    if (entry == nullptr) return entry;
    const std::string n = name;
    if (n == "glActiveTexture") return wrap(entry, realActiveTexture, &activeTexture);
    if (n == "glBindBuffer") return wrap(entry, realBindBuffer, &bindBuffer);
    if (n == "glBufferData") return wrap(entry, realBufferData, &bufferData);
    if (n == "glDeleteBuffers") return wrap(entry, realDeleteBuffers, &deleteBuffers);
    // Texture calls get this library's exported functions, which find the real ones through
    // RTLD_NEXT rather than using entry.
    if (n == "glBindTexture") return reinterpret_cast<void*>(&glBindTexture);
    if (n == "glTexImage2D") return reinterpret_cast<void*>(&glTexImage2D);
    if (n == "glTexImage1D") return reinterpret_cast<void*>(&glTexImage1D);
    if (n == "glDeleteTextures") return reinterpret_cast<void*>(&glDeleteTextures);
    return entry;
}

} // extern "C"
