/*
 * Turns one saved program from the shader site, or a JSON list of them, into the files of a new
 * show. planShadertoyImport bounds the text's size, value count and nesting depth, parses it, and
 * gives each program an effect type that no other program takes. A ProgramReader then maps the
 * program's passes onto the player's image, buffer and cube-map passes, writes each pass's code
 * into the effect folder, builds channels.json from the inputs, and adds notes for whatever stays
 * behind. A config.json that plays each effect for a minute in turn goes first in the file list.
 * importShadertoyShow checks the target folder and the file, runs the plan, adds the starter
 * template's shared files, writes the tree and prints the notes.
 */
#include "app/shadertoy_import.h"

#include <array>
#include <cstdio>

#include "app/starter.h"
#include "config/config_keys.h"
#include "config/strict_json.h"
#include "effects/catalogue.h"
#include "effects/channel_plan.h"
#include "effects/shader_sources.h"
#include "platform/fs.h"
#include "platform/output_dir.h"
#include "resources/locator.h"

namespace velmora {

// --- types --------------------------------------------------------------------------------------

namespace {

// The size the site's page shows a program at.
constexpr int kNaturalWidth = 800;
constexpr int kNaturalHeight = 450;
// How long each program's scene lasts; the show loops, so a single program plays on.
constexpr int kSceneSeconds = 60;
// Bound on an effect type's length: plainWord stops at it, and effectType cuts again after adding
// a "toy" prefix.
constexpr size_t kMaxTypeLength = 32;

// What one channel of one pass becomes: a source for channels.json, with the site's sampler.
struct ImportedChannel {
    // Set once an input names this channel; channelsJson writes only used channels.
    bool used = false;
    std::string source; // "#bufferA", "#keyboard", "#music"; empty: null (left behind)
    // Only "nearest" or "mipmap" are kept here, so an empty filter means the player's default.
    std::string filter; // "", or the site's filter when it is not our default
    // Empty, or "repeat" when the site's sampler repeats.
    std::string wrap;
    // Defaults to true as the site's sampler does; readInput reads it with a default of false for
    // a cube map.
    bool vflip = true;
    bool picture = false; // vflip only means something for a picture or a cube map
    // Marks a cube-map input, for which channelValue writes vflip only when it is true, the
    // reverse of a picture.
    bool cube = false;
};

using ImportedPass = std::array<ImportedChannel, 4>;

// The site's names for the four buffers: output ids (old and new forms) and preview pictures.
const char* const kBufferIds[kBufferPassCount][2] = {
    {"257", "4dXGR8"}, {"258", "XsXGR8"}, {"259", "4sXGR8"}, {"260", "XdfGR8"}};
const char* const kBufferPreviews[kBufferPassCount] = {
    "/media/previz/buffer00.png", "/media/previz/buffer01.png", "/media/previz/buffer02.png",
    "/media/previz/buffer03.png"};
// Indexed by buffer slot like kBufferIds; these are the names channels.json uses for a buffer as a
// source.
const char* const kBufferSources[kBufferPassCount] = {"#bufferA", "#bufferB", "#bufferC",
                                                      "#bufferD"};
// The same for the cube-map pass.
const char* const kCubeIds[2] = {"41", "4dX3Rr"};
const char* const kCubePreview = "/media/previz/cubemap00.png";

// --- internal helpers ---------------------------------------------------------------------------

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// An id as the site writes it, a number or a string, as text.
std::string idText(const JsonValue& value) {
    // A number is taken only when it is non-negative and under a billion, with any fraction
    // dropped, so 257.0 gives "257". Any other value gives empty text, which callers treat as no
    // id.
    if (value.type == JsonType::String) return value.string;
    if (value.type == JsonType::Number && value.number >= 0.0 && value.number < 1.0e9)
        return std::to_string(static_cast<long long>(value.number));
    return std::string();
}

// A name from the file made a plain word: lowercase letters and digits only, bounded.
std::string plainWord(const std::string& name) {
    std::string word;
    for (const char c : name) {
        // Non-alphanumeric characters are dropped rather than replaced ("Buffer A" becomes
        // "buffera"), and the bound counts only kept characters.
        if (word.size() >= kMaxTypeLength) break;
        if (c >= 'a' && c <= 'z') word += c;
        if (c >= 'A' && c <= 'Z') word += static_cast<char>(c - 'A' + 'a');
        if (c >= '0' && c <= '9') word += c;
    }
    return word;
}

// A type the player already gives a meaning of its own, which an imported folder must not take.
bool reservedType(const std::string& type) {
    // Refuses built-in kind names, names that clash case-insensitively with pass file names,
    // CPU-only types, types with a built-in shader, and any type whose folder name differs from
    // the type itself.
    for (size_t i = 0; i < builtinKindCount(); ++i) {
        if (type == builtinKindName(i)) return true;
    }
    // Nor may its main file share a name with a pass's file where letter case is ignored.
    for (const char* shared : {"common", "transition", "text", "glitch", "image", "buffera",
                               "bufferb", "bufferc", "bufferd", "cubea"}) {
        if (type == shared) return true;
    }
    return isCpuOnlyType(type) || !builtinShaderNames(type, ".frag").empty() ||
           effectFolderName(type) != type;
}

// The effect's type: the program's name as a word, never one in use.
std::string effectType(const std::string& name, const std::vector<std::string>& taken) {
    // A word that is empty or begins with a digit gets the "toy" prefix, so every type begins with
    // a lowercase letter, which read() relies on when it capitalizes the main file's name. For
    // example, "3D Tunnel" becomes "toy3dtunnel".
    std::string base = plainWord(name);
    if (base.empty() || (base[0] >= '0' && base[0] <= '9')) base = "toy" + base;
    base = base.substr(0, kMaxTypeLength);
    auto free = [&](const std::string& type) {
        if (reservedType(type)) return false;
        for (const std::string& used : taken) {
            if (used == type) return false;
        }
        return true;
    };
    if (free(base)) return base;
    // Suffixes count up from 2 until a type is free, so a second "Tunnel" becomes "tunnel2". The
    // suffix is added after the cut to kMaxTypeLength.
    for (size_t n = 2;; ++n) {
        const std::string type = base + std::to_string(n);
        if (free(type)) return type;
    }
}

// "Buffer A", "BufferA", "buffer a": 0..3; -1 otherwise.
int32_t bufferByName(const std::string& name) {
    const std::string word = plainWord(name);
    // "Buffer B" becomes "bufferb", which gives index 1. "Buffer E" would give index 4, outside
    // the four buffers, so it yields -1.
    if (word.size() != 7 || word.compare(0, 6, "buffer") != 0) return -1;
    const int32_t index = word[6] - 'a';
    return index >= 0 && index < kBufferPassCount ? index : -1;
}

// Accepts either form of the site's fixed output id for each buffer; empty text matches none of
// them.
int32_t bufferById(const std::string& id) {
    for (int32_t i = 0; i < kBufferPassCount; ++i) {
        if (id == kBufferIds[i][0] || id == kBufferIds[i][1]) return i;
    }
    return -1;
}

// The file name at the end of the site's path, made safe to suggest as a name in the show.
std::string suggestedFileName(const std::string& src, const std::string& fallback) {
    // Keeps only the part after the last '/' or '\\', drops any character other than letters,
    // digits, '.', '_' and '-', and stops at 64 characters. A result that is empty or begins with
    // '.' gives the fallback, so "../x" gives "x" and ".hidden" gives the fallback.
    const size_t slash = src.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? src : src.substr(slash + 1);
    std::string safe;
    for (const char c : name) {
        if (safe.size() >= 64) break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (plain) safe += c;
    }
    if (safe.empty() || safe[0] == '.') return fallback;
    return safe;
}

// The site writes sampler flags as the strings "true" and "false".
bool flagValue(const JsonValue& value, bool fallback) {
    // A JSON boolean is taken as it is, any string other than "true" counts as false, and any
    // other type gives the fallback.
    if (value.type == JsonType::Bool) return value.boolValue;
    if (value.type == JsonType::String) return value.string == "true";
    return fallback;
}

void readSampler(const JsonValue& sampler, ImportedChannel& channel) {
    // "linear", the default when no filter is given, and any unrecognized value both leave the
    // filter empty. Wrap records only "repeat". vflip is read here with a default of true, and
    // readInput reads it again for cube maps.
    const std::string filter = jsonString(jsonGet(sampler, "filter"), "linear");
    if (filter == "nearest" || filter == "mipmap") channel.filter = filter;
    if (jsonString(jsonGet(sampler, "wrap"), "clamp") == "repeat") channel.wrap = "repeat";
    channel.vflip = flagValue(jsonGet(sampler, "vflip"), true);
}

std::string channelValue(const ImportedChannel& channel) {
    // A channel whose source was cleared is written as JSON null.
    const std::string source = channel.source.empty() ? "null" : jsonQuoted(channel.source);
    // Written when it is not what the player takes for that kind of source.
    const bool flipDiffers = (channel.picture && !channel.vflip) || (channel.cube && channel.vflip);
    // A channel with nothing to set beyond its source is written as the bare string, e.g.
    // "#bufferA". Otherwise it becomes an object such as { "source": null, "wrap": "repeat" }.
    if (channel.filter.empty() && channel.wrap.empty() && !flipDiffers) return source;
    std::string value = "{ \"source\": " + source;
    if (!channel.filter.empty()) value += ", \"filter\": " + jsonQuoted(channel.filter);
    if (!channel.wrap.empty()) value += ", \"wrap\": " + jsonQuoted(channel.wrap);
    if (flipDiffers) value += channel.vflip ? ", \"vflip\": true" : ", \"vflip\": false";
    return value + " }";
}

// Writes one object per pass that has a used channel, keyed by channelPassName, with its iChannel
// members in order 0..3. Passes with no used channel are left out, so a program with no inputs
// gives "{\n}\n".
std::string channelsJson(const std::array<ImportedPass, kPassCount>& passes) {
    std::string text = "{";
    bool firstPass = true;
    for (int32_t p = 0; p < kPassCount; ++p) {
        std::string members;
        for (int32_t c = 0; c < 4; ++c) {
            if (!passes[p][c].used) continue;
            if (!members.empty()) members += ",\n";
            members += std::string("    \"iChannel") + static_cast<char>('0' + c) +
                       "\": " + channelValue(passes[p][c]);
        }
        if (members.empty()) continue;
        // The separator goes before every pass after the first, so no trailing comma is written.
        text += firstPass ? "\n" : ",\n";
        firstPass = false;
        text += std::string("  \"") + channelPassName(p) + "\": {\n" + members + "\n  }";
    }
    return text + "\n}\n";
}

// One saved program read into its effect folder; false with `error` when it cannot be.
struct ProgramReader {
    // The reader holds references to the caller's type, plan and error string, so it may live only
    // within the call that builds it.
    const std::string& type;
    ShowImport& out;
    std::string& error;
    // The output ids of the buffers and the cube-map pass the program holds, empty for the
    // others.
    std::array<std::string, kBufferPassCount> bufferIds{};
    // Both this and bufferIds are filled by read() for every pass before any input is read,
    // because readInput matches buffer and cube inputs against them.
    std::string cubeId{};

