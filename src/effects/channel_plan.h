// The channel binding of a shader-toy program's passes: which source each of the four channels
// of BufferA..BufferD, the main pass ("Image") and the cube-map pass ("CubeA") reads, and how it
// is sampled. Read from an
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

// The passes: BufferA..BufferD, the main pass and the cube-map pass. Each frame the buffers run
// in that order, then the cube-map pass, then the main pass.
constexpr int32_t kBufferPassCount = 4;
constexpr int32_t kImagePass = 4;
constexpr int32_t kCubePass = 5;
constexpr int32_t kPassCount = 6;
constexpr int32_t kCubeFaceCount = 6;

// CubeMap: six pictures; CubeBuffer: the faces the cube-map pass renders ("#cubeA"); Video: a
// video file (.mp4, .webm, .mkv, .mov) played as a picture.
enum class ChannelSource : int32_t {
    Empty,
    Buffer,
    Picture,
    Music,
    Keyboard,
    CubeMap,
    CubeBuffer,
    Video
};
enum class ChannelFilter : int32_t { Linear, Nearest, Mipmap };
enum class ChannelWrap : int32_t { Clamp, Repeat };

struct ChannelChoice {
    ChannelSource source = ChannelSource::Empty;
    int32_t buffer = 0; // 0..3 (BufferA..BufferD) for a Buffer source
    std::string path;   // a Picture or Video source, resolved against the show folder
    // A CubeMap source, resolved likewise: the faces +X, -X, +Y, -Y, +Z, -Z.
    std::array<std::string, kCubeFaceCount> faces;
    ChannelFilter filter = ChannelFilter::Linear;
    ChannelWrap wrap = ChannelWrap::Clamp;
    // Pictures and videos: bottom row of the file at v = 0, as shader-toy loads them. Cube faces
    // default to false (the file's top row at t = 0), as the site loads those.
    bool vflip = true;
    JsonPos sourceAt; // where the source was written, when the reader was given positions
};

using PassChannels = std::array<ChannelChoice, 4>;

struct ChannelPlan {
    bool bound = false; // a channels object was given: the passes bind as it says
    std::array<PassChannels, kPassCount> passes;
};

// "BufferA".."BufferD" give 0..3, "Image" gives kImagePass, "CubeA" kCubePass; anything else -1.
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
// \"soft\"" and the like, placed by `where` (the object's positions; may be null). A list of six
// picture paths is a cube map, "#cubeA" the cube-map pass's faces. A value that is not an object
// changes nothing and is one problem.
void applyChannelObject(const JsonValue& object, const JsonPositions* where,
                        const std::string& baseDir, ChannelPlan& plan,
                        std::vector<ChannelProblem>& problems);

} // namespace velmora
