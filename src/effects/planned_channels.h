// An effect instance's channel plan made real: each channel of each pass that runs gets its
// texture (a picture, a cube map, a video, the music or the keyboard) and its sampler once, when
// the instance is built, and each frame a pass binds its four channels from those records.
//
// Does not: read channels.json's words (effects/channel_plan.h does), or own the buffer and
// cube-map targets it binds (the instance does).
// Ownership: the samplers, the cube maps of six pictures and the video channels belong to the
// instance's boundChannels, freed by releasePlannedChannels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/effect_spec.h"
#include "effects/channel_plan.h"
#include "effects/effect_instance.h"

namespace velmora {

// The plan of the effect's channels.json, then of the entry's params.channels. Each problem is
// one warning line in `warnings` (printed by the caller) and leaves its channel as it was.
ChannelPlan readChannelPlan(const EffectSpec& spec, std::vector<std::string>& warnings);

// Gives every channel of every pass that runs its texture and sampler. A channel that cannot be
// made (a missing picture, a buffer that does not run, ...) prints its warning and stays empty.
void bindPlannedChannels(EffectInstance& instance, const EffectSpec& spec, const ChannelPlan& plan);

// Binds the four channels of one pass to units 0..3 of `program` (in use), each with its
// sampler; an empty channel binds no texture, so it reads black. The input, when given,
// replaces the channel it names. Sets iChannelResolution and iChannelTime to match.
void bindPlannedPass(const EffectInstance& instance, int32_t pass, GLuint program, int32_t width,
                     int32_t height, const InputTexture* input);

// Samplers override texture parameters: no other renderer may find one left bound.
void unbindChannelSamplers();

// Frees what bindPlannedChannels made, once.
void releasePlannedChannels(EffectInstance& instance);

} // namespace velmora
