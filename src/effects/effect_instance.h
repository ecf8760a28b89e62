// A loaded, drawable effect: its main program, up to four buffer passes (BufferA..BufferD) that
// each draw into two ping-pong render targets, up to four picture channels, a copy of its params
// and the state of the kinds drawn by their own renderers (text effects, image layer). Shaders
// follow the shader-toy convention: a full-screen quad is drawn and the fragment stage reads
// iTime, iResolution, iChannel0..3 and friends, plus a uniform for each params member.
// Without a channel plan (channels.json or params.channels) every buffer pass reads its own
// previous output on channel 1 and the main pass reads BufferA on channel 0; with one, each
// pass's four channels are bound as the plan says, each through its own sampler, and a CubeA.frag
// beside the main pass draws the six faces of a cube map each frame (two, in turn).
//
// Does not: decide when or in which blend state an instance is drawn, or advance its clock (the
// frame composition does both); own its channel pictures (the image-texture cache does).
// Ownership: an instance holds its programs (shared by texts, gpu/program_cache.h) and owns its
// buffer and cube-map targets, the cube maps of six pictures and the video channels (with their
// workers) of its channel plan, text-effect GL objects and, for a composite, its child instances
// and their render targets. Copying is refused; a value is moved into place after creation, and
// releaseEffectInstance frees what it owns exactly once (children recursively). A moved-from
// instance must simply be dropped, never released.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/effect_spec.h"
#include "config/json.h"
#include "effects/channel_plan.h"
#include "effects/composite.h"
#include "effects/param_tracks.h"
#include "effects/param_uniforms.h"
#include "effects/video_channel.h"
#include "gpu/cube_texture.h"
#include "gpu/gl_api.h"
#include "gpu/texture.h"
#include "text/bitmap_text.h"
#include "text/kinetic_text.h"
#include "text/lower_third.h"
#include "text/shape_text.h"

namespace velmora {

// A texture the caller passes into a draw in place of one channel (never owned here).
struct InputTexture {
    GLuint texture = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channel = 0;
};

// One of BufferA..BufferD: its program and the two targets it writes in turn.
struct BufferPass {
    GLuint program = 0; // shared (gpu/program_cache.h); 0: the pass does not run
    uint32_t programUser = 0;
    RenderTarget targetA;
    RenderTarget targetB;
    bool flip = true;            // true: target A is written next
    bool mipmaps = false;        // a channel reads it with mipmap filtering
    bool shaderToy = false;      // written in the shader-toy form (iFrame counts from 0)
    ParamBindings paramBindings; // the entry's params on this pass's uniforms
};

// The cube-map pass (CubeA.frag): its program and the two cube maps it writes in turn, all six
// faces each frame.
struct CubePass {
    GLuint program = 0; // shared (gpu/program_cache.h); 0: the pass does not run
    uint32_t programUser = 0;
    CubeTarget targetA;
    CubeTarget targetB;
    int32_t size = 1024; // pixels on a side of each face, as on the site
    TargetFormat format = TargetFormat::Rgba16f;
    bool flip = true;
    bool mipmaps = false;
    ParamBindings paramBindings; // the entry's params on this pass's uniforms
};

// One channel of one pass under a channel plan, resolved when the instance is built.
struct BoundChannel {
    ChannelSource source = ChannelSource::Empty;
    int32_t buffer = 0;            // a Buffer source: 0..3
    GLuint texture = 0;            // a Picture or Music source (borrowed), a CubeMap source (owned)
    VideoChannel* video = nullptr; // a Video source (owned), which holds the texture
    int32_t width = 0;             // of that texture
    int32_t height = 0;
    GLuint sampler = 0; // owned; 0 for an empty channel
};

struct EffectInstance {
    GLuint program = 0;       // 0: not drawable; shared with every instance of the same texts
    uint32_t programUser = 0; // this instance's holds on the shared programs (gpu/program_cache.h)
    std::array<BufferPass, kBufferPassCount> buffers;
    CubePass cube;
    std::array<ChannelTexture, 4> channels;
    bool channelsBound = false; // a channel plan binds every pass's channels (boundChannels)
    std::array<std::array<BoundChannel, 4>, kPassCount> boundChannels;
    std::string type; // lowercased
    std::string id;
    TargetFormat bufferFormat = TargetFormat::Rgba8;
    int32_t bufferWidth = 0;
    int32_t bufferHeight = 0;
    int32_t bufferFrame = 0; // `frame` at the last buffer passes
    float time = 0.0f;
    // `time` before it is rounded to float: the steps add up here, so their rounding does not.
    double exactTime = 0.0;
    int32_t frame = 0;
    float duration = 5.0f;
    float alpha = 1.0f;
    float timeScale = 1.0f;
    std::string blendMode = "alpha";
    bool hasBuffer = false;     // some buffer pass or the cube-map pass runs
    bool shaderToyMain = false; // the main pass is written in the shader-toy form
    uint32_t musicChannels = 0; // bit i: channel i is the "#music" texture
    JsonValue params;   // read while the instance is built; the frame loop uses what follows
    ParamTracks tracks; // the params members that are tracks, in member order
    ParamBindings paramBindings;   // the params on the main program's uniforms
    int32_t alphaTrack = -1;       // the "alpha" number track (index into `tracks`), or -1
    float glitchStartDelay = 0.0f; // a glitch shows its input untouched until then
    // params.iMouse, which wins over the pointer: a value (mouseValue) or a track (mouseTrack).
    bool mouseGiven = false;
    int32_t mouseTrack = -1; // index into `tracks`; -1 for a plain value
    float mouseValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    bool isBitmapText = false;
    BitmapTextParams bitmapText;
    bool isDreamEntity = false;
    bool isKineticText = false;
    KineticTextState kineticText;
    bool isLowerThird = false; // the lower third or the credit roll
    bool isCreditRoll = false;
    LowerThirdState lowerThird;
    bool isShapeText = false;
    ShapeTextState shapeText;
    bool isImage = false;
    std::string fitMode = "stretch";
    bool isBlend = false;
    bool isTimelineBlend = false;
    bool isChain = false;
    CompositeState composite; // children and targets of the three composite kinds

