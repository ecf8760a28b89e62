// The frame loop's cost of a video channel: a 640x360 video drawn over the whole frame for 300
// frames at 30 frames/s, as play draws it (the frame asks for its time and takes the newest frame
// the worker has decoded) and as export draws it (each frame waits for its exact frame). The
// difference is the decoding that play keeps off the frame loop. Takes the folder of
// bench/shows/video-channel after its clip.mp4 was made (bench/run.sh makes it):
//
//     velmora_video_bench bench/shows/video-channel
//
// Prints one line: milliseconds per frame on the frame loop (draw, upload and the wait for GL to
// finish), in play and in export, each the median of five runs taken in turn.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "config/json.h"
#include "effects/catalogue.h"
#include "effects/effect_instance.h"
#include "effects/show_inputs.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/texture.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

using namespace velmora;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 360;
constexpr int kFrames = 300;
constexpr double kStep = 1.0 / 30.0;
constexpr int kRuns = 5;

// Milliseconds per frame of drawing the effect kFrames times with the clock stepped at 30/s.
double measure(const std::string& show, bool exact) {
    EffectSpec spec;
    spec.id = "videoshow";
    spec.type = "videoshow";
    spec.baseDir = show;
    resolveShaderPaths(spec);
    EffectInstance instance = createEffectInstance(spec);
    if (instance.program == 0) return -1.0;
    RenderTarget target = createRenderTarget(kWidth, kHeight);
    showInputs().exactFrames = exact;
    const uint64_t start = clockTicks();
    for (int frame = 1; frame <= kFrames; ++frame) {
        instance.frame = frame;
        instance.exactTime = frame * kStep;
        instance.time = static_cast<float>(instance.exactTime);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        renderEffect(instance, kWidth, kHeight, nullptr);
        glFinish();
    }
    const double seconds = clockSeconds(start, clockTicks());
    releaseEffectInstance(instance);
    releaseRenderTarget(target);
    return seconds * 1000.0 / kFrames;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::printf("usage: velmora_video_bench SHOW_FOLDER\n");
        return 1;
    }
    PlayerWindow window;
    std::string error;
    if (!createOffscreenWindow(kWidth, kHeight, window, error) || !loadGlFunctions(glProcAddress) ||
        !createFullscreenQuad(sharedFullscreenQuad())) {
        std::printf("[VIDEOBENCH] no GL context: %s\n", error.c_str());
        return 1;
    }
    // Five runs of each, in turn, against the load of a shared machine: the medians.
    std::array<double, kRuns> play{};
    std::array<double, kRuns> exact{};
    for (int run = 0; run < kRuns; ++run) {
        play[run] = measure(argv[1], false);
        exact[run] = measure(argv[1], true);
        if (play[run] < 0.0 || exact[run] < 0.0) {
            std::printf("[VIDEOBENCH] the video show did not build\n");
            return 1;
        }
    }
    std::sort(play.begin(), play.end());
    std::sort(exact.begin(), exact.end());
    std::printf("[VIDEOBENCH] play=%.3f export=%.3f ms/frame on the frame loop (%d frames, "
                "%dx%d)\n",
                play[kRuns / 2], exact[kRuns / 2], kFrames, kWidth, kHeight);
    destroyPlayerWindow(window);
    return 0;
}
