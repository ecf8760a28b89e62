#include "effects/channel_plan.h"

#include "effects/video_channel.h"
#include "resources/locator.h"

namespace velmora {

// --- internal helpers ---------------------------------------------------------------------------

namespace {

const char* const kPassNames[kPassCount] = {"BufferA", "BufferB", "BufferC",
                                            "BufferD", "Image",   "CubeA"};
const char* const kChannelNames[4] = {"iChannel0", "iChannel1", "iChannel2", "iChannel3"};
const char* const kBufferSources[kBufferPassCount] = {"#bufferA", "#bufferB", "#bufferC",
                                                      "#bufferD"};

int32_t channelIndex(const std::string& name) {
    for (int32_t i = 0; i < 4; ++i) {
        if (name == kChannelNames[i]) return i;
    }
    return -1;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string showPath(const std::string& text, const std::string& baseDir) {
    const std::string native = toNativeSeparators(text);
    return isAbsolutePath(native) ? native : joinPath(baseDir, native);
}

// Six picture paths, +X to -Z: a cube map.
bool readCubeFaces(const JsonValue& value, const std::string& baseDir, ChannelChoice& choice,
                   std::string& problem) {
    if (value.array.size() != static_cast<size_t>(kCubeFaceCount)) {
        problem = "a cube map is a list of 6 pictures, not " + std::to_string(value.array.size());
        return false;
    }
    for (int32_t face = 0; face < kCubeFaceCount; ++face) {
        const JsonValue& path = value.array[static_cast<size_t>(face)];
        if (path.type != JsonType::String || path.string.empty()) {
            problem = "cube map face " + std::to_string(face + 1) + " is not a picture path";
            return false;
        }
        choice.faces[static_cast<size_t>(face)] = showPath(path.string, baseDir);
    }
    choice.source = ChannelSource::CubeMap;
    choice.vflip = false;
    return true;
}

// The source part of a choice; false (choice untouched) when the text names nothing known.
bool readSource(const JsonValue& value, const std::string& baseDir, ChannelChoice& choice,
                std::string& problem) {
    if (value.type == JsonType::Null) {
        choice.source = ChannelSource::Empty;
        return true;
    }
    if (value.type == JsonType::Array) return readCubeFaces(value, baseDir, choice, problem);
    if (value.type != JsonType::String || value.string.empty()) {
        problem = "source is not a string";
        return false;
    }
    const std::string& text = value.string;
    if (text[0] == '#') {
        for (int32_t i = 0; i < kBufferPassCount; ++i) {
            if (text == kBufferSources[i]) {
                choice.source = ChannelSource::Buffer;
                choice.buffer = i;
                return true;
            }
        }
        if (text == "#cubeA") {
            choice.source = ChannelSource::CubeBuffer;
            return true;
        }
        if (text == "#music" || text == "#keyboard") {
            choice.source = text == "#music" ? ChannelSource::Music : ChannelSource::Keyboard;
            return true;
        }
        problem = "unknown source " + quoted(text);
        return false;
    }
    choice.path = showPath(text, baseDir);
    choice.source = isVideoPath(choice.path) ? ChannelSource::Video : ChannelSource::Picture;
    return true;
}

bool readFilter(const JsonValue& value, ChannelChoice& choice, std::string& problem) {
    if (value.type == JsonType::Null) return true;
    const std::string text = value.type == JsonType::String ? value.string : std::string();
    if (text == "linear") {
        choice.filter = ChannelFilter::Linear;
    } else if (text == "nearest") {
        choice.filter = ChannelFilter::Nearest;
    } else if (text == "mipmap") {
        choice.filter = ChannelFilter::Mipmap;
    } else {
        problem = "unknown filter " + quoted(text);
        return false;
    }
    return true;
}

bool readWrap(const JsonValue& value, ChannelChoice& choice, std::string& problem) {
    if (value.type == JsonType::Null) return true;
    const std::string text = value.type == JsonType::String ? value.string : std::string();
    if (text == "clamp") {
        choice.wrap = ChannelWrap::Clamp;
    } else if (text == "repeat") {
        choice.wrap = ChannelWrap::Repeat;
    } else {
        problem = "unknown wrap " + quoted(text);
        return false;
    }
    return true;
}

// One channel value: a source string, null, or an object with its sampler settings.
bool readChoice(const JsonValue& value, const std::string& baseDir, ChannelChoice& out,
                std::string& problem) {
    ChannelChoice choice;
    if (value.type != JsonType::Object) {
        if (!readSource(value, baseDir, choice, problem)) return false;
        out = choice;
        return true;
    }
    for (const JsonMember& member : value.object) {
        if (member.key != "source" && member.key != "filter" && member.key != "wrap" &&
            member.key != "vflip") {
            problem = "unknown key " + quoted(member.key);
            return false;
        }
    }
    if (!readSource(jsonGet(value, "source"), baseDir, choice, problem) ||
        !readFilter(jsonGet(value, "filter"), choice, problem) ||
        !readWrap(jsonGet(value, "wrap"), choice, problem))
        return false;
    const JsonValue& vflip = jsonGet(value, "vflip");
    if (vflip.type != JsonType::Null && vflip.type != JsonType::Bool) {
        problem = "vflip is not true or false";
        return false;
    }
    choice.vflip = jsonBool(vflip, choice.vflip);
    out = choice;
    return true;
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

int32_t channelPassIndex(std::string_view name) {
    for (int32_t i = 0; i < kPassCount; ++i) {
        if (name == kPassNames[i]) return i;
    }
    return -1;
}

const char* channelPassName(int32_t pass) {
    return pass >= 0 && pass < kPassCount ? kPassNames[pass] : "";
}

void applyChannelObject(const JsonValue& object, const std::string& baseDir, ChannelPlan& plan,
                        std::vector<std::string>& problems) {
    if (object.type != JsonType::Object) {
        problems.push_back("not a JSON object");
        return;
    }
    plan.bound = true;
    for (const JsonMember& pass : object.object) {
        const int32_t p = channelPassIndex(pass.key);
        if (p < 0) {
            problems.push_back("unknown pass " + quoted(pass.key));
            continue;
        }
        if (pass.value.type != JsonType::Object) {
            problems.push_back(pass.key + " is not an object");
            continue;
        }
        for (const JsonMember& channel : pass.value.object) {
            const int32_t c = channelIndex(channel.key);
            if (c < 0) {
                problems.push_back(pass.key + ": unknown channel " + quoted(channel.key));
                continue;
            }
            std::string problem;
            if (!readChoice(channel.value, baseDir, plan.passes[p][c], problem))
                problems.push_back(pass.key + "." + channel.key + ": " + problem);
        }
    }
}

} // namespace velmora
