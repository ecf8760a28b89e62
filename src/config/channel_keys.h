// The words of a channel binding (an effect's channels.json and an entry's params.channels): the
// passes, the channels of a pass, the members of a channel written as an object, and the values
// its source, filter and wrap may take. One table for the reader of the binding, --check and the
// JSON schema, so the three cannot disagree.
//
// Does not: read anything (effects/channel_plan.h does).
#pragma once

#include <cstdint>

#include "config/config_keys.h"

namespace velmora {

// By pass index: the buffers, the main pass, the cube-map pass.
inline constexpr const char* kChannelPassKeys[] = {"BufferA", "BufferB", "BufferC",
                                                   "BufferD", "Image",   "CubeA"};
inline constexpr const char* kChannelKeys[] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
// "#bufferA".."#bufferD" read BufferA..BufferD.
inline constexpr const char* kChannelBufferSources[] = {"#bufferA", "#bufferB", "#bufferC",
                                                        "#bufferD"};
inline constexpr const char* kChannelMusicSource = "#music";
inline constexpr const char* kChannelKeyboardSource = "#keyboard";
inline constexpr const char* kChannelCubeSource = "#cubeA"; // the faces the CubeA pass renders
// Indexed by the filter and wrap enums of the reader; the first is the default.
inline constexpr const char* kChannelFilterNames[] = {"linear", "nearest", "mipmap"};
inline constexpr const char* kChannelWrapNames[] = {"clamp", "repeat"};

inline constexpr ConfigKey kChannelChoiceKeys[] = {
    {"source", KeyKind::String, "",
     "\"#bufferA\"...\"#bufferD\", \"#cubeA\", \"#keyboard\", \"#music\", a picture, a video, six "
     "pictures of a cube map (+X, -X, +Y, -Y, +Z, -Z), or null"},
    {"filter", KeyKind::String, "\"linear\"", "\"linear\", \"nearest\" or \"mipmap\""},
    {"wrap", KeyKind::String, "\"clamp\"", "\"clamp\" or \"repeat\""},
    {"vflip", KeyKind::Bool, "",
     "a picture's bottom row at the bottom, as the site loads it (default true; cube faces "
     "false)"},
};

} // namespace velmora
