// Heap allocations per frame of a show in export mode, once every entry has drawn: the player's
// own, and apart from them the GL driver's, the frame writer's (PNG or video encoder) and SDL's.
//
// Every malloc-family call of the process goes through this program's replacements (which hand
// the call on to glibc). An allocation is put down to the first caller on its stack outside the
// C and C++ runtimes: this program's own code is the player on the render thread and the
// frame writer on the export worker; a library is put down to what it belongs to.
//
//     velmora_steady_allocations --steady-after 95 --export DIR --size 160x90 --fps 10
//         --key 95:home --duration 190 shows/demo/config.json
//
// plays the show once, goes back to the start and counts over the second pass. Prints one line
// per origin, "allocations/frame <origin> <value>", and the player's busiest call sites.
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/command_line.h"
#include "app/player.h"
#include "platform/output_dir.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

enum Origin { Player, Writer, Driver, Sdl, Other, OriginCount };
const char* const kOriginNames[OriginCount] = {"player", "writer", "driver", "sdl", "other"};

std::atomic<bool> counting{false};
std::atomic<long long> counts[OriginCount];
thread_local bool inHook = false;
std::thread::id renderThread;
const void* programBase = nullptr;

// The player's call sites, counted: the first return addresses inside this program, from the
// allocation outwards (only the render thread records them, so plain arrays do).
constexpr int kSites = 64;
constexpr int kSiteDepth = 6;
uintptr_t siteStacks[kSites][kSiteDepth];
long long siteCount[kSites];
long long siteCountAtLastFrame[kSites];

void countSite(const uintptr_t (&stack)[kSiteDepth]) {
    for (int i = 0; i < kSites; ++i) {
        if (siteCount[i] == 0 && siteStacks[i][0] == 0)
            std::copy(stack, stack + kSiteDepth, siteStacks[i]);
        if (std::equal(stack, stack + kSiteDepth, siteStacks[i])) {
            ++siteCount[i];
            return;
        }
    }
}

