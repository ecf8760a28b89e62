// The picture files a list of effects will load when their instances are built, in the order the
// builds ask for them: each effect's channel pictures (its image path standing in for an empty
// channel 0), the atlas of a text effect's colour font, and the show's fallback picture where an
// effect may first need it; and whether any of them binds the "#music" channel. Composite
// children are visited in build order. The player decodes these ahead of the builds
// (platform/image_prefetch.h, audio/music_prefetch.h).
// Does not: decode, check that the files exist, or touch GL.
#pragma once

#include <string>
#include <vector>

#include "config/effect_spec.h"

namespace velmora {

struct EffectInputs {
    std::vector<std::string> pictures; // each path once
    bool music = false;                // an effect binds the "#music" channel
};

// What `entries` will load; CPU-only types are skipped, as their loader skips them.
EffectInputs effectInputs(const std::vector<EffectSpec>& entries, const std::string& fallbackImage);

} // namespace velmora