    std::string folder() const { return "assets/shaders/" + type + "/"; }

    // Notes begin with the effect type, so the lines importShadertoyShow prints say which effect
    // each one concerns.
    void note(const std::string& line) { out.notes.push_back(type + " " + line); }

    // A channel whose input stays behind: empty, its sampler kept, and a line saying where a
    // replacement goes.
    void leaveBehind(const std::string& where, ImportedChannel& channel, const std::string& what,
                     const std::string& replacement) {
        // The source is cleared but `used` stays set, so the channel is still written, as null
        // with its sampler settings.
        channel.source.clear();
        note(where + ": " + what + " stays behind (channel empty); " + replacement);
    }

    void readInput(const JsonValue& input, const std::string& passName, ImportedPass& channels) {
        const int32_t c = jsonInt(jsonGet(input, "channel"), -1);
        if (c < 0 || c > 3) {
            note(passName + ": an input without a channel 0 to 3 left out");
            return;
        }
        ImportedChannel& channel = channels[c];
        // Resetting the channel means a second input naming the same channel replaces the first
        // rather than mixing with it.
        channel = ImportedChannel();
        channel.used = true;
        readSampler(jsonGet(input, "sampler"), channel);
        const std::string where = passName + ".iChannel" + std::to_string(c);
        const std::string ctype = jsonString(jsonGet(input, "ctype"), "");
        const std::string src = jsonString(jsonGet(input, "src"), "");
        const std::string id = idText(jsonGet(input, "id"));
        const std::string channelsFile = folder() + "channels.json";
        const std::string sourceHint = "make it the \"source\" of " + where + " in " + channelsFile;
        // A buffer input is matched in three tries: first the output ids this program gave its own
        // buffers, then the site's fixed buffer ids, then the site's preview picture path.
        if (ctype == "buffer") {
            int32_t buffer = -1;
            for (int32_t b = 0; b < kBufferPassCount && buffer < 0; ++b) {
                if (!id.empty() && bufferIds[b] == id) buffer = b;
            }
            if (buffer < 0) buffer = bufferById(id);
            for (int32_t b = 0; b < kBufferPassCount && buffer < 0; ++b) {
                if (src == kBufferPreviews[b]) buffer = b;
            }
            // The matched buffer must be one the program holds; an input on Buffer C in a program
            // with only Buffer A is left behind.
            if (buffer < 0 || bufferIds[buffer].empty()) {
                const std::string what = buffer < 0 ? "buffer " + jsonQuoted(plainWord(id))
                                                    : std::string(kBufferSources[buffer]);
                leaveBehind(where, channel, what + ", which the program does not hold,",
                            "name one of its buffers in " + channelsFile);
                return;
            }
            channel.source = kBufferSources[buffer];
        } else if (ctype == "keyboard") {
            channel.source = "#keyboard";
        } else if (ctype == "music" || ctype == "musicstream") {
            channel.source = "#music";
            note(where + ": the site's track " + jsonQuoted(src) +
                 " stays behind; the channel reads the show's music: put a music file at "
                 "assets/audio/" +
                 suggestedFileName(src, "music.ogg") + " and name it in config.json, \"audio\": " +
                 "{ \"path\": \"assets/audio/" + suggestedFileName(src, "music.ogg") + "\" }");
        } else if (ctype == "texture") {
            channel.picture = true;
            const std::string path =
                "assets/images/" + suggestedFileName(src, type + "-" + std::to_string(c) + ".png");
            leaveBehind(where, channel, "the site's picture " + jsonQuoted(src),
                        "put a picture at " + path + " and " + sourceHint);
        } else if (ctype == "cubemap") {
            channel.cube = true;
            // A cube map's vflip defaults to false, unlike the true that readSampler just applied.
            channel.vflip = flagValue(jsonGet(jsonGet(input, "sampler"), "vflip"), false);
            // The input counts as the program's cube-map pass when it matches that pass's output
            // id, one of the site's fixed cube ids, or the cube preview picture. It is linked only
            // when read() found a cube-map pass.
            const bool pass =
                (!id.empty() && (id == cubeId || id == kCubeIds[0] || id == kCubeIds[1])) ||
                src == kCubePreview;
            if (pass && !cubeId.empty()) {
                channel.source = "#cubeA";
            } else if (pass) {
                leaveBehind(where, channel, "#cubeA, which the program does not hold,",
                            "name a cube map in " + channelsFile);
            } else {
                std::string stem = suggestedFileName(src, type + "-" + std::to_string(c) + ".png");
                // The extension is dropped to name six face files, so "sky.jpg" suggests
                // assets/images/sky_0.png through sky_5.png.
                stem = stem.substr(0, stem.rfind('.'));
                const std::string first = "assets/images/" + stem + "_0.png";
                leaveBehind(where, channel, "the site's cube map " + jsonQuoted(src),
                            "put its six faces (+X, -X, +Y, -Y, +Z, -Z) at " + first + " ... " +
                                stem + "_5.png and make their list the \"source\" of " + where +
                                " in " + channelsFile);
            }
        } else if (ctype == "video") {
            channel.picture = true;
            const std::string path =
                "assets/videos/" + suggestedFileName(src, type + "-" + std::to_string(c) + ".mp4");
            leaveBehind(where, channel, "the site's video " + jsonQuoted(src),
                        "put a video (.mp4, .webm, .mkv or .mov) at " + path + " and " +
                            sourceHint);
        } else if (ctype == "webcam" || ctype == "mic") {
            // Neither has a counterpart in the player: the note points to a video or picture for
            // the webcam, and to "#music" for the microphone.
            leaveBehind(where, channel, ctype == "webcam" ? "the webcam" : "the microphone",
                        ctype == "webcam"
                            ? "a video or a picture in its place can be made the source of " +
                                  where + " in " + channelsFile
                            : "\"#music\" reads the show's music the same way: " + sourceHint);
        } else {
            // Any other kind is left behind, with its name reduced to a plain word in the note.
            leaveBehind(where, channel,
                        "an input of kind " + jsonQuoted(plainWord(ctype)) + " " + jsonQuoted(src),
                        "the player has nothing like it; the channel stays empty");
        }
    }

