// The picture files a list of effects will load when their instances are built, in the order the
// builds ask for them: each effect's channel pictures (its image path standing in for an empty
// channel 0), the atlas of a text effect's colour font, and the show's fallback picture where an
// effect may first need it. Composite children are visited in build order. The player decodes
// these ahead of the builds (platform/image_prefetch.h), and the music ahead when an effect reads
// the "#music" channel (audio/music_prefetch.h).
// Does not: decode, check that the files exist, or touch GL.
#pragma once

#include <string>
#include <vector>

#include "config/effect_spec.h"

namespace velmora {

// Every picture `entries` will load, each path once; CPU-only types are skipped, as their loader
// skips them.
std::vector<std::string> effectPictures(const std::vector<EffectSpec>& entries,
                                        const std::string& fallbackImage);

// Whether an effect of `entries`, composite children included, binds the "#music" channel.
bool effectsReadMusic(const std::vector<EffectSpec>& entries);

} // namespace velmora
