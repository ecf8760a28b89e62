// The baseline of the frame-overhead benchmark: what the player's export does for a show of one
// shader-toy effect, and nothing else. SDL2's offscreen driver with the player's OpenGL 3.3 core
// context attributes; one full-screen pass of the shader, wrapped as the player wraps shader-toy
// sources and drawn with the same vertex stage and quad; a fixed time step; every frame read
// back through a ring of three pixel buffers; and, unless --no-write, every frame written as
// DIR/frame_NNNNNN.png by one worker thread through the player's own PNG writer
// (platform/png_writer: zlib at level 1, the "sub" row filter, buffers kept), the one piece of
// the player linked in, so that encoding costs the same on both sides and the difference is the
// player's frame overhead alone. Same shader, size and step give the same files.
//
// With --buffer FILE (up to four, in order) the loop runs a chain of buffer passes before the
// shader, as a shader-toy program with buffers A to D does: each draws into its own pair of
// rgba32f textures (cleared to zero at the start) and reads on iChannel0 the buffer before it, as
// drawn this frame, or, for the first, its own previous frame; the shader reads the last buffer.
//
// Left out, because a bare loop needs none of it: the event pump, presenting the frame, clearing
// a depth buffer, flipping rows in memory (GL's bottom-first rows go to the file bottom-up) and
// the uniforms the wrapped shader may declare but this loop never changes.
//
//     velmora_bare_loop [--buffer FILE]... --shader FILE --size WxH --fps N --frames N
//                       [--out DIR | --no-write]
//
// The summary times the span the player's export summary times: from before the read-back ring
// and the worker are set up until the last frame is written and the worker has stopped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>
#include <SDL.h>

#include "platform/png_writer.h"