    // Works in two stages. The first loop assigns each pass to a slot and records buffer and cube
    // output ids. Only then are inputs read, because a pass may read a buffer listed after it.
    bool read(const JsonValue& program) {
        const JsonValue& passes = jsonGet(program, "renderpass");
        if (passes.type != JsonType::Array || passes.array.empty()) {
            error = "no \"renderpass\" list";
            return false;
        }
        // Which pass each buffer is, by its name first, else by the id of its output.
        std::array<const JsonValue*, kPassCount> byPass{};
        const JsonValue* common = nullptr;
        std::string passNames;
        for (const JsonValue& pass : passes.array) {
            if (pass.type != JsonType::Object) {
                error = "a render pass is not an object";
                return false;
            }
            const JsonValue& code = jsonGet(pass, "code");
            if (code.type != JsonType::String) {
                error = "a render pass has no \"code\" text";
                return false;
            }
            if (code.string.size() > kMaxShaderSourceBytes) {
                error = "a render pass's code is " + std::to_string(code.string.size()) +
                        " bytes, more than the limit of " + std::to_string(kMaxShaderSourceBytes);
                return false;
            }
            const std::string kind = jsonString(jsonGet(pass, "type"), "");
            const std::string name = jsonString(jsonGet(pass, "name"), "");
            // A name with no letters or digits is shown by its kind instead; any other name is cut
            // to 32 characters.
            const std::string shownName = plainWord(name).empty() ? kind : name.substr(0, 32);
            // Only the first output's id is taken; a missing outputs list or id gives empty text.
            const std::string outputId = idText(jsonGet(jsonAt(jsonGet(pass, "outputs"), 0), "id"));
            int32_t slot = -1;
            if (kind == "image") {
                slot = kImagePass;
            } else if (kind == "buffer") {
                // The name is tried first, so "Buffer B" takes slot 1 whatever its output id; a
                // buffer with any other name falls back to the site's fixed id.
                slot = bufferByName(name);
                if (slot < 0) slot = bufferById(outputId);
            } else if (kind == "common") {
                // Only the first common pass's code is kept, but every common pass is listed in
                // the pass names.
                if (common == nullptr) common = &pass;
                passNames += (passNames.empty() ? "" : ", ") + std::string("Common");
                continue;
            } else if (kind == "sound") {
                note("Sound pass stays behind; the show plays its music file instead: name one "
                     "in config.json, \"audio\": { \"path\": ... }");
                continue;
            } else if (kind == "cubemap") {
                slot = kCubePass;
            }
            // A kind the player lacks, an unmatched buffer, or a second pass for a slot already
            // taken is noted and skipped rather than treated as an error.
            if (slot < 0 || byPass[slot] != nullptr) {
                note("pass " + jsonQuoted(plainWord(shownName)) + " of kind " +
                     jsonQuoted(plainWord(kind)) + " stays behind: not a pass the player runs");
                continue;
            }
            byPass[slot] = &pass;
            // An output without an id still marks the buffer as present.
            if (slot < kBufferPassCount)
                bufferIds[slot] = outputId.empty() ? kBufferSources[slot] : outputId;
            if (slot == kCubePass) cubeId = outputId.empty() ? "#cubeA" : outputId;
            passNames += (passNames.empty() ? "" : ", ") +
                         std::string(slot == kImagePass ? "Image" : channelPassName(slot));
        }
        // Without an image pass the effect has nothing to show, so the whole import fails.
        if (byPass[kImagePass] == nullptr) {
            error = "no pass of type \"image\"";
            return false;
        }
        std::string main = type;
        // The image pass's file is the type with its first letter capitalized, so "tunnel" gives
        // "Tunnel.frag". effectType ensures that first letter is a lowercase letter.
        main[0] = static_cast<char>(main[0] - 'a' + 'A');
        std::array<ImportedPass, kPassCount> channels{};
        // Passes are written in slot order, not in the order the file lists them, and their code
        // is written unchanged.
        for (int32_t p = 0; p < kPassCount; ++p) {
            if (byPass[p] == nullptr) continue;
            const std::string file = p == kImagePass ? main : channelPassName(p);
            out.files.push_back({folder() + file + ".frag", jsonGet(*byPass[p], "code").string});
            for (const JsonValue& input : jsonGet(*byPass[p], "inputs").array)
                readInput(input, channelPassName(p), channels[p]);
        }
        if (common != nullptr)
            out.files.push_back({folder() + "common.glsl", jsonGet(*common, "code").string});
        // channels.json is written even when no channel is used.
        out.files.push_back({folder() + "channels.json", channelsJson(channels)});
        out.effects.push_back(type);
        out.passes.push_back(passNames);
        return true;
    }
};

// An upper bound on the values of a JSON text, counted before any tree is built: every value but
// the first follows a ',' or opens a container's first one.
size_t valueBound(const std::string& text) {
    // Counts ',', '[' and '{' outside strings, skipping the character after a backslash so that an
    // escaped quote does not end the string. For [1,2,{"a":3}] the count is 1 plus '[', two commas
    // and '{', which makes 5, the same as its 5 values; empty containers make the count exceed the
    // true number.
    size_t count = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++count;
        }
    }
    return count;
}

