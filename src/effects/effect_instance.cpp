#include "effects/effect_instance.h"

#include <algorithm>
#include <cstdio>

#include "effects/cube_map.h"
#include "effects/image_layer.h"
#include "effects/param_uniforms.h"
#include "effects/planned_channels.h"
#include "effects/shader_sources.h"
#include "effects/shadertoy_source.h"
#include "effects/show_inputs.h"
#include "effects/tuned_params.h"
#include "gpu/fullscreen_quad.h"
#include "gpu/program_cache.h"
#include "gpu/uniform_cache.h"
#include "gpu/uniforms.h"
#include "resources/locator.h"
#include "text/text_params.h"

namespace velmora {

// --- internal helpers ---------------------------------------------------------------------------

namespace {

const char* const kChannelSamplers[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
// The names under which shaders written for the player read their main picture.
const char* const kInputSamplers[] = {"uTex", "uTexture", "uBackground", "uTexA", "uInputTex"};

bool isCompositeType(const std::string& type) {
    return type == "blend" || type == "timeline_blend" || type == "chain";
}

// Kinds that need more than the shader: each marks its flag only when its set-up succeeded;
// a failed set-up leaves the instance without a program, so its loader skips it.
void setUpKind(EffectInstance& instance, const EffectSpec& spec) {
    const std::string& type = instance.type;
    bool ok = true;
    const bool text = type == "bitmaptext" || type == "kinetictext" || type == "lowerthird" ||
                      type == "creditroll";
    // Text effects lay out only the first kMaxTextBytes of each text; the instance keeps the
    // params as cut.
    if (text && cutLongTexts(instance.params, kMaxTextBytes))
        printf("    [WARN] %s: text longer than %zu bytes cut there\n", spec.id.c_str(),
               kMaxTextBytes);
    const JsonValue& params = instance.params;
    if (type == "bitmaptext") {
        ok = setupBitmapText(instance.bitmapText, params);
        instance.isBitmapText = ok;
    } else if (type == "dreamentity") {
        instance.isDreamEntity = true;
    } else if (type == "kinetictext") {
        ok = setupKineticText(instance.kineticText, params, spec.baseDir);
        instance.isKineticText = ok;
    } else if (type == "lowerthird" || type == "creditroll") {
        bool creditRoll = type == "creditroll";
        ok = setupLowerThird(instance.lowerThird, params, creditRoll, spec.duration, spec.baseDir);
        instance.isLowerThird = ok;
        instance.isCreditRoll = ok && creditRoll;
    } else if (type == "shapetext") {
        ok = setupShapeText(instance.shapeText, spec.params, spec.baseDir);
        instance.isShapeText = ok;
    }
    if (!ok) releaseSharedProgram(instance.program, instance.programUser);
}

// The shared code of an effect: common.glsl beside its fragment shader, loose or packed.
std::string readCommonSource(const EffectSpec& spec) {
    const std::string path = commonSourcePath(spec);
    return !path.empty() && fileExists(path) ? readResourceText(path) : std::string();
}

const char* const kBufferNames[kBufferPassCount] = {"BufferA", "BufferB", "BufferC", "BufferD"};
// Link labels: BufferA keeps the one it has always had.
const char* const kBufferLabels[kBufferPassCount] = {"_Buf", "_BufB", "_BufC", "_BufD"};

const std::string& bufferPassPath(const EffectSpec& spec, int32_t pass) {
    return pass == 0 ? spec.bufferAPath : spec.laterBufferPaths[static_cast<size_t>(pass - 1)];
}

// CubeA.frag beside the main fragment shader: the cube-map pass, which only a channel plan can
// read from.
void loadCubePass(EffectInstance& instance, const EffectSpec& spec, const std::string& vertexText,
                  const std::string& common, const ChannelPlan& plan) {
    const std::string path = cubePassSourcePath(spec);
    if (!plan.bound || path.empty() || !fileExists(path)) return;
    const std::string text = readResourceText(path);
    if (text.empty() || !shaderSourceFits(path, text)) return;
    CubePass& cube = instance.cube;
    cube.program = acquireProgram(
        vertexText, prepareCubeMapSource(text, common, cubeChannelMask(plan, kCubePass)),
        spec.type + "_CubeA", cube.programUser,
        {shownShaderPath(spec.baseDir, spec.vertexPath), shownShaderPath(spec.baseDir, path)});
    // Half floats, as the site's cube map, unless the entry asks for more.
    TargetFormat asked = TargetFormat::Rgba8;
    cube.format = readBufferFormat(spec.params, asked) && asked == TargetFormat::Rgba32f
                      ? TargetFormat::Rgba32f
                      : TargetFormat::Rgba16f;
    if (cube.program != 0) instance.hasBuffer = true;
}

void loadBufferPasses(EffectInstance& instance, const EffectSpec& spec,
                      const std::string& vertexText, const std::string& common,
                      const ChannelPlan& plan) {
    for (int32_t pass = 0; pass < kBufferPassCount; ++pass) {
        const std::string& path = bufferPassPath(spec, pass);
        if (path.empty()) continue;
        std::string text = readResourceText(path);
        if (text.empty()) {
            printf("    [WARN] %s not found: %s\n", kBufferNames[pass], path.c_str());
            continue;
        }
        if (!shaderSourceFits(path, text)) continue;
        BufferPass& buffer = instance.buffers[static_cast<size_t>(pass)];
        buffer.program = acquireProgram(
            vertexText, prepareFragmentSource(text, common, cubeChannelMask(plan, pass)),
            spec.type + kBufferLabels[pass], buffer.programUser,
            {shownShaderPath(spec.baseDir, spec.vertexPath), shownShaderPath(spec.baseDir, path)});
        buffer.shaderToy = isShaderToySource(text);
        if (buffer.program != 0) instance.hasBuffer = true;
    }
    if (!instance.hasBuffer) return;
    if (!readBufferFormat(spec.params, instance.bufferFormat)) {
        printf("    [WARN] Unknown bufferFormat in %s (using rgba8)\n", spec.type.c_str());
    } else if (instance.channelsBound &&
               jsonGet(spec.params, "bufferFormat").type == JsonType::Null) {
        // Programs written for bound channels expect the site's float buffers.
        instance.bufferFormat = TargetFormat::Rgba32f;
    }
}

void loadChannels(EffectInstance& instance, const EffectSpec& spec) {
    for (size_t i = 0; i < instance.channels.size(); ++i) {
        const std::string& path =
            (i == 0 && spec.channels[0].empty()) ? spec.imagePath : spec.channels[i];
        if (path == kMusicChannelName) {
            instance.channels[i] = ChannelTexture{requestMusicTexture(), kMusicTextureWidth,
                                                  kMusicTextureHeight, path};
            instance.musicChannels |= 1u << i;
            continue;
        }
        if (path.empty()) continue;
        if (!fileExists(path)) {
            if (unreadableFileAt(path))
                printf("  [WARN] Texture is not a readable file: %s\n", path.c_str());
            else
                printf("  [WARN] Picture not found: %s\n", path.c_str());
            continue;
        }
        ChannelTexture picture = loadImageTexture(path);
        if (picture.texture != 0) instance.channels[i] = picture;
    }

    bool wantsPicture = programSamplesInput(instance.program);
    for (const BufferPass& buffer : instance.buffers)
        wantsPicture = wantsPicture || programSamplesInput(buffer.program);
    if (instance.channels[0].texture != 0 || spec.fallbackImage.empty() || !wantsPicture ||
        !fileExists(spec.fallbackImage))
        return;
    ChannelTexture fallback = loadImageTexture(spec.fallbackImage);
    if (fallback.texture == 0) return;
    instance.channels[0] = fallback;
    printf("  [TEX] using fallback for %s channel0\n", spec.type.c_str());
}

// Each element is a vec2 or a vec3 (z = 1, the pixel aspect); another declaration gets nothing,
// without the GL error a mismatched call would raise. Elements beyond the active array size have
// no location.
void setChannelResolutions(GLuint program, const std::array<ChannelTexture, 4>& channels,
                           int32_t width, int32_t height, const InputTexture* input,
                           int32_t inputUnit) {
    const UniformInfo* info = uniformInfo(program, "iChannelResolution");
    if (!info || (info->type != GL_FLOAT_VEC2 && info->type != GL_FLOAT_VEC3)) return;
    for (int32_t i = 0; i < 4 && i < info->size; ++i) {
        float w = static_cast<float>(width);
        float h = static_cast<float>(height);
        if (channels[i].texture != 0) {
            w = static_cast<float>(channels[i].width);
            h = static_cast<float>(channels[i].height);
        }
        if (input && i == inputUnit) {
            w = static_cast<float>(input->width >= 1 ? input->width : width);
            h = static_cast<float>(input->height >= 1 ? input->height : height);
        }
        if (info->type == GL_FLOAT_VEC3)
            gl.glUniform3f(info->location + i, w, h, 1.0f);
        else
            gl.glUniform2f(info->location + i, w, h);
    }
}

// An "alpha" track moves the entry's alpha itself, which uAlpha and every blit of the instance
// use (the plain value was read once when the entry was parsed).
void followAlphaTrack(EffectInstance& instance) {
    if (instance.alphaTrack < 0) return;
    const ParamTrack& track = instance.tracks[static_cast<size_t>(instance.alphaTrack)];
    float value[4] = {instance.alpha, 0.0f, 0.0f, 0.0f};
    evaluateParamTrack(track, trackTime(track, instance.time, showInputs().musicTime), value);
    instance.alpha = value[0];
}

// What the frame loop needs of params and tracks besides the uniforms, looked up once.
void resolveParamSettings(EffectInstance& instance) {
    const ParamTrack* alpha = findParamTrack(instance.tracks, "alpha");
    if (alpha != nullptr && alpha->kind == TrackKind::Number)
        instance.alphaTrack = static_cast<int32_t>(alpha - instance.tracks.data());
    if (instance.type == "glitch") instance.glitchStartDelay = glitchStartDelay(instance.params);
}

// params.iMouse: a track, or an array of 2..4 numbers (the rest 0). Anything else is not given.
void readMouseParam(EffectInstance& instance) {
    const ParamTrack* track = findParamTrack(instance.tracks, "iMouse");
    if (track != nullptr) {
        instance.mouseGiven = true;
        instance.mouseTrack = static_cast<int32_t>(track - instance.tracks.data());
        return;
    }
    const JsonValue& value = jsonGet(instance.params, "iMouse");
    if (value.type != JsonType::Array || value.array.size() < 2 || value.array.size() > 4) return;
    for (size_t i = 0; i < value.array.size(); ++i) {
        if (value.array[i].type != JsonType::Number) return;
        instance.mouseValue[i] = static_cast<float>(value.array[i].number);
    }
    instance.mouseGiven = true;
}

// iMouse after the standard uniforms: the entry's own value or track wins; otherwise shader-toy
// passes get the pointer's four components (hand-written ones keep its xy from
// setStandardUniforms).
void setPassMouse(const EffectInstance& instance, GLuint program, bool siteForm) {
    float mouse[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (instance.mouseGiven && instance.mouseTrack >= 0) {
        const ParamTrack& track = instance.tracks[static_cast<size_t>(instance.mouseTrack)];
        evaluateParamTrack(track, trackTime(track, instance.time, showInputs().musicTime), mouse);
        for (int32_t i = track.components; i < 4; ++i) mouse[i] = 0.0f;
    } else if (instance.mouseGiven) {
        std::copy(instance.mouseValue, instance.mouseValue + 4, mouse);
    } else if (siteForm || instance.channelsBound) {
        std::copy(showInputs().mouse, showInputs().mouse + 4, mouse);
    } else {
        return;
    }
    setUniformVec4(program, "iMouse", mouse[0], mouse[1], mouse[2], mouse[3]);
}

// The iFrame of a pass: shader-toy programs count an entry's frames from 0, the player's own
// shaders from 1.
int32_t passFrame(const EffectInstance& instance, bool shaderToyForm) {
    if (!shaderToyForm && !instance.channelsBound) return instance.frame;
    return std::max(instance.frame - 1, 0);
}

// What every pass of an entry sets after its own uniforms: the params, then the standard uniforms
// (which win over both), then the mouse.
void setPassUniforms(const EffectInstance& instance, GLuint program, const ParamBindings& bindings,
                     bool shaderToyForm, int32_t width, int32_t height) {
    applyParamBindings(bindings, instance.tracks, instance.time, showInputs().musicTime);
    setStandardUniforms(program, instance.time, passFrame(instance, shaderToyForm), instance.alpha,
                        width, height);
    setPassMouse(instance, program, shaderToyForm);
}

void clearToZero(const RenderTarget& target) {
    if (target.framebuffer == 0) return;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Targets at the drawn size, cleared to zero when they are made and when the entry starts again
// (its clock set back to its first frame), so a pass reads zeros before it has written anything.
void prepareBufferTargets(EffectInstance& instance, int32_t width, int32_t height) {
    const bool resize = instance.bufferWidth != width || instance.bufferHeight != height;
    const bool restart = instance.frame <= 1 && instance.bufferFrame > 1;
    instance.bufferFrame = instance.frame;
    if (!resize && !restart) return;
    // The cube map keeps its own size; it starts again as zeros with the entry.
    CubePass& cube = instance.cube;
    if (cube.program != 0 && (restart || cube.targetA.texture == 0)) {
        for (CubeTarget* target : {&cube.targetA, &cube.targetB}) {
            releaseCubeTarget(*target);
            *target = createCubeTarget(cube.size, cube.format);
            if (cube.mipmaps) generateCubeMipmaps(target->texture);
        }
    }
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (BufferPass& buffer : instance.buffers) {
        if (buffer.program == 0) continue;
        if (resize) {
            releaseRenderTarget(buffer.targetA);
            releaseRenderTarget(buffer.targetB);
            buffer.targetA = createRenderTarget(width, height, instance.bufferFormat);
            buffer.targetB = createRenderTarget(width, height, instance.bufferFormat);
        }
        clearToZero(buffer.targetA);
        clearToZero(buffer.targetB);
        // A mipmap sampler finds every level, even before the pass has drawn.
        if (buffer.mipmaps) {
            generateMipmaps(buffer.targetA.texture);
            generateMipmaps(buffer.targetB.texture);
        }
    }
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    instance.bufferWidth = width;
    instance.bufferHeight = height;
}

void drawBufferPass(EffectInstance& instance, int32_t pass, int32_t width, int32_t height,
                    const InputTexture* input) {
    BufferPass& buffer = instance.buffers[static_cast<size_t>(pass)];
    const RenderTarget& target = buffer.flip ? buffer.targetA : buffer.targetB;
    const GLuint previous = lastWritten(buffer);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint program = buffer.program;
    claimProgram(program, buffer.programUser);
    gl.glUseProgram(program);
    setPassUniforms(instance, program, buffer.paramBindings, buffer.shaderToy, width, height);
    if (instance.channelsBound) {
        bindPlannedPass(instance, pass, program, width, height, nullptr);
        drawFullscreenQuad();
        unbindChannelSamplers();
    } else {
        setChannelTimes(program, instance.time, instance.musicChannels);
        bindChannels(program, instance.channels, width, height, input);
        // The pass reads its own output of the previous frame on channel 1.
        if (previous != 0) {
            gl.glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, previous);
            setSampler(program, "iChannel1", 1);
        }
        drawFullscreenQuad();
    }
    buffer.flip = !buffer.flip;
    if (buffer.mipmaps) generateMipmaps(target.texture);
}

// The six faces of the cube map not written last, +X to -Z, each a full-screen quad at the face's
// size; the faces' pixels are read back along the directions the wrapping hands to mainCubemap.
void drawCubePass(EffectInstance& instance) {
    CubePass& cube = instance.cube;
    const CubeTarget& target = cube.flip ? cube.targetA : cube.targetB;
    claimProgram(cube.program, cube.programUser);
    gl.glUseProgram(cube.program);
    glViewport(0, 0, cube.size, cube.size);
    setPassUniforms(instance, cube.program, cube.paramBindings, true, cube.size, cube.size);
    bindPlannedPass(instance, kCubePass, cube.program, cube.size, cube.size, nullptr);
    for (int32_t face = 0; face < kCubeFaceCount; ++face) {
        bindCubeFace(target, face);
        glClear(GL_COLOR_BUFFER_BIT);
        setUniformInt(cube.program, kCubeFaceUniform, face);
        drawFullscreenQuad();
    }
    unbindChannelSamplers();
    cube.flip = !cube.flip;
    if (cube.mipmaps) generateCubeMipmaps(target.texture);
}

void bindAsMainPicture(GLuint program, GLuint texture) {
    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    setSampler(program, "iChannel0", 0);
    for (const char* name : kInputSamplers) setSampler(program, name, 0);
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

EffectInstance createEffectInstance(const EffectSpec& spec) {
    EffectInstance instance;
    instance.id = spec.id;
    instance.type = lowercaseType(spec.type);
    instance.duration = spec.duration;
    instance.alpha = spec.alpha;
    instance.timeScale = spec.timeScale;
    instance.blendMode = spec.blendMode;
    instance.params = spec.params;
    instance.tracks = readParamTracks(spec.params, BeatGrid{spec.bpm, spec.beatOffset});
    readMouseParam(instance);
    resolveParamSettings(instance);

    // Composites are made of child effects rather than shader files of their own.
    if (isCompositeType(instance.type)) {
        buildComposite(instance, spec);
        return instance;
    }

    ShaderSources sources;
    if (!loadShaderSources(spec, sources)) return instance;
    // Read before the passes are compiled, whose wrapping declares the cube-map channels; its
    // warnings follow the program's own lines, as before.
    std::vector<std::string> planWarnings;
    const ChannelPlan channelPlan = readChannelPlan(spec, planWarnings);
    std::string common;
    if (instance.type == "image") {
        instance.isImage = true;
        instance.fitMode = imageFitMode(spec.params);
    } else {
        common = readCommonSource(spec);
        instance.shaderToyMain = isShaderToySource(sources.fragment);
        sources.fragment = prepareFragmentSource(sources.fragment, common,
                                                 cubeChannelMask(channelPlan, kImagePass));
    }

    instance.program =
        acquireProgram(sources.vertex, sources.fragment, spec.type, instance.programUser,
                       {shownShaderPath(spec.baseDir, spec.vertexPath),
                        shownShaderPath(spec.baseDir, spec.fragmentPath)});
    if (instance.program != 0) setUpKind(instance, spec);
    // Only plain shader effects bind channels by plan; the image layer and the text kinds keep
    // their own pictures.
    const bool ownKind = instance.isImage || instance.isBitmapText || instance.isKineticText ||
                         instance.isLowerThird || instance.isShapeText;
    if (!ownKind) {
        for (const std::string& warning : planWarnings) printf("%s\n", warning.c_str());
    }
    const ChannelPlan plan = ownKind ? ChannelPlan{} : channelPlan;
    instance.channelsBound = plan.bound;
    loadCubePass(instance, spec, sources.vertex, common, plan);
    loadBufferPasses(instance, spec, sources.vertex, common, plan);
    if (instance.channelsBound)
        bindPlannedChannels(instance, spec, plan);
    else
        loadChannels(instance, spec);
    instance.paramBindings = bindParamUniforms(instance.program, instance.params, instance.tracks);
    for (BufferPass& buffer : instance.buffers)
        buffer.paramBindings = bindParamUniforms(buffer.program, instance.params, instance.tracks);
    instance.cube.paramBindings =
        bindParamUniforms(instance.cube.program, instance.params, instance.tracks);
    return instance;
}

void renderBufferPass(EffectInstance& instance, int32_t width, int32_t height,
                      const InputTexture* input) {
    if (!instance.hasBuffer) return;
    followAlphaTrack(instance);
    // NOTE: remembered before the targets are (re)made, since making one binds framebuffer 0;
    // otherwise the first frame after a resize would restore the wrong framebuffer.
    GLint previousFramebuffer = 0;
    GLint previousViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    // Paused, the buffers keep what they hold; targets are still made (as zeros) for a size not
    // drawn before.
    const bool frozen = showInputs().frozen;
    if (!frozen || instance.bufferWidth != width || instance.bufferHeight != height)
        prepareBufferTargets(instance, width, height);

    // Buffers written for bound channels store exact values: an overlay's blending stays off.
    const bool blend = instance.channelsBound && glIsEnabled(GL_BLEND);
    if (blend) glDisable(GL_BLEND);
    for (int32_t pass = 0; pass < kBufferPassCount && !frozen; ++pass) {
        if (instance.buffers[static_cast<size_t>(pass)].program != 0)
            drawBufferPass(instance, pass, width, height, input);
    }
    if (!frozen && instance.cube.program != 0) drawCubePass(instance);
    if (blend) glEnable(GL_BLEND);

    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

void renderEffect(EffectInstance& instance, int32_t width, int32_t height,
                  const InputTexture* input) {
    if (instance.program == 0) return;
    followAlphaTrack(instance);
    // A blend is drawn by the frame composition itself; the other composites draw their children.
    if (instance.isBlend) return;
    if (instance.isTimelineBlend) {
        drawTimelineBlend(instance, width, height);
        return;
    }
    if (instance.isChain) {
        drawChain(instance, width, height);
        return;
    }
    // The text kinds bind the program themselves; its values become this instance's first.
    claimProgram(instance.program, instance.programUser);
    if (instance.isKineticText) {
        drawKineticText(instance.kineticText, instance.program, instance.time, width, height);
        return;
    }
    if (instance.isLowerThird) {
        drawLowerThird(instance.lowerThird, instance.program, instance.time, instance.duration,
                       width, height);
        return;
    }
    if (instance.isShapeText) {
        drawShapeText(instance.shapeText, instance.program, instance.time, width, height);
        return;
    }

    if (instance.isDreamEntity) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA,
                    instance.blendMode == "additive" ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }

    // Until its start delay a glitch shows its input untouched.
    if (instance.glitchStartDelay > 0.0f && instance.time < instance.glitchStartDelay) {
        GLuint picture =
            (input && input->texture != 0) ? input->texture : instance.channels[0].texture;
        blitTexture(picture, width, height, instance.alpha);
        return;
    }

    GLuint program = instance.program;
    gl.glUseProgram(program);
    // Later writes win: params override the tuned values, the standard uniforms override both.
    applyTunedUniforms(program, instance.type);
    setPassUniforms(instance, program, instance.paramBindings, instance.shaderToyMain, width,
                    height);

    if (instance.channelsBound) {
        bindPlannedPass(instance, kImagePass, program, width, height, input);
        drawFullscreenQuad();
        unbindChannelSamplers();
        return;
    }
    setChannelTimes(program, instance.time, instance.musicChannels);

    if (instance.isImage) {
        drawImageLayer(instance, width, height, input);
        return;
    }
    if (instance.isBitmapText) {
        applyBitmapTextUniforms(instance.bitmapText, program, width, height);
        drawFullscreenQuad();
        return;
    }

    GLuint mainPicture = 0;
    if (input && input->texture != 0) {
        bindChannels(program, instance.channels, width, height, input);
        mainPicture = input->texture;
    } else {
        bindChannels(program, instance.channels, width, height, nullptr);
        if (instance.buffers[0].program != 0) {
            mainPicture = lastWritten(instance.buffers[0]);
        } else {
            mainPicture = instance.channels[0].texture;
        }
    }
    if (mainPicture != 0) bindAsMainPicture(program, mainPicture);
    drawFullscreenQuad();
}

void setTextScale(EffectInstance& instance, float textScale) {
    instance.bitmapText.textScale = textScale;
    instance.kineticText.textScale = textScale;
    instance.lowerThird.textScale = textScale;
    instance.shapeText.textScale = textScale;
    for (EffectInstance& child : instance.composite.children) setTextScale(child, textScale);
}

void releaseEffectInstance(EffectInstance& instance) {
    // First, so that a chain's placeholder program is cleared before programs are deleted.
    releaseComposite(instance);
    releaseSharedProgram(instance.program, instance.programUser);
    for (BufferPass& buffer : instance.buffers) {
        releaseSharedProgram(buffer.program, buffer.programUser);
        releaseRenderTarget(buffer.targetA);
        releaseRenderTarget(buffer.targetB);
    }
    releaseSharedProgram(instance.cube.program, instance.cube.programUser);
    releaseCubeTarget(instance.cube.targetA);
    releaseCubeTarget(instance.cube.targetB);
    releasePlannedChannels(instance);
    releaseBitmapText(instance.bitmapText);
    releaseKineticText(instance.kineticText);
    releaseLowerThird(instance.lowerThird);
    releaseShapeText(instance.shapeText);
    instance = EffectInstance();
}

void setStandardUniforms(GLuint program, float time, int32_t frame, float alpha, int32_t width,
                         int32_t height) {
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    setUniformVec3(program, "iResolution", w, h, 1.0f);
    setUniformVec3(program, "uResolution", w, h, 1.0f);
    setUniformFloat(program, "iTime", time);
    setUniformFloat(program, "uTime", time);
    setUniformInt(program, "iFrame", frame);
    setUniformFloat(program, "uAlpha", alpha);
    const ShowInputs& show = showInputs();
    setUniformVec2(program, "iMouse", show.mouse[0], show.mouse[1]);
    setUniformFloat(program, "iTimeDelta", show.timeDelta);
    setUniformFloat(program, "iFrameRate", show.frameRate);
    setUniformVec4(program, "iDate", show.date[0], show.date[1], show.date[2], show.date[3]);
    setUniformFloat(program, "iSampleRate", show.sampleRate);
}

void setChannelTimes(GLuint program, float time, uint32_t musicChannels) {
    const UniformInfo* info = uniformInfo(program, "iChannelTime");
    if (!info || info->type != GL_FLOAT) return;
    for (int32_t i = 0; i < 4 && i < info->size; ++i) {
        const bool music = (musicChannels & (1u << i)) != 0;
        gl.glUniform1f(info->location + i, music ? showInputs().musicTime : time);
    }
}

void bindChannelTexture(GLuint program, int32_t unit, GLuint texture) {
    if (texture == 0 || unit < 0 || unit > 3) return;
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    setSampler(program, kChannelSamplers[unit], unit);
    if (unit == 0) {
        for (const char* name : kInputSamplers) setSampler(program, name, 0);
    } else if (unit == 1) {
        setSampler(program, "uTexB", 1);
    }
}

void bindChannels(GLuint program, const std::array<ChannelTexture, 4>& channels, int32_t width,
                  int32_t height, const InputTexture* input) {
    for (int32_t unit = 0; unit < 4; ++unit) {
        bindChannelTexture(program, unit, channels[unit].texture);
    }
    const InputTexture* given = (input && input->texture != 0) ? input : nullptr;
    int32_t inputUnit = given ? std::clamp(given->channel, 0, 3) : -1;
    if (given) bindChannelTexture(program, inputUnit, given->texture);
    setChannelResolutions(program, channels, width, height, given, inputUnit);
}

bool programSamplesInput(GLuint program) {
    if (uniformInfo(program, "iChannel0")) return true;
    for (const char* name : kInputSamplers) {
        if (uniformInfo(program, name)) return true;
    }
    return false;
}

bool readBufferFormat(const JsonValue& params, TargetFormat& out) {
    out = TargetFormat::Rgba8;
    const JsonValue& value = jsonGet(params, "bufferFormat");
    if (value.type == JsonType::Null) return true;
    const std::string format = value.type == JsonType::String ? lowercaseType(value.string) : "";
    if (format == "rgba8") return true;
    if (format == "rgba16f") {
        out = TargetFormat::Rgba16f;
        return true;
    }
    if (format == "rgba32f") {
        out = TargetFormat::Rgba32f;
        return true;
    }
    return false;
}

float glitchStartDelay(const JsonValue& params) {
    if (params.type != JsonType::Object) return 0.0f;
    return jsonFloat(jsonGet(params, "startDelay"), 0.0f);
}

} // namespace velmora