namespace {

// --- types ---------------------------------------------------------------------------------------

constexpr int kReadbackDepth = 3; // pixel buffers in flight, as in the player's export
constexpr int kQueuedFrames = 3;  // frame buffers the writer may hold, as in the player's export
// The player's export sizes.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;
constexpr int kMaxBuffers = 4;

struct Options {
    std::vector<std::string> buffers;
    std::string shader;
    std::string out;
    int width = 0;
    int height = 0;
    int fps = 0;
    int frames = 0;
    bool write = true;
};

// The entry points beyond OpenGL 1.1, fetched from the context as the player fetches its own.
#define BARE_GL_ENTRY_POINTS(X)                                                                    \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                             \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                             \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                           \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                                   \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)

#define BARE_GL_DECLARE(type, name) type name = nullptr;
struct GlEntries {
    BARE_GL_ENTRY_POINTS(BARE_GL_DECLARE)
};
#undef BARE_GL_DECLARE

GlEntries gl;

// One program and the locations the frame loop writes.
struct Pass {
    GLuint program = 0;
    GLint timeLocation = -1;
    GLint frameLocation = -1;
};

// A buffer pass: its program and the two textures it writes in turn, each with a framebuffer.
struct BufferTarget {
    Pass pass;
    GLuint textures[2] = {};
    GLuint framebuffers[2] = {};
    int next = 0; // the texture written next; the other holds the last picture
};

// The GL objects of the run; 0 means none.
struct GpuState {
    std::vector<BufferTarget> buffers;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint pixelBuffers[kReadbackDepth] = {};
    int first = 0;   // slot of the oldest frame in flight
    int pending = 0; // frames in flight
    GLint timeLocation = -1;
    GLint frameLocation = -1;
};

// Frames on their way to the PNG writer: a fixed pool, a ring of queued pool indices and the
// indices free to fill, all under `lock`.
struct FrameWriter {
    std::string dir;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int> queue;
    std::vector<int> idle;
    std::vector<int> indices; // frame number held by each pool slot
    int head = 0;
    int queued = 0;
    bool closing = false;
    bool failed = false;
    std::string failedPath;
    velmora::PngWriter png; // the worker's; rows arrive bottom first and are written bottom-up
    std::atomic<int> written{0};
    std::mutex lock;
    std::condition_variable changed;
    std::thread worker;
};

// The same text the player puts around a shader-toy source, so both compile the same shader.
const char kShaderToyPrelude[] = "#version 330 core\n"
                                 "uniform vec3 iResolution;\n"
                                 "uniform float iTime;\n"
                                 "uniform float iTimeDelta;\n"
                                 "uniform float iFrameRate;\n"
                                 "uniform int iFrame;\n"
                                 "const vec4 iMouse = vec4(0.0);\n"
                                 "uniform vec4 iDate;\n"
                                 "uniform float iSampleRate;\n"
                                 "uniform float iChannelTime[4];\n"
                                 "uniform vec3 iChannelResolution[4];\n"
                                 "uniform sampler2D iChannel0;\n"
                                 "uniform sampler2D iChannel1;\n"
                                 "uniform sampler2D iChannel2;\n"
                                 "uniform sampler2D iChannel3;\n"
                                 "out vec4 velmoraFragColor;\n"
                                 "void mainImage(out vec4 fragColor, in vec2 fragCoord);\n"
                                 "void main() {\n"
                                 "    vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                 "    mainImage(color, gl_FragCoord.xy);\n"
                                 "    velmoraFragColor = color;\n"
                                 "}\n"
                                 "#line 1 0\n";

// The player's full-screen vertex stage.
const char kVertexSource[] = "#version 330 core\n"
                             "layout(location=0) in vec2 aPos;\n"
                             "layout(location=1) in vec2 aUV;\n"
                             "out vec2 vUV;\n"
                             "void main() {\n"
                             "    vUV = aUV;\n"
                             "    gl_Position = vec4(aPos, 0.0, 1.0);\n"
                             "}\n";

// The player's full-screen quad: two triangles, (x, y, u, v) per vertex.
constexpr GLfloat kQuadVertices[6 * 4] = {
    -1.0f, -1.0f, 0.0f, 0.0f, //
    1.0f,  -1.0f, 1.0f, 0.0f, //
    1.0f,  1.0f,  1.0f, 1.0f, //
    -1.0f, -1.0f, 0.0f, 0.0f, //
    1.0f,  1.0f,  1.0f, 1.0f, //
    -1.0f, 1.0f,  0.0f, 1.0f, //
};

const char kUsage[] = "usage: velmora_bare_loop [--buffer FILE]... --shader FILE --size WxH "
                      "--fps N --frames N [--out DIR | --no-write]";

// --- command line --------------------------------------------------------------------------------

bool parseCount(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return parseCount(text.substr(0, x).c_str(), kMinSide, kMaxSide, width) &&
           parseCount(text.substr(x + 1).c_str(), kMinSide, kMaxSide, height);
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool noWrite = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-write") {
            noWrite = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (arg == "--shader")
            options.shader = value;
        else if (arg == "--buffer" && options.buffers.size() < kMaxBuffers)
            options.buffers.push_back(value);
        else if (arg == "--out")
            options.out = value;
        else if (arg == "--size")
            ok = parseSize(value, options.width, options.height);
        else if (arg == "--fps")
            ok = parseCount(value, 1, 1000, options.fps);
        else if (arg == "--frames")
            ok = parseCount(value, 1, 10000000, options.frames);
        else {
            error = "unknown option " + arg;
            return false;
        }
        if (!ok) {
            error = "bad value for " + arg + ": " + value;
            return false;
        }
    }
    if (options.shader.empty() || options.width == 0 || options.fps == 0 || options.frames == 0) {
        error = "--shader, --size, --fps and --frames are required";
        return false;
    }
    if (noWrite == !options.out.empty()) {
        error = "give either --out DIR or --no-write";
        return false;
    }
    options.write = !noWrite;
    return true;
}

// --- GL ------------------------------------------------------------------------------------------

template <typename Fn> bool fetchEntry(Fn& slot, const char* name) {
    slot = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
}

bool loadGl() {
#define BARE_GL_FETCH(type, name) &&fetchEntry(gl.name, #name)
    return true BARE_GL_ENTRY_POINTS(BARE_GL_FETCH);
#undef BARE_GL_FETCH
}

GLuint compileStage(GLenum stage, const std::string& source, std::string& error) {
    const GLuint shader = gl.glCreateShader(stage);
    const char* text = source.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != 0) return shader;
    char log[2048] = {};
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader does not compile:\n") + log;
    gl.glDeleteShader(shader);
    return 0;
}

