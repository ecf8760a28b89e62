// A GL object ledger loaded into the player with LD_PRELOAD. It stands between the player and
// every call that makes or deletes a GL object: the GL 1.1 texture calls the player links
// directly, and the entry points it fetches through SDL_GL_GetProcAddress. At exit it prints one
// line per object kind, "[LEDGER] <kind> made=N alive=N stray=N", where alive counts names never
// deleted and stray counts deletes of names that were not alive (deleted twice, or never made).
// With VELMORA_LEDGER_RSS_FRAMES="A,B,..." it also prints "[LEDGER] rss frame=N kb=M" after
// presenting each of those frames (counted from 0).
#include <dlfcn.h>
#include <unistd.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// Only pointers to the window pass through SDL_GL_SwapWindow, so a declaration is enough and no
// SDL header is needed.
struct SDL_Window;

namespace {

// Tallies for one object kind: names now alive, how many creations were recorded, and deletes that
// found no live name.
struct Kind {
    const char* name;
    std::set<GLuint> alive;
    long made = 0;
    long stray = 0;
};

// Indexes kinds[] and the realGen and realDelete slots; the eight values must follow the order of
// kinds' initialiser, or counts print under the wrong name.
enum KindIndex {
    Shaders,
    Programs,
    Textures,
    Buffers,
    VertexArrays,
    Framebuffers,
    Renderbuffers,
    Samplers
};

Kind kinds[] = {{"shaders", {}},       {"programs", {}},      {"textures", {}},
                {"buffers", {}},       {"vertex-arrays", {}}, {"framebuffers", {}},
                {"renderbuffers", {}}, {"samplers", {}}};

// Name 0 is what a failed creation returns, so it is not counted; a name made again while still
// alive adds to made but stays one entry in alive.
void made(KindIndex kind, GLuint name) {
    if (name == 0) return;
    kinds[kind].alive.insert(name);
    ++kinds[kind].made;
}

// Deleting 0 is ignored, as GL ignores it; a second glDeleteBuffers of name 5 after one create
// finds 5 gone and counts one stray.
void deleted(KindIndex kind, GLuint name) {
    if (name != 0 && kinds[kind].alive.erase(name) == 0) ++kinds[kind].stray;
}

// RTLD_NEXT finds the next definition after this library in lookup order, i.e. the real function
// this file shadows.
template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

using GenFn = void (*)(GLsizei, GLuint*);
using DeleteFn = void (*)(GLsizei, const GLuint*);
using CreateFn = GLuint (*)();
using CreateShaderFn = GLuint (*)(GLenum);
using DeleteOneFn = void (*)(GLuint);

// The real entry points, as SDL handed them out.
CreateShaderFn realCreateShader;
DeleteOneFn realDeleteShader;
CreateFn realCreateProgram;
DeleteOneFn realDeleteProgram;
// Filled only for Buffers through Samplers, by SDL_GL_GetProcAddress; shaders and programs have
// their own pointers, and textures go through glGenTextures below.
GenFn realGen[8];
DeleteFn realDelete[8];

// The real call runs first so names holds the new names before they are recorded.
template <KindIndex K> void genNames(GLsizei count, GLuint* names) {
    realGen[K](count, names);
    for (GLsizei i = 0; i < count; ++i) made(K, names[i]);
}

template <KindIndex K> void deleteNames(GLsizei count, const GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) deleted(K, names[i]);
    realDelete[K](count, names);
}

GLuint createShader(GLenum type) {
    const GLuint name = realCreateShader(type);
    made(Shaders, name);
    return name;
}

void deleteShader(GLuint name) {
    deleted(Shaders, name);
    realDeleteShader(name);
}

GLuint createProgram() {
    const GLuint name = realCreateProgram();
    made(Programs, name);
    return name;
}

void deleteProgram(GLuint name) {
    deleted(Programs, name);
    realDeleteProgram(name);
}

// Stores the real entry point where the wrapper will call it and returns the wrapper for the
// player to use instead.
template <typename Fn> void* wrap(void* real, Fn& slot, Fn wrapper) {
    slot = reinterpret_cast<Fn>(real);
    return reinterpret_cast<void*>(wrapper);
}

// Counts finished SDL_GL_SwapWindow calls; the first presented frame is 0.
long framesPresented = 0;

