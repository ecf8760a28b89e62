// How the members of an effect's params object become uniforms of its shader. A member reaches
// the uniform of the same name or, failing that, the u-prefixed name with the key's first letter
// upper-cased (a key speed feeds uSpeed). The value's JSON kind and the uniform's declared type
// decide what is written: numbers and bools to float or integer uniforms, arrays of 2..4 numbers
// to vectors, "#RRGGBB[AA]" strings and {"r","g","b","a"} objects to vec3 or vec4 colours.
// Keys that name textures, text, fonts or blending are never sent.
//
// The matching is done once per program, when an effect is built, into bindings; the frame loop
// only walks those and reads no JSON.
//
// Does not: report anything; unknown names and mismatched types are skipped silently.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/json.h"
#include "gpu/gl_api.h"
#include "gpu/uniform_cache.h"
#include "text/color_value.h"

namespace velmora {

struct ParamTrack;
using ParamTracks = std::vector<ParamTrack>;

// "#RRGGBB", "#RRGGBBAA" or the same without '#': each pair divided by 255, alpha 1 for six
// digits. Anything else fails and leaves `out` untouched.
bool parseHexColor(std::string_view text, ColorValue& out);

// True for the params keys that configure inputs or the effect itself rather than its shader.
bool isExcludedParamKey(std::string_view key);

// What one params value writes into a uniform of the given GL type.
enum class ParamWriteKind : int32_t {
    None,  // nothing is written
    Int,   // glUniform1i(intValue)
    Float, // glUniform1f(values[0])
    Vector // the vec setter of `count` components (2, 3 or 4) with values[0..count)
};

struct ParamUniformWrite {
    ParamWriteKind kind = ParamWriteKind::None;
    int32_t intValue = 0;
    int32_t count = 0;
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The write that `value` makes into a uniform declared with `uniformType`. Pure.
ParamUniformWrite paramUniformWrite(const JsonValue& value, GLenum uniformType);

// The write that a track's current value (out of evaluateParamTrack) makes into a uniform of the
// given GL type, by the same rules as a plain value of that kind. Pure.
ParamUniformWrite trackUniformWrite(const ParamTrack& track, const float values[4],
                                    GLenum uniformType);

// One params member matched to one uniform of one program: the fixed write of a plain value, or
// the track (an index into the entry's tracks) whose value is written each frame.
struct ParamBinding {
    UniformInfo uniform;
    int32_t track = -1;
    ParamUniformWrite write;
};

using ParamBindings = std::vector<ParamBinding>;

// The bindings of every member of params (an object; anything else binds nothing) that reaches a
// uniform of `program`, in document order, so a later duplicate key wins when they are applied.
// A track member binds its track when `tracks` holds it (member order) and nothing when it was
// ignored as malformed; a plain value binds only when it writes something into that uniform.
ParamBindings bindParamUniforms(GLuint program, const JsonValue& params, const ParamTracks& tracks);

// Writes the bindings into the program in use: fixed values as they are, tracks at entryTime (or
// musicTime, for tracks in beats). Allocates nothing.
void applyParamBindings(const ParamBindings& bindings, const ParamTracks& tracks, float entryTime,
                        float musicTime);

} // namespace velmora