bool buildProgram(GLuint& program, const std::string& fragment, std::string& error) {
    const GLuint vs = compileStage(GL_VERTEX_SHADER, kVertexSource, error);
    if (vs == 0) return false;
    const GLuint fs = compileStage(GL_FRAGMENT_SHADER, kShaderToyPrelude + fragment, error);
    if (fs == 0) {
        gl.glDeleteShader(vs);
        return false;
    }
    program = gl.glCreateProgram();
    gl.glAttachShader(program, vs);
    gl.glAttachShader(program, fs);
    gl.glLinkProgram(program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        gl.glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program does not link:\n") + log;
        return false;
    }
    return true;
}

void createQuad(GpuState& gpu) {
    gl.glGenVertexArrays(1, &gpu.vertexArray);
    gl.glBindVertexArray(gpu.vertexArray);
    gl.glGenBuffers(1, &gpu.vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, sizeof kQuadVertices, kQuadVertices, GL_STATIC_DRAW);
    const GLsizei stride = 4 * sizeof(GLfloat);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<const void*>(2 * sizeof(GLfloat)));
}

// The uniforms that stay put are set once; the rest are looked up for the frame loop.
Pass setUpPass(GLuint program, const Options& options) {
    Pass pass;
    pass.program = program;
    gl.glUseProgram(program);
    const float dt = 1.0f / static_cast<float>(options.fps);
    gl.glUniform3f(gl.glGetUniformLocation(program, "iResolution"),
                   static_cast<float>(options.width), static_cast<float>(options.height), 1.0f);
    pass.timeLocation = gl.glGetUniformLocation(program, "iTime");
    pass.frameLocation = gl.glGetUniformLocation(program, "iFrame");
    gl.glUniform1f(gl.glGetUniformLocation(program, "iTimeDelta"), dt);
    gl.glUniform1f(gl.glGetUniformLocation(program, "iFrameRate"), 1.0f / dt);
    gl.glUniform1i(gl.glGetUniformLocation(program, "iChannel0"), 0);
    return pass;
}

// The two float textures of a buffer, cleared to zero, as the player makes a bound buffer's.
void createBufferTargets(BufferTarget& buffer, const Options& options) {
    glGenTextures(2, buffer.textures);
    gl.glGenFramebuffers(2, buffer.framebuffers);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, buffer.textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, options.width, options.height, 0, GL_RGBA,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffers[i]);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  buffer.textures[i], 0);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

size_t frameBytes(const Options& options) {
    return static_cast<size_t>(options.width) * static_cast<size_t>(options.height) * 3;
}

void createPixelBuffers(GpuState& gpu, const Options& options) {
    gl.glGenBuffers(kReadbackDepth, gpu.pixelBuffers);
    for (GLuint buffer : gpu.pixelBuffers) {
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes(options)), nullptr,
                        GL_STREAM_READ);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

// Starts copying the drawn frame into the next pixel buffer; returns at once.
void issueReadback(GpuState& gpu, const Options& options) {
    const int slot = (gpu.first + gpu.pending) % kReadbackDepth;
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, gpu.pixelBuffers[slot]);
    glReadPixels(0, 0, options.width, options.height, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ++gpu.pending;
}

// Copies the oldest frame in flight into `out` as GL gives it, bottom row first.
bool takeReadback(GpuState& gpu, const Options& options, std::vector<uint8_t>& out) {
    const int slot = gpu.first;
    gpu.first = (gpu.first + 1) % kReadbackDepth;
    --gpu.pending;
    const size_t bytes = frameBytes(options);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, gpu.pixelBuffers[slot]);
    const void* mapped = gl.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0,
                                             static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    bool ok = mapped != nullptr;
    if (ok) {
        out.resize(bytes);
        std::memcpy(out.data(), mapped, bytes);
        ok = gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return ok;
}

void releaseGpu(GpuState& gpu) {
    for (GLuint& buffer : gpu.pixelBuffers) {
        if (buffer != 0) gl.glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    if (gpu.vertexBuffer != 0) gl.glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.vertexArray != 0) gl.glDeleteVertexArrays(1, &gpu.vertexArray);
    if (gpu.program != 0) gl.glDeleteProgram(gpu.program);
    for (BufferTarget& buffer : gpu.buffers) {
        gl.glDeleteFramebuffers(2, buffer.framebuffers);
        glDeleteTextures(2, buffer.textures);
        if (buffer.pass.program != 0) gl.glDeleteProgram(buffer.pass.program);
    }
    gpu = GpuState{};
}