bool isRuntime(const char* path) {
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    for (const char* prefix : {"libc.so", "libc-", "libstdc++", "libgcc_s", "ld-linux"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

Origin libraryOrigin(const char* path) {
    for (const char* part : {"libz.", "libav", "libsw", "libx264", "libvpx", "libopus", "libpng"})
        if (std::strstr(path, part) != nullptr) return Writer;
    if (std::strstr(path, "libSDL2") != nullptr) return Sdl;
    for (const char* part : {"libGL", "libEGL", "libgallium", "libLLVM", "libglapi", "libdrm",
                             "mesa", "_dri", "libgbm", "libvulkan", "libxcb", "libX11"})
        if (std::strstr(path, part) != nullptr) return Driver;
    return Other;
}

// Not inlined, so that the stack always starts with this function and the replacement that
// called it.
__attribute__((noinline)) void record() {
    if (!counting.load(std::memory_order_relaxed) || inHook) return;
    inHook = true;
    void* frames[24];
    const int depth = backtrace(frames, 24);
    const bool onRenderThread = std::this_thread::get_id() == renderThread;
    Origin origin = onRenderThread ? Other : Driver; // the driver's own threads by default
    int first = depth;
    for (int i = 2; i < depth; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) continue;
        if (info.dli_fbase == programBase) {
            origin = onRenderThread ? Player : Writer;
            first = i;
            break;
        }
        if (isRuntime(info.dli_fname)) continue;
        origin = libraryOrigin(info.dli_fname);
        break;
    }
    ++counts[origin];
    if (origin == Player) {
        uintptr_t stack[kSiteDepth] = {};
        for (int i = 0; i < kSiteDepth && first + i < depth; ++i)
            stack[i] = reinterpret_cast<uintptr_t>(frames[first + i]) -
                       reinterpret_cast<uintptr_t>(programBase);
        countSite(stack);
    }
    inHook = false;
}

int steadyFrom = 0;
long long atSteadyStart[OriginCount];
long long atLastFrame[OriginCount];
long long steadyFrames = 0;

void onFrame(int32_t index) {
    if (index < steadyFrom) return;
    if (index == steadyFrom) {
        for (int i = 0; i < OriginCount; ++i) atSteadyStart[i] = counts[i].load();
        // Sites seen before now are start-up and first draws, not steady frames.
        for (int i = 0; i < kSites; ++i) {
            siteCount[i] = 0;
            std::fill(siteStacks[i], siteStacks[i] + kSiteDepth, 0);
        }
        return;
    }
    ++steadyFrames;
    for (int i = 0; i < OriginCount; ++i) atLastFrame[i] = counts[i].load();
    std::copy(siteCount, siteCount + kSites, siteCountAtLastFrame);
}

} // namespace

extern "C" {
void* malloc(size_t size) {
    record();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    record();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    record();
    return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
    record();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    record();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    record();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *out = pointer;
    return 0;
}
void free(void* pointer) {
    __libc_free(pointer);
}
}

int main(int argc, char** argv) {
    using namespace velmora;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3 || std::strcmp(argv[1], "--steady-after") != 0) {
        std::printf("usage: velmora_steady_allocations --steady-after SECONDS [export options] "
                    "CONFIG\n");
        return 1;
    }
    const double steadyAfter = std::atof(argv[2]);
    argv[2] = argv[0];
    CommandLine cl = parseCommandLine(argc - 2, argv + 2);
    if (cl.action != CommandAction::Play || !cl.exportOptions.enabled) {
        std::printf("%s\nthe export options are needed\n", cl.error.c_str());
        return 1;
    }
    if (!cl.exportOptions.dropFrames && cl.exportOptions.video.empty() &&
        !prepareOutputDirectory(cl.exportOptions.dir)) {
        std::printf("cannot write to %s\n", cl.exportOptions.dir.c_str());
        return 1;
    }
    // The key at SECONDS lands on the frame after it; count from the one after that.
    steadyFrom = static_cast<int>(steadyAfter * cl.exportOptions.fps) + 1;
    cl.exportOptions.onFrame = onFrame;

    Dl_info self;
    dladdr(reinterpret_cast<void*>(&onFrame), &self);
    programBase = self.dli_fbase;
    renderThread = std::this_thread::get_id();
    void* warm[1];
    backtrace(warm, 1); // loads the unwinder before counting starts
    counting = true;
    const int status = runPlayer(cl);
    counting = false;
    if (status != 0 || steadyFrames == 0) {
        std::printf("the export failed or ended before frame %d\n", steadyFrom);
        return 1;
    }
    std::printf("steady frames: %lld\n", steadyFrames);
    // The writer works behind the render thread: its count runs to the end, when the last
    // frame is written; the others' to the last frame drawn, before the show is released.
    for (int i = 0; i < OriginCount; ++i) {
        const long long end = i == Writer ? counts[i].load() : atLastFrame[i];
        std::printf("allocations/frame %-7s %.2f\n", kOriginNames[i],
                    static_cast<double>(end - atSteadyStart[i]) / steadyFrames);
    }
    int order[kSites];
    for (int i = 0; i < kSites; ++i) order[i] = i;
    std::sort(order, order + kSites,
              [](int a, int b) { return siteCountAtLastFrame[a] > siteCountAtLastFrame[b]; });
    // As addresses in this program, for addr2line -f -C -i -e velmora_steady_allocations.
    // As addresses in this program, for addr2line -f -C -i -e velmora_steady_allocations.
    for (int i = 0; i < kSites && siteCountAtLastFrame[order[i]] > 0; ++i) {
        std::printf("player site, %lld allocations:", siteCountAtLastFrame[order[i]]);
        for (uintptr_t address : siteStacks[order[i]])
            if (address != 0) std::printf(" 0x%lx", static_cast<unsigned long>(address));
        std::printf("\n");
    }
    return 0;
}