// Each container adds one level and scalars add none, so [1,{"a":[]}] is 3 deep.
int jsonDepth(const JsonValue& value) {
    int deepest = 0;
    for (const JsonValue& item : value.array) {
        const int d = jsonDepth(item);
        if (d > deepest) deepest = d;
    }
    for (const JsonMember& member : value.object) {
        const int d = jsonDepth(member.value);
        if (d > deepest) deepest = d;
    }
    const bool container = value.type == JsonType::Array || value.type == JsonType::Object;
    return deepest + (container ? 1 : 0);
}

// Each effect's entry uses its type as id, type and scene, and starts kSceneSeconds after the one
// before; the third entry starts at 120 and lasts 60.
std::string configJson(const std::vector<std::string>& effects) {
    std::string text = "{\n  \"schemaVersion\": \"native-runtime/v1\",\n"
                       "  \"globals\": { \"width\": " +
                       std::to_string(kNaturalWidth) +
                       ", \"height\": " + std::to_string(kNaturalHeight) +
                       ", \"fullscreen\": false, \"loop\": true },\n  \"entries\": [\n";
    for (size_t i = 0; i < effects.size(); ++i) {
        const std::string name = jsonQuoted(effects[i]);
        text += "    { \"id\": " + name + ", \"type\": " + name + ", \"scene\": " + name +
                ", \"start\": " + std::to_string(i * kSceneSeconds) +
                ", \"duration\": " + std::to_string(kSceneSeconds) + " }";
        text += i + 1 < effects.size() ? ",\n" : "\n";
    }
    return text + "  ]\n}\n";
}

} // namespace