// --- PNG writer ----------------------------------------------------------------------------------

void runWriter(FrameWriter* w) {
    char path[4096];
    std::unique_lock<std::mutex> guard(w->lock);
    for (;;) {
        w->changed.wait(guard, [w] { return w->queued > 0 || w->closing; });
        if (w->queued == 0) break;
        const int slot = w->queue[static_cast<size_t>(w->head)];
        const bool skip = w->failed;
        guard.unlock();

        bool ok = true;
        if (!skip) {
            std::snprintf(path, sizeof path, "%s/frame_%06d.png", w->dir.c_str(),
                          w->indices[static_cast<size_t>(slot)]);
            ok = velmora::writePngFile(w->png, path, w->width, w->height, 3,
                                       w->frames[static_cast<size_t>(slot)].data(),
                                       velmora::RowOrder::BottomFirst);
            if (ok) w->written.fetch_add(1, std::memory_order_release);
        }

        guard.lock();
        if (!ok && !w->failed) {
            w->failed = true;
            w->failedPath = path;
        }
        w->head = (w->head + 1) % static_cast<int>(w->queue.size());
        --w->queued;
        w->idle.push_back(slot);
        w->changed.notify_all();
    }
    velmora::releasePngWriter(w->png);
}

void startWriter(FrameWriter& w, const Options& options) {
    w.dir = options.out;
    w.width = options.width;
    w.height = options.height;
    w.frames.assign(kQueuedFrames, std::vector<uint8_t>());
    for (std::vector<uint8_t>& frame : w.frames) frame.reserve(frameBytes(options));
    w.queue.assign(kQueuedFrames, 0);
    w.indices.assign(kQueuedFrames, 0);
    w.idle.clear();
    for (int i = kQueuedFrames - 1; i >= 0; --i) w.idle.push_back(i);
    w.worker = std::thread(runWriter, &w);
}

int acquireFrame(FrameWriter& w) {
    std::unique_lock<std::mutex> guard(w.lock);
    w.changed.wait(guard, [&w] { return !w.idle.empty(); });
    const int slot = w.idle.back();
    w.idle.pop_back();
    return slot;
}

void submitFrame(FrameWriter& w, int slot, int index) {
    std::lock_guard<std::mutex> guard(w.lock);
    w.indices[static_cast<size_t>(slot)] = index;
    w.queue[static_cast<size_t>((w.head + w.queued) % static_cast<int>(w.queue.size()))] = slot;
    ++w.queued;
    w.changed.notify_all();
}

// Waits for every queued frame and stops the worker. False when a frame could not be written.
bool stopWriter(FrameWriter& w) {
    if (!w.worker.joinable()) return true;
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.closing = true;
        w.changed.notify_all();
    }
    w.worker.join();
    return !w.failed;
}

// --- the run -------------------------------------------------------------------------------------

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The player's offscreen window and context: same driver, attributes and swap interval.
bool openContext(const Options& options, SDL_Window*& window, SDL_GLContext& context,
                 std::string& error) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    window = SDL_CreateWindow("velmora_bare_loop", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              options.width, options.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        error = SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);
    return true;
}

