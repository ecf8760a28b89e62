// Feeds arbitrary bytes to the import of saved shader-toy programs, and the channels.json it makes
// back to the player's channel reader, which must take it without a single problem.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shadertoy_import.h"
#include "config/json.h"
#include "effects/channel_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const velmora::ShowImport show = velmora::planShadertoyImport(text);
    for (const velmora::ImportedFile& file : show.files) {
        const std::string tail = "/channels.json";
        if (file.path.size() < tail.size() ||
            file.path.compare(file.path.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        velmora::ChannelPlan plan;
        std::vector<velmora::ChannelProblem> problems;
        velmora::applyChannelObject(velmora::parseJson(file.text), nullptr, "show", plan, problems);
        if (!problems.empty()) std::abort();
    }
    return 0;
}