// --- public functions ---------------------------------------------------------------------------

ShowImport planShadertoyImport(const std::string& jsonText) {
    // The checks run cheapest first: text size, then a character scan for the value count, so
    // oversized input is refused before any tree is built; parsing and the depth check follow.
    ShowImport out;
    if (jsonText.size() > kMaxImportFileBytes) {
        out.error = std::to_string(jsonText.size()) + " bytes, more than the limit of " +
                    std::to_string(kMaxImportFileBytes);
        return out;
    }
    if (valueBound(jsonText) > kMaxImportValues) {
        out.error = "more than " + std::to_string(kMaxImportValues) +
                    " values, which no saved program holds";
        return out;
    }
    const StrictJson parsed = parseStrictJson(jsonText);
    if (!parsed.ok) {
        out.error = "not valid JSON at line " + std::to_string(parsed.errorAt.line) + ", column " +
                    std::to_string(parsed.errorAt.column) + ": " + parsed.error;
        return out;
    }
    if (jsonDepth(parsed.root) > kMaxImportDepth) {
        out.error = "nested deeper than " + std::to_string(kMaxImportDepth) +
                    " levels, which no saved program is";
        return out;
    }
    std::vector<const JsonValue*> programs;
    // A top-level array is a list of programs, and each error is labelled with the program's
    // 1-based position; any other root is a single program.
    const bool list = parsed.root.type == JsonType::Array;
    if (list) {
        for (const JsonValue& item : parsed.root.array) programs.push_back(&item);
    } else {
        programs.push_back(&parsed.root);
    }
    if (programs.empty()) {
        out.error = "an empty list of programs";
        return out;
    }
    if (programs.size() > kMaxImportPrograms) {
        out.error = std::to_string(programs.size()) + " programs, more than the limit of " +
                    std::to_string(kMaxImportPrograms);
        return out;
    }
    for (size_t i = 0; i < programs.size(); ++i) {
        const JsonValue& item = *programs[i];
        // A program may sit inside a "Shader" object or be the object itself.
        const JsonValue& program = jsonHas(item, "Shader") ? jsonGet(item, "Shader") : item;
        const std::string label = list ? "program " + std::to_string(i + 1) + ": " : "";
        if (program.type != JsonType::Object) {
            out.error = label + "not a saved program (an object with \"Shader\" or "
                                "\"renderpass\")";
            return out;
        }
        // Types already given to earlier programs are passed in, so two programs with the same
        // name get distinct types.
        const std::string type =
            effectType(jsonString(jsonGet(jsonGet(program, "info"), "name"), ""), out.effects);
        std::string error;
        ProgramReader reader{type, out, error};
        // The first program that fails ends the whole import; files from earlier programs remain
        // in `out`, but ok stays false.
        if (!reader.read(program)) {
            out.error = label + error;
            return out;
        }
    }
    // config.json is built from the effects in the order they were read and is placed first in the
    // file list.
    out.files.insert(out.files.begin(), {"config.json", configJson(out.effects)});
    out.ok = true;
    return out;
}