    EffectInstance() = default;
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;
    EffectInstance(EffectInstance&&) = default;
    EffectInstance& operator=(EffectInstance&&) = default;
};

// The texture a buffer pass wrote last (before it runs in a frame: the previous frame's).
inline GLuint lastWritten(const BufferPass& buffer) {
    return buffer.flip ? buffer.targetB.texture : buffer.targetA.texture;
}

inline GLuint lastWrittenCube(const CubePass& cube) {
    return cube.flip ? cube.targetB.texture : cube.targetA.texture;
}

// Builds the instance of a spec: sources, program, per-kind set-up, BufferA, channel pictures and
// the fallback picture. On failure the result has program 0 (the caller skips it and releases
// it); the reasons are already logged.
EffectInstance createEffectInstance(const EffectSpec& spec);

// The buffer passes of an instance with hasBuffer, A to D, each into its target not written last,
// then the cube-map pass into its cube map not written last.
// Without a channel plan each reads its own previous output on channel 1; with one, a buffer that
// has already run this frame gives this frame's picture, itself or a later one the previous
// frame's. The targets are made at the drawn size and start cleared to zero. While the show is
// paused (showInputs().frozen) no pass runs. Restores the framebuffer binding and viewport.
void renderBufferPass(EffectInstance& instance, int32_t width, int32_t height,
                      const InputTexture* input);

// The main pass into the bound framebuffer (viewport and blend state set by the caller). Without
// a channel plan, channel 0 shows the input when one is given, else this frame's BufferA output,
// else the channel 0 picture; with one, the input (when given) replaces the channel it names.
void renderEffect(EffectInstance& instance, int32_t width, int32_t height,
                  const InputTexture* input);

// Sets the render pixels per pixel of every text effect in the instance, composite children
// included (see layoutExtent).
void setTextScale(EffectInstance& instance, float textScale);

// Frees every GL object the instance owns and returns it to the default state. Channel pictures
// belong to the texture cache and are left alone.
void releaseEffectInstance(EffectInstance& instance);

// iResolution, uResolution, iTime, uTime, iFrame, uAlpha and iMouse of `program` (in use), and
// from the frame's show inputs iTimeDelta, iFrameRate, iDate and iSampleRate.
void setStandardUniforms(GLuint program, float time, int32_t frame, float alpha, int32_t width,
                         int32_t height);

// iChannelTime[4]: the instance's time for every channel, the music position for "#music" ones.
void setChannelTimes(GLuint program, float time, uint32_t musicChannels);

// Binds `texture` on `unit` and points iChannel<unit> at it; unit 0 also feeds the uTex family
// and unit 1 uTexB. Texture 0 binds nothing.
void bindChannelTexture(GLuint program, int32_t unit, GLuint texture);

// Binds the four channels (the input replacing the channel it names, clamped to 0..3) and sets
// iChannelResolution (vec2[4] or vec3[4] with z = 1): each channel's size, the frame's for an
// empty channel.
void bindChannels(GLuint program, const std::array<ChannelTexture, 4>& channels, int32_t width,
                  int32_t height, const InputTexture* input);

// True when the program reads a picture: iChannel0, uTex, uTexture, uBackground, uTexA or
// uInputTex is active.
bool programSamplesInput(GLuint program);

// params.bufferFormat: "rgba8" (also when absent), "rgba16f" or "rgba32f". False for any other
// value, with `out` left at RGBA8.
bool readBufferFormat(const JsonValue& params, TargetFormat& out);

// params.startDelay of a glitch effect (0 unless params is an object with a number there).
float glitchStartDelay(const JsonValue& params);

} // namespace velmora
