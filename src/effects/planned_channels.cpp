/*
 * Turns an effect's channel plan into textures and samplers and binds them each frame.
 * readChannelPlan layers the effect's channels.json and then the entry's params.channels into one
 * ChannelPlan. bindPlannedChannels then walks every pass that has a program and fills
 * instance.boundChannels once, through bindPlannedChannel. Each frame, bindPlannedPass reads those
 * records, swapping in the newest buffer or cube target, the current video frame or a given input
 * texture. releasePlannedChannels frees what was made. Buffer and cube readers are checked against
 * the programs at bind time, so the instance's programs must exist before bindPlannedChannels
 * runs.
 */
#include "effects/planned_channels.h"

#include <algorithm>
#include <cstdio>

#include "effects/cube_map.h"
#include "effects/show_inputs.h"
#include "gpu/uniform_cache.h"
#include "gpu/uniforms.h"
#include "platform/fs.h"
#include "resources/locator.h"

namespace velmora {

// --- internal helpers ---------------------------------------------------------------------------

namespace {

// Indexed by texture unit: channel c's sampler uniform always names unit c.
const char* const kChannelSamplers[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};

// Filter mapping: Nearest gives nearest for both minification and magnification; Mipmap gives
// trilinear minification with linear magnification; any other filter gives linear for both. A zero
// return means no sampler, and the channel then binds sampler 0.
GLuint createChannelSampler(const ChannelChoice& choice) {
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    if (sampler == 0) return 0;
    GLint minFilter = GL_LINEAR;
    if (choice.filter == ChannelFilter::Nearest) minFilter = GL_NEAREST;
    if (choice.filter == ChannelFilter::Mipmap) minFilter = GL_LINEAR_MIPMAP_LINEAR;
    // Only Repeat repeats; every other wrap clamps, and the same wrap is applied to S and T.
    const GLint wrap = choice.wrap == ChannelWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                           choice.filter == ChannelFilter::Nearest ? GL_NEAREST : GL_LINEAR);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap);
    return sampler;
}

