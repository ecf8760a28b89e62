// Feeds arbitrary bytes, read as a params object, to the track reader and evaluates every track
// it keeps at a spread of times. The reader's warnings go to stdout (-close_fd_mask=1).
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/json.h"
#include "effects/param_tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const velmora::JsonValue params = velmora::parseJson(text);
    const velmora::ParamTracks tracks = velmora::readParamTracks(params, {120.0f, 0.25f});
    for (const velmora::ParamTrack& track : tracks) {
        for (float t : {-1e30f, -1.0f, 0.0f, 0.5f, 3.0f, 1e30f}) {
            float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            velmora::evaluateParamTrack(track, t, out);
        }
    }
    return 0;
}
