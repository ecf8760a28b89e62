/*
 * Turns params members into uniform writes prepared once and replayed every frame.
 * bindParamUniforms looks up each member not on the excluded list, by its own name or by "u" plus
 * the name capitalised. It then either computes a fixed ParamUniformWrite from the JSON value and
 * the uniform's GL type, or records the index of the member's track. applyParamBindings writes the
 * fixed values as they are, and evaluates each track at its own clock's time before converting the
 * result through trackUniformWrite. A value that does not suit the uniform's type gives a None
 * write, which bindParamUniforms drops.
 */
#include "effects/param_uniforms.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "effects/param_tracks.h"
#include "gpu/uniforms.h"

namespace velmora {

namespace {

// Only called after parseHexColor has checked isxdigit, so any other character is an uppercase A
// to F.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Two digits scaled to 0..1: "80" gives 128 / 255, about 0.502.
float hexPair(std::string_view digits, size_t at) {
    return static_cast<float>(hexDigitValue(digits[at]) * 16 + hexDigitValue(digits[at + 1])) /
           255.0f;
}

ParamUniformWrite vectorWrite(int32_t count, float x, float y, float z, float w) {
    ParamUniformWrite write;
    write.kind = ParamWriteKind::Vector;
    write.count = count;
    write.values[0] = x;
    write.values[1] = y;
    write.values[2] = z;
    write.values[3] = w;
    return write;
}

// A colour reaches only colour-shaped uniforms: rgb on a vec3, rgba on a vec4.
ParamUniformWrite colorWrite(const ColorValue& c, GLenum uniformType) {
    // Any other uniform type gets a None write, so a colour does nothing on a float.
    if (uniformType == GL_FLOAT_VEC3) return vectorWrite(3, c.r, c.g, c.b, 1.0f);
    if (uniformType == GL_FLOAT_VEC4) return vectorWrite(4, c.r, c.g, c.b, c.a);
    return {};
}

// Toward zero; NaN gives 0 and values beyond 32 bits saturate, as hand-written numbers may be
// anything.
int32_t truncateToInt(double number) {
    // The bounds are compared as doubles: 3e9 gives the int32 maximum, and -2.9 truncates to -2.
    if (std::isnan(number)) return 0;
    if (number >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (number <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(number);
}

ParamUniformWrite scalarWrite(double number, float asFloat, GLenum uniformType) {
    ParamUniformWrite write;
    // Int-like types take the truncated number, GL_FLOAT the float, and every other type, vectors
    // included, a None write.
    if (isIntLikeUniformType(uniformType)) {
        write.kind = ParamWriteKind::Int;
        write.intValue = truncateToInt(number);
    } else if (uniformType == GL_FLOAT) {
        write.kind = ParamWriteKind::Float;
        write.values[0] = asFloat;
    }
    return write;
}

ParamUniformWrite arrayWrite(const JsonValue& value) {
    // Arrays longer than 4 use their first 4 entries; fewer than 2, or any non-number among those
    // used, gives None. The count comes from the array, not from the uniform type.
    size_t n = value.array.size() < 4 ? value.array.size() : 4;
    if (n < 2) return {};
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < n; ++i) {
        if (value.array[i].type != JsonType::Number) return {};
        v[i] = jsonFloat(value.array[i], 0.0f);
    }
    return vectorWrite(static_cast<int32_t>(n), v[0], v[1], v[2], v[3]);
}

void writeUniform(const UniformInfo& uniform, const ParamUniformWrite& write) {
    const float* v = write.values;
    switch (write.kind) {
    case ParamWriteKind::Int:
        gl.glUniform1i(uniform.location, write.intValue);
        break;
    case ParamWriteKind::Float:
        gl.glUniform1f(uniform.location, v[0]);
        break;
    case ParamWriteKind::Vector:
        // Components a value does not give are already 0 (z) and 1 (w).
        writeUniformVector(uniform, v[0], v[1], v[2], v[3]);
        break;
    case ParamWriteKind::None:
        break;
    }
}

} // namespace

bool parseHexColor(std::string_view text, ColorValue& out) {
    // The '#' is optional: "#ff000080" gives r 1, g 0, b 0 and a about 0.502; lengths other than 6
    // or 8 fail.
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    out.r = hexPair(text, 0);
    out.g = hexPair(text, 2);
    out.b = hexPair(text, 4);
    out.a = text.size() == 8 ? hexPair(text, 6) : 1.0f;
    return true;
}

bool isExcludedParamKey(std::string_view key) {
    // Members with these names never bind to a uniform, even when the program has one of that
    // name.
    static const std::unordered_set<std::string_view> excluded = {
        "image",     "imagePath", "texture",   "channel0",  "channel1",  "channel2",  "channel3",
        "iChannel0", "iChannel1", "iChannel2", "iChannel3", "uTex",      "uTexture",  "uBackground",
        "uTexA",     "uTexB",     "fontPath",  "text",      "blendMode", "animation", "revealMode"};
    return excluded.count(key) != 0;
}

ParamUniformWrite paramUniformWrite(const JsonValue& value, GLenum uniformType) {
    switch (value.type) {
    case JsonType::Number:
        return scalarWrite(value.number, jsonFloat(value, 0.0f), uniformType);
    case JsonType::Bool:
        // true becomes 1 on an int uniform or 1.0f on a float one.
        return scalarWrite(value.boolValue ? 1.0 : 0.0, value.boolValue ? 1.0f : 0.0f, uniformType);
    case JsonType::Array:
        return arrayWrite(value);
    case JsonType::String: {
        ColorValue c;
        if (!parseHexColor(value.string, c)) return {};
        return colorWrite(c, uniformType);
    }
    case JsonType::Object:
        // An object is read through readColorValue, with opaque black as its fallback, then fitted
        // to the uniform like a hex colour.
        return colorWrite(readColorValue(value, ColorValue{0.0f, 0.0f, 0.0f, 1.0f}), uniformType);
    case JsonType::Null:
        break;
    }
    return {};
}

ParamUniformWrite trackUniformWrite(const ParamTrack& track, const float values[4],
                                    GLenum uniformType) {
    switch (track.kind) {
    case TrackKind::Number:
        return scalarWrite(values[0], values[0], uniformType);
    case TrackKind::Vector:
        // Vectors of 2 or 3 components get w = 1; a 2-component z stays 0 from the caller's
        // defaults.
        return vectorWrite(track.components, values[0], values[1], values[2],
                           track.components == 4 ? values[3] : 1.0f);
    case TrackKind::Color:
        return colorWrite(ColorValue{values[0], values[1], values[2], values[3]}, uniformType);
    }
    return {};
}

ParamBindings bindParamUniforms(GLuint program, const JsonValue& params,
                                const ParamTracks& tracks) {
    ParamBindings bindings;
    if (params.type != JsonType::Object) return bindings;
    size_t nextTrack = 0;
    for (size_t index = 0; index < params.object.size(); ++index) {
        const JsonMember& member = params.object[index];
        const std::string& key = member.key;
        // Tracks are kept in member order, so one cursor finds each member's track.
        int32_t track = -1;
        // The cursor moves before the exclusion and lookup tests, so a skipped member's track is
        // still consumed and the next member lines up with the next track.
        if (nextTrack < tracks.size() && tracks[nextTrack].member == index)
            track = static_cast<int32_t>(nextTrack++);
        if (isExcludedParamKey(key)) continue;
        // An object with "keys" that failed to read as a track is skipped rather than bound as a
        // colour object.
        if (track < 0 && isParamTrack(member.value)) continue;
        const UniformInfo* info = uniformInfo(program, key);
        if (!info && !key.empty()) {
            // "speed" is tried again as "uSpeed".
            std::string prefixed = "u";
            prefixed += static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
            prefixed.append(key, 1, std::string::npos);
            info = uniformInfo(program, prefixed);
        }
        if (!info) continue;
        ParamBinding binding;
        binding.uniform = *info;
        binding.track = track;
        if (track < 0) {
            binding.write = paramUniformWrite(member.value, info->type);
            // A fixed value that cannot be written to this uniform type gets no binding.
            if (binding.write.kind == ParamWriteKind::None) continue;
        }
        bindings.push_back(binding);
    }
    return bindings;
}

void applyParamBindings(const ParamBindings& bindings, const ParamTracks& tracks, float entryTime,
                        float musicTime) {
    for (const ParamBinding& binding : bindings) {
        if (binding.track < 0) {
            writeUniform(binding.uniform, binding.write);
            continue;
        }
        const ParamTrack& track = tracks[static_cast<size_t>(binding.track)];
        // evaluateParamTrack writes only the track's components, so z stays 0 and w stays 1 beyond
        // them.
        float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        evaluateParamTrack(track, trackTime(track, entryTime, musicTime), values);
        writeUniform(binding.uniform, trackUniformWrite(track, values, binding.uniform.type));
    }
}

} // namespace velmora