// Draws, reads back and hands over every frame; returns the frames written (or read back).
int runFrames(GpuState& gpu, FrameWriter& writer, const Options& options, std::string& error) {
    std::vector<uint8_t> dropped;
    dropped.reserve(frameBytes(options));
    int taken = 0;
    bool readFailed = false;
    // Moves the oldest frame in flight to the writer, or into `dropped` with --no-write.
    auto takeOldest = [&]() {
        const int slot = options.write ? acquireFrame(writer) : 0;
        std::vector<uint8_t>& out = options.write ? writer.frames[slot] : dropped;
        readFailed = !takeReadback(gpu, options, out) || readFailed;
        if (options.write) submitFrame(writer, slot, taken);
        ++taken;
    };

    glViewport(0, 0, options.width, options.height);
    gl.glBindVertexArray(gpu.vertexArray);
    gl.glActiveTexture(GL_TEXTURE0);
    // A program with buffers counts its frames from 0, as shader-toy programs with bound channels
    // do in the player; a lone shader from 1.
    const int firstFrame = gpu.buffers.empty() ? 1 : 0;
    // The player's entry clock: the single-precision step added up in double precision.
    const float dt = 1.0f / static_cast<float>(options.fps);
    double exactTime = 0.0;
    for (int frame = 0; frame < options.frames; ++frame) {
        exactTime += static_cast<double>(dt);
        const float time = static_cast<float>(exactTime);
        GLuint input = 0;
        for (BufferTarget& buffer : gpu.buffers) {
            const int written = buffer.next;
            if (input == 0) input = buffer.textures[1 - written]; // its own previous frame
            gl.glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffers[written]);
            glClear(GL_COLOR_BUFFER_BIT);
            gl.glUseProgram(buffer.pass.program);
            gl.glUniform1f(buffer.pass.timeLocation, time);
            gl.glUniform1i(buffer.pass.frameLocation, frame + firstFrame);
            glBindTexture(GL_TEXTURE_2D, input);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            input = buffer.textures[written];
            buffer.next = 1 - written;
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        gl.glUseProgram(gpu.program);
        gl.glUniform1f(gpu.timeLocation, time);
        gl.glUniform1i(gpu.frameLocation, frame + firstFrame);
        glBindTexture(GL_TEXTURE_2D, input);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        issueReadback(gpu, options);
        if (gpu.pending == kReadbackDepth) takeOldest();
    }
    while (gpu.pending > 0) takeOldest();
    if (!stopWriter(writer)) {
        error = "Cannot write frame: " + writer.failedPath;
        return 0;
    }
    if (readFailed) {
        error = "Cannot read a frame back";
        return 0;
    }
    return options.write ? writer.written.load(std::memory_order_acquire) : taken;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::printf("[ERROR] %s\n%s\n", error.c_str(), kUsage);
        return 1;
    }
    std::string fragment;
    std::vector<std::string> bufferSources(options.buffers.size());
    for (size_t i = 0; i <= options.buffers.size(); ++i) {
        const std::string& path = i < options.buffers.size() ? options.buffers[i] : options.shader;
        if (!readText(path, i < options.buffers.size() ? bufferSources[i] : fragment)) {
            std::printf("[ERROR] Cannot read %s\n", path.c_str());
            return 1;
        }
    }
    std::error_code made;
    if (options.write && !std::filesystem::is_directory(options.out) &&
        !std::filesystem::create_directories(options.out, made)) {
        std::printf("[ERROR] Cannot create %s\n", options.out.c_str());
        return 1;
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GpuState gpu;
    FrameWriter writer;
    int frames = 0;
    double seconds = 0.0;
    bool ok = openContext(options, window, context, error);
    if (ok && !loadGl()) {
        error = "OpenGL 3.3 entry points missing";
        ok = false;
    }
    if (ok) ok = buildProgram(gpu.program, fragment, error);
    for (const std::string& source : bufferSources) {
        if (!ok) break;
        gpu.buffers.emplace_back();
        ok = buildProgram(gpu.buffers.back().pass.program, source, error);
        if (ok) {
            gpu.buffers.back().pass = setUpPass(gpu.buffers.back().pass.program, options);
            createBufferTargets(gpu.buffers.back(), options);
        }
    }
    if (ok) {
        createQuad(gpu);
        const Pass main = setUpPass(gpu.program, options);
        gpu.timeLocation = main.timeLocation;
        gpu.frameLocation = main.frameLocation;
        const uint64_t start = SDL_GetPerformanceCounter();
        createPixelBuffers(gpu, options);
        if (options.write) startWriter(writer, options);
        frames = runFrames(gpu, writer, options, error);
        seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                  static_cast<double>(SDL_GetPerformanceFrequency());
        ok = frames > 0;
    }
    if (context != nullptr) releaseGpu(gpu);
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    if (!ok) {
        std::printf("[ERROR] %s\n", error.c_str());
        return 1;
    }
    std::printf("[BARE] %d frames written to %s in %.3fs (%.1f frames/s)\n", frames,
                options.write ? options.out.c_str() : "nothing (--no-write)", seconds,
                frames / seconds);
    return 0;
}