// Every failed step prints one [ERROR] line and returns 1. writeFileTree runs only after the plan
// and the starter template's files have all been read, and its list holds the template's shared
// files ahead of the imported ones.
int importShadertoyShow(const std::string& file, const std::string& dir) {
    const std::string problem = newShowFolderProblem(dir);
    if (!problem.empty()) {
        std::printf("[ERROR] %s\n", problem.c_str());
        return 1;
    }
    const FileStamp stamp = fileStamp(file);
    if (!stamp.exists) {
        std::printf("[ERROR] Cannot import %s: not a file that can be read\n", file.c_str());
        return 1;
    }
    // Refused before it is read: the plan says the same of a text that long.
    if (stamp.size > static_cast<int64_t>(kMaxImportFileBytes)) {
        std::printf("[ERROR] Cannot import %s: %lld bytes, more than the limit of %zu\n",
                    file.c_str(), static_cast<long long>(stamp.size), kMaxImportFileBytes);
        return 1;
    }
    ShowImport show = planShadertoyImport(readTextFile(file));
    if (!show.ok) {
        std::printf("[ERROR] Cannot import %s: %s\n", file.c_str(), show.error.c_str());
        return 1;
    }
    // The shaders and fonts every show shares come from the starter template, as a new show's do.
    const std::string source = findStarterTemplate();
    if (source.empty()) {
        std::printf("[ERROR] Starter template not found next to the player or in "
                    "../share/velmora/templates/starter\n");
        return 1;
    }
    std::vector<FileToWrite> files;
    std::string unread;
    if (!readStarterSharedFiles(source, files, unread)) {
        std::printf("[ERROR] Cannot read the starter template: %s\n", unread.c_str());
        return 1;
    }
    // Paths and texts are moved out of the plan, which is not read for them afterwards.
    for (ImportedFile& imported : show.files)
        files.push_back({std::move(imported.path), std::move(imported.text)});
    std::string failed;
    if (!writeFileTree(dir, files, failed)) {
        std::printf("[ERROR] Cannot write the imported show: %s\n", failed.c_str());
        return 1;
    }
    for (size_t i = 0; i < show.effects.size(); ++i) {
        std::printf("[IMPORT] %s: %s in assets/shaders/%s\n", show.effects[i].c_str(),
                    show.passes[i].c_str(), show.effects[i].c_str());
    }
    for (const std::string& note : show.notes) std::printf("[IMPORT] %s\n", note.c_str());
    std::printf("[NEW] Imported show written to %s (from %s)\n", dir.c_str(), file.c_str());
    // The play hint names config.json inside dir, adding a '/' only when dir does not already end
    // with one.
    const std::string config = dir.back() == '/' ? dir + "config.json" : dir + "/config.json";
    std::printf("[NEW] Play it: velmora-player %s\n", shellQuoted(config).c_str());
    return 0;
}

} // namespace velmora