// Reads the variable on every call; unset means no frame is sampled.
bool sampledFrame(long frame) {
    const char* list = std::getenv("VELMORA_LEDGER_RSS_FRAMES");
    if (list == nullptr) return false;
    // Commas around both list and number make matches whole: with "1,10", frame 1 looks for ",1,"
    // in ",1,10," and finds it, while frame 0 finds nothing.
    const std::string wanted = "," + std::string(list) + ",";
    return wanted.find("," + std::to_string(frame) + ",") != std::string::npos;
}

// Resident set size in KiB, or -1 when /proc/self/statm cannot be opened or its two fields read.
long residentKb() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    // The second statm field counts resident pages: 3000 pages of 4096 bytes give 3000 * 4 = 12000
    // KiB.
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Runs when the library is unloaded at exit, one line per kind in enum order; the flush pushes the
// lines out before the process ends.
__attribute__((destructor)) void report() {
    for (const Kind& kind : kinds)
        std::printf("[LEDGER] %s made=%ld alive=%zu stray=%ld\n", kind.name, kind.made,
                    kind.alive.size(), kind.stray);
    std::fflush(stdout);
}

} // namespace

extern "C" {

// Shadows the GL 1.1 function the player links directly; the real one is looked up once, on the
// first call.
void glGenTextures(GLsizei count, GLuint* names) {
    static const GenFn real = next<GenFn>("glGenTextures");
    real(count, names);
    for (GLsizei i = 0; i < count; ++i) made(Textures, names[i]);
}

void glDeleteTextures(GLsizei count, const GLuint* names) {
    static const DeleteFn real = next<DeleteFn>("glDeleteTextures");
    for (GLsizei i = 0; i < count; ++i) deleted(Textures, names[i]);
    real(count, names);
}

// Hands out wrappers for the create and delete entry points of tracked kinds and the entry itself
// otherwise; a null entry from SDL is passed on unwrapped.
void* SDL_GL_GetProcAddress(const char* name) {
    using LookupFn = void* (*)(const char*);
    static const LookupFn real = next<LookupFn>("SDL_GL_GetProcAddress");
    void* entry = real(name);
    if (entry == nullptr) return entry;
    const std::string n = name;
    if (n == "glCreateShader") return wrap(entry, realCreateShader, &createShader);
    if (n == "glDeleteShader") return wrap(entry, realDeleteShader, &deleteShader);
    if (n == "glCreateProgram") return wrap(entry, realCreateProgram, &createProgram);
    if (n == "glDeleteProgram") return wrap(entry, realDeleteProgram, &deleteProgram);
    if (n == "glGenBuffers") return wrap(entry, realGen[Buffers], &genNames<Buffers>);
    if (n == "glDeleteBuffers") return wrap(entry, realDelete[Buffers], &deleteNames<Buffers>);
    if (n == "glGenVertexArrays")
        return wrap(entry, realGen[VertexArrays], &genNames<VertexArrays>);
    if (n == "glDeleteVertexArrays")
        return wrap(entry, realDelete[VertexArrays], &deleteNames<VertexArrays>);
    if (n == "glGenFramebuffers")
        return wrap(entry, realGen[Framebuffers], &genNames<Framebuffers>);
    if (n == "glDeleteFramebuffers")
        return wrap(entry, realDelete[Framebuffers], &deleteNames<Framebuffers>);
    if (n == "glGenRenderbuffers")
        return wrap(entry, realGen[Renderbuffers], &genNames<Renderbuffers>);
    if (n == "glDeleteRenderbuffers")
        return wrap(entry, realDelete[Renderbuffers], &deleteNames<Renderbuffers>);
    if (n == "glGenSamplers") return wrap(entry, realGen[Samplers], &genNames<Samplers>);
    if (n == "glDeleteSamplers") return wrap(entry, realDelete[Samplers], &deleteNames<Samplers>);
    // Texture calls fetched at run time get this library's own definitions, so textures are
    // counted the same way however the player reaches them.
    if (n == "glGenTextures") return reinterpret_cast<void*>(&glGenTextures);
    if (n == "glDeleteTextures") return reinterpret_cast<void*>(&glDeleteTextures);
    return entry;
}

// The frame is sampled after the real swap returns, then counted, so the first sampled frame
// number is 0.
void SDL_GL_SwapWindow(SDL_Window* window) {
    using SwapFn = void (*)(SDL_Window*);
    static const SwapFn real = next<SwapFn>("SDL_GL_SwapWindow");
    real(window);
    if (sampledFrame(framesPresented))
        std::printf("[LEDGER] rss frame=%ld kb=%ld\n", framesPresented, residentKb());
    ++framesPresented;
}

} // extern "C"