// One planned channel made real: its texture (pictures, music) and its sampler. False leaves
// the channel empty.
bool bindPlannedChannel(EffectInstance& instance, const ChannelChoice& choice, const char* where,
                        BoundChannel& bound) {
    // Every failure returns before source and sampler are set, so the caller's default
    // BoundChannel stays as it was.
    switch (choice.source) {
    case ChannelSource::Empty:
        return false;
    case ChannelSource::Buffer: {
        // choice.buffer doubles as the letter in the warning: 0 prints #bufferA, 1 prints
        // #bufferB.
        BufferPass& buffer = instance.buffers[static_cast<size_t>(choice.buffer)];
        if (buffer.program == 0) {
            printf("    [WARN] %s reads #buffer%c, which does not run; channel left empty\n", where,
                   static_cast<char>('A' + choice.buffer));
            return false;
        }
        // Mipmaps are requested on the shared buffer and only ever switched on, so one mipmapped
        // reader makes the buffer keep mipmaps for all of its readers.
        buffer.mipmaps = buffer.mipmaps || choice.filter == ChannelFilter::Mipmap;
        // Only the index is kept here; the texture is looked up each frame, because which target
        // was last written changes.
        bound.buffer = choice.buffer;
        break;
    }
    // Nothing but the source is recorded; bindPlannedPass fetches the cube target it last wrote,
    // and that target's size, each frame.
    case ChannelSource::CubeBuffer:
        if (instance.cube.program == 0) {
            printf("    [WARN] %s reads #cubeA, which does not run; channel left empty\n", where);
            return false;
        }
        instance.cube.mipmaps = instance.cube.mipmaps || choice.filter == ChannelFilter::Mipmap;
        break;
    case ChannelSource::CubeMap: {
        const CubeMapLoad cube =
            loadCubeMap(choice.faces, choice.vflip, choice.filter == ChannelFilter::Mipmap);
        if (cube.texture == 0) {
            printf("  [WARN] %s: %s; channel left empty\n", where, cube.problem.c_str());
            return false;
        }
        // This cube map belongs to the channel: releasePlannedChannels frees textures only for
        // CubeMap sources.
        bound.texture = cube.texture;
        bound.width = cube.size;
        bound.height = cube.size;
        break;
    }
    case ChannelSource::Video: {
        if (!fileExists(choice.path)) {
            printf("  [WARN] Video not found: %s\n", choice.path.c_str());
            return false;
        }
        std::string problem;
        // The video gets the inverse of vflip, whereas pictures choose their loader by it. Width
        // and height come back through the out parameters.
        bound.video =
            openVideoChannel(choice.path, !choice.vflip, choice.filter == ChannelFilter::Mipmap,
                             bound.width, bound.height, problem);
        if (bound.video == nullptr) {
            printf("  [WARN] %s: video %s %s; channel left empty\n", where, choice.path.c_str(),
                   problem.c_str());
            return false;
        }
        break;
    }
    case ChannelSource::Music:
        // Music and keyboard textures are shared by all effects through showInputs, created on the
        // first request; channels do not free them.
        bound.texture = requestMusicTexture();
        bound.width = kMusicTextureWidth;
        bound.height = kMusicTextureHeight;
        break;
    case ChannelSource::Keyboard:
        bound.texture = requestKeyboardTexture();
        bound.width = kKeyboardTextureWidth;
        bound.height = kKeyboardTextureHeight;
        break;
    case ChannelSource::Picture: {
        if (!fileExists(choice.path)) {
            printf("  [WARN] Picture not found: %s\n", choice.path.c_str());
            return false;
        }
        const ChannelTexture picture =
            choice.vflip ? loadImageTexture(choice.path) : loadImageTextureTopRowFirst(choice.path);
        // A failed load returns false without a warning of its own, unlike a missing file.
        if (picture.texture == 0) return false;
        // Mipmaps are built once, at load time.
        if (choice.filter == ChannelFilter::Mipmap) generateMipmaps(picture.texture);
        bound.texture = picture.texture;
        bound.width = picture.width;
        bound.height = picture.height;
        break;
    }
    }
    // Set only on success. A sampler that could not be created (0) still leaves the channel bound,
    // and it then reads with the texture's own parameters.
    bound.source = choice.source;
    bound.sampler = createChannelSampler(choice);
    return true;
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

ChannelPlan readChannelPlan(const EffectSpec& spec, std::vector<std::string>& warnings) {
    // Both layers apply into the same plan in order, so a channel named in params.channels
    // replaces what the file set for it. A file that does not parse is skipped as a whole, yet the
    // overrides still apply.
    ChannelPlan plan;
    std::vector<ChannelProblem> problems;
    if (!spec.channelsPath.empty()) {
        JsonReadEnd end;
        const JsonValue document = parseJson(readResourceText(spec.channelsPath), end);
        if (!end.complete) {
            warnings.push_back("    [WARN] " + spec.channelsPath + ": not valid JSON at line " +
                               std::to_string(end.line) + ", column " + std::to_string(end.column) +
                               "; file ignored");
        } else {
            applyChannelObject(document, nullptr, spec.baseDir, plan, problems);
            for (const ChannelProblem& problem : problems)
                warnings.push_back("    [WARN] " + spec.channelsPath + ": " + problem.text +
                                   "; left out");
        }
    }
    const JsonValue& overrides = jsonGet(spec.params, "channels");
    if (overrides.type != JsonType::Null) {
        // Cleared so the file's problems are not reported a second time under the entry's prefix.
        problems.clear();
        applyChannelObject(overrides, nullptr, spec.baseDir, plan, problems);
        for (const ChannelProblem& problem : problems)
            warnings.push_back("    [WARN] " + spec.id + ": params.channels: " + problem.text +
                               "; left out");
    }
    return plan;
}

void bindPlannedChannels(EffectInstance& instance, const EffectSpec& spec,
                         const ChannelPlan& plan) {
    for (int32_t pass = 0; pass < kPassCount; ++pass) {
        // Passes other than the image and cube passes are taken as buffer indices; a pass without
        // a program gets no channels at all.
        const bool runs = pass == kImagePass ? instance.program != 0
                          : pass == kCubePass
                              ? instance.cube.program != 0
                              : instance.buffers[static_cast<size_t>(pass)].program != 0;
        if (!runs) continue;
        for (size_t c = 0; c < 4; ++c) {
            const std::string where =
                spec.id + " " + channelPassName(pass) + ".iChannel" + std::to_string(c);
            BoundChannel bound;
            // A channel that fails keeps whatever boundChannels already held.
            if (bindPlannedChannel(instance, plan.passes[static_cast<size_t>(pass)][c],
                                   where.c_str(), bound))
                instance.boundChannels[static_cast<size_t>(pass)][c] = bound;
        }
    }
}

void bindPlannedPass(const EffectInstance& instance, int32_t pass, GLuint program, int32_t width,
                     int32_t height, const InputTexture* input) {
    // An input whose texture is 0 counts as none. Its channel is clamped into 0..3, so for example
    // channel 7 replaces iChannel3.
    const InputTexture* given = (input && input->texture != 0) ? input : nullptr;
    const int32_t inputUnit = given ? std::clamp(given->channel, 0, 3) : -1;
    // iChannelResolution is written only when it is declared as a vec2 or vec3 array. Element c
    // goes to location + c, and only while c is below the declared size: an array of 2 receives
    // channels 0 and 1.
    const UniformInfo* resolutions = uniformInfo(program, "iChannelResolution");
    if (resolutions && resolutions->type != GL_FLOAT_VEC2 && resolutions->type != GL_FLOAT_VEC3)
        resolutions = nullptr;
    // Bit c marks channel c as music, for setChannelTimes.
    uint32_t music = 0;
    for (int32_t c = 0; c < 4; ++c) {
        const BoundChannel& bound = instance.boundChannels[static_cast<size_t>(pass)][c];
        GLuint texture = bound.texture;
        float w = static_cast<float>(bound.width);
        float h = static_cast<float>(bound.height);
        if (bound.source == ChannelSource::Buffer) {
            // Buffers report the instance's buffer size, not anything stored at bind time.
            texture = lastWritten(instance.buffers[static_cast<size_t>(bound.buffer)]);
            w = static_cast<float>(instance.bufferWidth);
            h = static_cast<float>(instance.bufferHeight);
        }
        // The frame of the entry's time: in export the exact one, in play the newest decoded.
        if (bound.video != nullptr)
            texture = updateVideoChannel(bound.video, instance.exactTime, showInputs().exactFrames);
        if (bound.source == ChannelSource::CubeBuffer) {
            texture = lastWrittenCube(instance.cube);
            w = static_cast<float>(instance.cube.size);
            h = w;
        }
        if (bound.source == ChannelSource::Music) music |= 1u << c;
        bool cube =
            bound.source == ChannelSource::CubeMap || bound.source == ChannelSource::CubeBuffer;
        // Decided before the input override: an input placed on an empty channel binds sampler 0
        // and uses its own texture parameters, while an input on a made channel takes that
        // channel's sampler.
        GLuint sampler = texture != 0 ? bound.sampler : 0;
        if (c == inputUnit) {
            texture = given->texture;
            cube = false;
            // An input that reports a size below 1 takes the pass's width and height instead.
            w = static_cast<float>(given->width >= 1 ? given->width : width);
            h = static_cast<float>(given->height >= 1 ? given->height : height);
        }
        gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(c));
        // A channel declared a samplerCube must find no cube map of another pass on its unit.
        glBindTexture(GL_TEXTURE_2D, cube ? 0 : texture);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? texture : 0);
        gl.glBindSampler(static_cast<GLuint>(c), sampler);
        // Set on every call, so the sampler uniforms always match units 0..3 whatever the program
        // had before.
        setSampler(program, kChannelSamplers[c], c);
        if (resolutions && c < resolutions->size) {
            if (resolutions->type == GL_FLOAT_VEC3)
                gl.glUniform3f(resolutions->location + c, w, h, 1.0f);
            else
                gl.glUniform2f(resolutions->location + c, w, h);
        }
    }
    setChannelTimes(program, instance.time, music);
}

void unbindChannelSamplers() {
    for (GLuint unit = 0; unit < 4; ++unit) gl.glBindSampler(unit, 0);
}

// Buffer targets and the shared music and keyboard textures are left alone, since they belong to
// the instance and to showInputs. The sampler is zeroed after deletion so a second pass over it
// deletes nothing.
void releasePlannedChannels(EffectInstance& instance) {
    for (auto& pass : instance.boundChannels) {
        for (BoundChannel& channel : pass) {
            if (channel.source == ChannelSource::CubeMap) releaseTexture(channel.texture);
            closeVideoChannel(channel.video);
            if (channel.sampler != 0) gl.glDeleteSamplers(1, &channel.sampler);
            channel.sampler = 0;
        }
    }
}

} // namespace velmora
