// The channel binding of a shader-toy program's passes: which source each of the four channels
// of BufferA..BufferD and the main pass ("Image") reads, and how it is sampled. Read from an
// effect's channels.json and from an entry's params.channels (which overrides single channels),
// once, when the effect is built; the frame loop only walks the resulting records.
//
// Does not: read files, load pictures or touch GL (the effect instance does). Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/json.h"
#include "config/strict_json.h"

namespace velmora {

// Passes in the order they run each frame: BufferA..BufferD, then the main pass.
constexpr int32_t kBufferPassCount = 4;
constexpr int32_t kImagePass = 4;
constexpr int32_t kPassCount = 5;

enum class ChannelSource : int32_t { Empty, Buffer, Picture, Music, Keyboard };
enum class ChannelFilter : int32_t { Linear, Nearest, Mipmap };
enum class ChannelWrap : int32_t { Clamp, Repeat };

struct ChannelChoice {
    ChannelSource source = ChannelSource::Empty;
    int32_t buffer = 0; // 0..3 (BufferA..BufferD) for a Buffer source
    std::string path;   // a Picture source, resolved against the show folder
    ChannelFilter filter = ChannelFilter::Linear;
    ChannelWrap wrap = ChannelWrap::Clamp;
    bool vflip = true; // pictures: bottom row of the file at v = 0, as shader-toy loads them
    JsonPos sourceAt;  // where the source was written, when the reader was given positions
};

using PassChannels = std::array<ChannelChoice, 4>;

struct ChannelPlan {
    bool bound = false; // a channels object was given: the passes bind as it says
    std::array<PassChannels, kPassCount> passes;
};

// "BufferA".."BufferD" give 0..3, "Image" gives kImagePass; anything else -1.
int32_t channelPassIndex(std::string_view name);
// The name of a pass index (0..kImagePass); "" outside that range.
const char* channelPassName(int32_t pass);

// Something of a channels object the reader left out, and where it is written (line 1, column 1
// when the reader was given no positions).
struct ChannelProblem {
    std::string text;
    JsonPos at;
};

// Applies one channels object ({ "Image": { "iChannel0": ... }, "BufferA": ... }) over `plan`:
// each channel it names replaces that channel's choice, and the plan becomes bound. A value is a
// source string or { "source", "filter", "wrap", "vflip" }; sources are "#bufferA".."#bufferD",
// "#keyboard", "#music", a picture path (relative to baseDir, '/' or '\\') or null. Whatever is
// not understood is left out (the channel stays as it was) and described in `problems`, one each,
// naming the pass and channel: "unknown pass \"X\"", "Image.iChannel0: unknown filter
// \"soft\"" and the like, placed by `where` (the object's positions; may be null). A value that
// is not an object changes nothing and is one problem.
void applyChannelObject(const JsonValue& object, const JsonPositions* where,
                        const std::string& baseDir, ChannelPlan& plan,
                        std::vector<ChannelProblem>& problems);

} // namespace velmora
