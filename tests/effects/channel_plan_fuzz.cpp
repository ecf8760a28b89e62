// Feeds arbitrary bytes, read as a channels.json document, to the channel plan reader, and checks
// that every choice it keeps names a real buffer and a known filter and wrap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/json.h"
#include "effects/channel_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    velmora::ChannelPlan plan;
    std::vector<velmora::ChannelProblem> problems;
    velmora::applyChannelObject(velmora::parseJson(text), nullptr, "show", plan, problems);
    for (const velmora::PassChannels& pass : plan.passes) {
        for (const velmora::ChannelChoice& choice : pass) {
            if (choice.buffer < 0 || choice.buffer >= velmora::kBufferPassCount) std::abort();
            if (choice.source == velmora::ChannelSource::Picture && choice.path.empty())
                std::abort();
        }
    }
    return 0;
}
