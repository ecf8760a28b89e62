/*
 * Checks a show's config.json and every file it names the way the player reads them, and prints
 * file:line:column diagnostics followed by an error and warning count. runShowCheck drives it: it
 * reads and strictly parses the file, runs the config-document checks, then inspects the shader
 * pack, music and fallback image. Next it opens an offscreen GL context, walks the top-level
 * entries and each scene's entries, and checks the transitions. Each entry goes through
 * checkEffect, which recurses into composite children and compiles shaders only when the context
 * exists. All findings collect in one Check value until the end. A stop request is polled between
 * steps and prints the partial findings with a signal exit code.
 */
#include "app/show_check.h"

#include <cctype>
#include <cstdio>
#include <regex>
#include <set>

#include "audio/audio_player.h"
#include "audio/music_check.h"
#include "config/config_check.h"
#include "config/config_keys.h"
#include "config/player_config.h"
#include "config/strict_json.h"
#include "effects/catalogue.h"
#include "effects/channel_plan.h"
#include "effects/cube_map.h"
#include "effects/param_tracks.h"
#include "effects/param_uniforms.h"
#include "effects/planned_channels.h"
#include "effects/shader_sources.h"
#include "effects/shadertoy_source.h"
#include "effects/transition_mix.h"
#include "gpu/gl_api.h"
#include "gpu/shader.h"
#include "platform/fs.h"
#include "platform/image_io.h"
#include "platform/stop_request.h"
#include "platform/window.h"
#include "resources/locator.h"
#include "resources/shader_pack.h"
#include "text/color_font.h"
#include "text/kinetic_text.h"
#include "text/shape_text.h"
#include "text/svg_path.h"
#include "text/svg_raster.h"
#include "text/text_panel.h"

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Types

// A JSON node of config.json together with its positions.
struct Node {
    // The two pointers run in parallel: for an object or array, where->items[i] holds the
    // positions of value's i-th member or element. A Node with both pointers null stands for an
    // absent member, and every helper here treats it as "nothing to check".
    const JsonValue* value = nullptr;
    const JsonPositions* where = nullptr;
};

// State shared by one run: every check appends to out. Nothing is printed until printReport or
// reportStop, so the diagnostics keep the order in which the checks ran.
struct Check {
    std::string configShown; // config.json as the user named it
    std::string baseDir;     // the show's folder, absolute
    std::string shownDir;    // the same folder as the user named it ("" or ending in '/')
    PlayerConfig config;
    std::vector<Diagnostic> out;
    // Set only when the offscreen context was created and the GL functions loaded. Without it,
    // checkShaders and checkTransitions still report missing files but compile nothing.
    bool gl = false;
    std::set<std::string> fontsRead; // descriptions whose contents were checked already
    std::vector<std::string> types;  // the known effect types, listed when first needed

    // Filled on the first call with the types knownEffectTypes lists for the show folder, followed
    // by every built-in kind name. Later calls return the cached list; it feeds the "did you mean"
    // suggestions for an unknown type.
    const std::vector<std::string>& knownTypes() {
        if (!types.empty()) return types;
        types = knownEffectTypes(baseDir);
        for (size_t i = 0; i < builtinKindCount(); ++i) types.push_back(builtinKindName(i));
        return types;
    }

    void report(const std::string& file, JsonPos at, Severity severity, const std::string& text) {
        out.push_back(Diagnostic{file, at, severity, text});
    }
    void inConfig(JsonPos at, Severity severity, const std::string& text) {
        report(configShown, at, severity, text);
    }
    // A file of the show as the user would name it from the current folder, spelt as it is on
    // disk: the player finds "Effect.glsl" in a file named effect.glsl, an editor does not.
    std::string shown(const std::string& path) const {
        // Resolves the case on disk first, then replaces the absolute show folder with the folder
        // as the user typed it. For example, with baseDir "/work/show" and shownDir "show/", the
        // path "/work/show/Effect.glsl" found as effect.glsl is shown as "show/effect.glsl". A
        // path outside the show folder is returned absolute.
        const std::string onDisk = resolvePathCase(path);
        const std::string prefix = baseDir + "/";
        if (onDisk.compare(0, prefix.size(), prefix) == 0)
            return shownDir + onDisk.substr(prefix.size());
        return onDisk;
    }
};

// ---------------------------------------------------------------------------------------------
// Internal helpers

// The kinds that bind channels by plan: plain shader effects, not the image layer or the text
// kinds, which keep their own pictures.
bool bindsChannels(const std::string& type) {
    // The match is exact and case-sensitive, so callers must pass the lowered type, as checkEffect
    // does.
    static const char* const ownPictures[] = {"image",      "bitmaptext", "kinetictext",
                                              "lowerthird", "creditroll", "shapetext"};
    for (const char* kind : ownPictures)
        if (type == kind) return false;
    return true;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127 in UTF-8 names.
std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Only spaces, tabs and carriage returns are stripped, which is enough because log lines are
// already split on '\n'. For example, "  x \r" becomes "x", and an all-blank text becomes "".
std::string trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos) return std::string();
    return text.substr(from, text.find_last_not_of(" \t\r") + 1 - from);
}

// Returns the first member with that key. Its positions come from the same index i, which relies
// on where describing the same object as value. A null node or a non-object node yields the empty
// Node.
Node memberOf(Node node, const char* key) {
    if (node.value == nullptr || node.value->type != JsonType::Object) return {};
    for (size_t i = 0; i < node.value->object.size(); ++i)
        if (node.value->object[i].key == key)
            return {&node.value->object[i].value, &node.where->items[i]};
    return {};
}

// Falls back when the member is absent, so a diagnostic always has somewhere to point, typically
// the entry itself.
JsonPos positionOf(Node node, const char* key, JsonPos fallback) {
    const Node m = memberOf(node, key);
    return m.where != nullptr ? m.where->at : fallback;
}

// A follow-up line of a driver's log (Mesa's candidates of "candidates are:", an indented
// explanation) belongs to the message before it: one mistake, one diagnostic.
void foldIntoMessage(CompilerMessage& message, const std::string& followUp) {
    // A follow-up to a message ending in ':' is appended after a space, anything else after "; ".
    // For example, "no match:" plus "  f(vec3)" gives "no match: f(vec3)", and "bad" plus "
    // because" gives "bad; because". A blank follow-up is dropped.
    const std::string text = trimmed(followUp);
    if (text.empty()) return;
    const bool listing = !message.text.empty() && message.text.back() == ':';
    message.text += listing ? " " : "; ";
    message.text += text;
}

// Compiler messages mapped onto the file the source came from: source string 1 is the shared
// code (common.glsl) when the pass has one, everything else the pass's own file.
void reportCompile(Check& c, const std::string& file, const std::string& log, bool failed,
                   const std::string& commonFile = std::string()) {
    // Line or column 0 (an unknown position, or a format without columns) becomes 1, so editors
    // always get a valid place. Source 1 goes to common.glsl only when one was passed in;
    // otherwise everything lands on the pass's own file.
    const std::vector<CompilerMessage> messages = parseCompilerLog(log);
    for (const CompilerMessage& m : messages) {
        const JsonPos at{m.line > 0 ? m.line : 1, m.column > 0 ? m.column : 1};
        const std::string& where = m.source == 1 && !commonFile.empty() ? commonFile : file;
        c.report(where, at, m.error ? Severity::Error : Severity::Warning, m.text);
    }
    // A failed stage whose log the parser could not read still gets one error, so a broken shader
    // is never reported as clean.
    if (failed && messages.empty())
        c.report(file, JsonPos{}, Severity::Error, "the shader does not compile");
}

// A pass's fragment shader: its compile messages, or, when both stages compiled, its link failure,
// at the pass's own file.
void reportPass(Check& c, const ProgramBuild& pass, const std::string& fragmentShown,
                const std::string& commonShown) {
    // A link failure is reported only when both stages compiled, because a compile error already
    // explains a zero program. Only the first line of the link log is kept so the diagnostic stays
    // on one line.
    reportCompile(c, fragmentShown, pass.fragmentLog, !pass.fragmentCompiled, commonShown);
    if (pass.vertexCompiled && pass.fragmentCompiled && pass.program == 0)
        c.report(fragmentShown, JsonPos{}, Severity::Error,
                 "the program does not link: " + pass.linkLog.substr(0, pass.linkLog.find('\n')));
}

// A picture named at `at` of `file` (config.json as shown, or another file of the show).
void checkPictureIn(Check& c, const std::string& file, const std::string& path, JsonPos at,
                    const char* what) {
    // The case-resolved path is both tested and decoded. A file that exists but decodes to no
    // pixels is a separate error showing the on-disk spelling.
    const std::string onDisk = resolvePathCase(path);
    if (!fileExists(onDisk)) {
        c.report(file, at, Severity::Error, std::string(what) + " not found: " + c.shown(path));
        return;
    }
    if (decodeImageFile(onDisk).pixels.empty())
        c.report(file, at, Severity::Error,
                 std::string(what) + " cannot be decoded: " + c.shown(onDisk));
}

void checkPicture(Check& c, const std::string& path, JsonPos at, const char* what) {
    checkPictureIn(c, c.configShown, path, at, what);
}

// A channel binding as the player reads it: what it would leave out is an error at its place in
// `file`, and so is a picture it names that is missing or broken.
void checkChannelObject(Check& c, const std::string& file, const JsonValue& object,
                        const JsonPositions& where, const std::string& baseDir) {
    // The player's own reader fills plan and problems. Each problem means a binding it would drop,
    // which is why it is an error here.
    ChannelPlan plan;
    std::vector<ChannelProblem> problems;
    applyChannelObject(object, &where, baseDir, plan, problems);
    for (const ChannelProblem& problem : problems)
        c.report(file, problem.at, Severity::Error, problem.text + "; it is left out");
    for (const PassChannels& pass : plan.passes) {
        for (const ChannelChoice& choice : pass) {
            // Pictures, every cube-map face and videos are checked at the position of the
            // binding's source. Videos are only tested for existence, not decoded.
            if (choice.source == ChannelSource::Picture)
                checkPictureIn(c, file, choice.path, choice.sourceAt, "picture");
            if (choice.source == ChannelSource::CubeMap)
                for (const std::string& face : choice.faces)
                    checkPictureIn(c, file, face, choice.sourceAt, "cube map face");
            if (choice.source == ChannelSource::Video && !fileExists(resolvePathCase(choice.path)))
                c.report(file, choice.sourceAt, Severity::Error,
                         "video not found: " + c.shown(choice.path));
        }
    }
}

// channels.json beside the effect's fragment shader, and the entry's params.channels.
void checkChannels(Check& c, const EffectSpec& spec, Node params) {
    // Two places can bind channels. Mistakes in channels.json are reported in that file, parse
    // errors included, and the entry's params.channels overrides are reported in config.json. Both
    // resolve relative to the effect's folder.
    if (!spec.channelsPath.empty()) {
        const std::string shown = c.shown(spec.channelsPath);
        const StrictJson doc = parseStrictJson(readResourceText(spec.channelsPath));
        if (!doc.ok)
            c.report(shown, doc.errorAt, Severity::Error, doc.error);
        else
            checkChannelObject(c, shown, doc.root, doc.positions, spec.baseDir);
    }
    const Node overrides = memberOf(params, "channels");
    if (overrides.value != nullptr)
        checkChannelObject(c, c.configShown, *overrides.value, *overrides.where, spec.baseDir);
}

void checkColorFont(Check& c, const std::string& fontPath, JsonPos at) {
    const std::string json = resolveColorFontPath(c.baseDir, fontPath);
    // "Not found" is reported for every entry that names the font. The fontsRead set below only
    // skips re-reading a description that was found, so a font shared by many entries gets its
    // contents checked once.
    if (json.empty()) {
        c.inConfig(at, Severity::Error, "font description not found: " + fontPath);
        return;
    }
    if (!c.fontsRead.insert(json).second) return;
    const std::string shownJson = c.shown(json);
    const StrictJson doc = parseStrictJson(readTextFile(json));
    if (!doc.ok) {
        c.report(shownJson, doc.errorAt, Severity::Error, doc.error);
        return;
    }
    ColorFont font;
    // readColorFontDescription returns the atlas name the description gives. Errors about the
    // atlas point at its "texture" member, or at the document start when that member is absent.
    const std::string texture = readColorFontDescription(doc.root, font);
    const JsonPos textureAt =
        positionOf(Node{&doc.root, &doc.positions}, "texture", doc.positions.at);
    if (texture.empty()) {
        c.report(shownJson, textureAt, Severity::Error, "the font names no \"texture\" atlas");
        return;
    }
    const std::string atlas = resolveColorFontAtlasPath(c.baseDir, json, texture);
    if (atlas.empty()) {
        c.report(shownJson, textureAt, Severity::Error, "font atlas not found: " + texture);
        return;
    }
    if (decodeImageFile(atlas).pixels.empty())
        c.report(shownJson, textureAt, Severity::Error,
                 "font atlas cannot be decoded: " + c.shown(atlas));
}

void checkSvg(Check& c, const std::string& svgPath, JsonPos at) {
    const std::string file = findSvgFile(c.baseDir, svgPath);
    if (file.empty()) {
        c.inConfig(at, Severity::Error, "SVG file not found: " + svgPath);
        return;
    }
    const std::string text = readTextFile(file);
    size_t contours = 0;
    // Contours from every path's d attribute are counted together. An SVG counts as usable when at
    // least one command sequence parses, and zero across the whole file is an error.
    for (std::string_view data : findSvgPathData(text)) contours += parseSvgPathData(data).size();
    if (contours == 0)
        c.inConfig(at, Severity::Error,
                   "no supported path in " + c.shown(file) +
                       " (the d of a path element, with M L H V C S Q T Z)");
}

// The uniform a params member reaches: its own name, or u + the name capitalised.
std::string prefixedUniform(const std::string& key) {
    // Callers pass a non-empty key, so name[1] is the key's first letter; for example, "speed"
    // becomes "uSpeed".
    std::string name = "u" + key;
    name[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[1])));
    return name;
}

bool goesToUniforms(const std::string& type, const std::string& key) {
    // Common params and excluded keys never reach the shader. A type with no params section of its
    // own sends every other key. A type with its own section sends only keys outside it, and only
    // when that section has uniformsToo set.
    if (findKey(keySection(SectionId::CommonParams), key) != nullptr) return false;
    if (isExcludedParamKey(key)) return false;
    const KeySection* own = builtinParamsFor(type);
    return own == nullptr || (own->uniformsToo && findKey(*own, key) == nullptr);
}

void checkParamUniforms(Check& c, const std::string& type, Node params,
                        const std::vector<std::string>& uniforms, const std::string& shaderShown) {
    // Each params key bound for the shader must match an active uniform by its own name or its
    // u-prefixed name. Active names exclude uniforms the compiler optimised away, so an unused one
    // is flagged too. A miss is a warning, since the value is simply not applied.
    if (params.value == nullptr || params.value->type != JsonType::Object) return;
    for (size_t i = 0; i < params.value->object.size(); ++i) {
        const std::string& key = params.value->object[i].key;
        if (key.empty() || !goesToUniforms(type, key)) continue;
        const std::string prefixed = prefixedUniform(key);
        bool found = false;
        for (const std::string& u : uniforms) found = found || u == key || u == prefixed;
        if (found) continue;
        // A key that already looks like a uniform name, such as "iTime" or "uSpeed", is not
        // offered a second spelling. For "speed" the message reads "no uniform speed or uSpeed in
        // ..."; for "uSpeed" it reads only "no uniform uSpeed in ...".
        const bool ownName = key.size() > 1 && (key[0] == 'u' || key[0] == 'i') &&
                             std::isupper(static_cast<unsigned char>(key[1]));
        std::string message = "no uniform " + key;
        if (!ownName) message += " or " + prefixed;
        message += " in " + shaderShown;
        std::string near = closestName(key, uniforms);
        if (near.empty() && !ownName) near = closestName(prefixed, uniforms);
        if (!near.empty()) message += "; did you mean " + near + "?";
        c.inConfig(params.where->keyAt[i], Severity::Warning, message);
    }
}

void checkShaders(Check& c, const EffectSpec& spec, const std::string& type, Node node,
                  JsonPos typeAt) {
    // Empty text means the fragment shader was not found, either as a loose file or in the pack.
    // The entry would be skipped, so this is an error with a suggestion from the known types, and
    // nothing else about the shaders is checked.
    const std::string written = readResourceText(spec.fragmentPath);
    if (written.empty()) {
        std::string message =
            "no fragment shader found for type \"" + spec.type + "\"; the entry is skipped";
        const std::string near = closestName(spec.type, c.knownTypes());
        if (!near.empty()) message += "; did you mean \"" + near + "\"?";
        c.inConfig(typeAt, Severity::Error, message);
        return;
    }
    std::string vertex = readResourceText(spec.vertexPath);
    if (vertex.empty()) {
        c.inConfig(typeAt, Severity::Warning,
                   "no vertex shader found for type \"" + spec.type +
                       "\"; the built-in one is used");
        // Without a vertex file, the player uses its built-in vertex source, so the compile below
        // uses the same text.
        vertex = defaultVertexSource;
    }
    if (!c.gl) return;
    const std::string fragmentShown = c.shown(spec.fragmentPath);
    // Compiled as the player compiles it: shader-toy sources wrapped, the shared code in front.
    const std::string commonPath = joinPath(parentDir(spec.fragmentPath), "common.glsl");
    const std::string common = fileExists(commonPath) ? readResourceText(commonPath) : "";
    const std::string commonShown = common.empty() ? std::string() : c.shown(commonPath);
    // The binding as the player reads it, for the channels each pass declares samplerCube; its
    // mistakes are reported at their places by checkChannels.
    std::vector<std::string> planWarnings;
    // Each pass's cube mask tells prepareFragmentSource which channels to declare as samplerCube.
    // Without it, a pass that samples a cube map would fail here but compile in the player.
    const ChannelPlan plan = readChannelPlan(spec, planWarnings);
    const std::string fragment =
        prepareFragmentSource(written, common, cubeChannelMask(plan, kImagePass));
    // The uniform names are read before the program is released. The vertex shader's messages are
    // reported only for this pass, because the other passes reuse the same vertex text.
    ProgramBuild main = buildProgramQuietly(vertex, fragment);
    reportCompile(c, c.shown(spec.vertexPath), main.vertexLog, !main.vertexCompiled);
    reportPass(c, main, fragmentShown, commonShown);
    std::vector<std::string> uniforms = activeUniformNames(main.program);
    // The param-uniform check runs only when the main program linked. A zero program has no active
    // uniforms, so every key would otherwise be flagged.
    bool usable = main.program != 0;
    releaseProgram(main.program);
    // The other passes, reported on their own files; the vertex shader is the main pass's.
    const auto checkPass = [&](const std::string& path, const std::string& wrapped) {
        ProgramBuild pass = buildProgramQuietly(vertex, wrapped);
        reportPass(c, pass, c.shown(path), commonShown);
        const std::vector<std::string> more = activeUniformNames(pass.program);
        uniforms.insert(uniforms.end(), more.begin(), more.end());
        releaseProgram(pass.program);
    };
    // The loop indexes this array by buffer pass number, which is also the pass index given to
    // cubeChannelMask. It must therefore hold kBufferPassCount entries in pass order, starting
    // with buffer A.
    const std::string* const bufferPaths[] = {&spec.bufferAPath, &spec.laterBufferPaths[0],
                                              &spec.laterBufferPaths[1], &spec.laterBufferPaths[2]};
    for (int32_t index = 0; index < kBufferPassCount; ++index) {
        const std::string& path = *bufferPaths[index];
        // A buffer with no path, or whose file reads empty, is skipped without a diagnostic.
        const std::string buffer = path.empty() ? std::string() : readResourceText(path);
        if (!buffer.empty())
            checkPass(path, prepareFragmentSource(buffer, common, cubeChannelMask(plan, index)));
    }
    // The cube-map pass runs only with a channel binding.
    const std::string cubePath = cubePassSourcePath(spec);
    // The cube-map pass is compiled only when a channel plan is bound, the type binds channels by
    // plan, and the file exists.
    const bool bound = plan.bound && bindsChannels(type);
    const std::string cube =
        !bound || cubePath.empty() || !fileExists(cubePath) ? "" : readResourceText(cubePath);
    if (!cube.empty())
        checkPass(cubePath, prepareCubeMapSource(cube, common, cubeChannelMask(plan, kCubePass)));
    if (usable) checkParamUniforms(c, type, memberOf(node, "params"), uniforms, fragmentShown);
}

// Where the picture of channel `index` was named: the first alias that holds a string.
JsonPos channelPosition(Node params, size_t index, JsonPos fallback) {
    // The first alias holding a string wins, matching the name the picture was read from.
    // Otherwise the fallback passed in, the type's position, is used.
    for (const char* key : channelAliases[index]) {
        const Node m = memberOf(params, key);
        if (m.value != nullptr && m.value->type == JsonType::String) return m.where->at;
    }
    return fallback;
}

// "; did you mean \"NAME\"?" for a string member of `node` that is none of `names` but close
// to one; "" otherwise.
std::string suggestedName(Node node, const char* key, const std::vector<std::string>& names) {
    // Returns "" when the member is absent, not a string, an exact match, or too far from every
    // name.
    const Node m = memberOf(node, key);
    if (m.value == nullptr || m.value->type != JsonType::String) return std::string();
    for (const std::string& name : names)
        if (name == m.value->string) return std::string();
    const std::string near = closestName(m.value->string, names);
    return near.empty() ? std::string() : "; did you mean \"" + near + "\"?";
}

// Tracks go through the player's own reader: a track it would leave out is an error here, a
// part of one it refuses a warning.
void checkTracks(Check& c, Node params, const BeatGrid& beats) {
    // Only members isParamTrack recognises are read as tracks. A refused track is reported at the
    // member itself, and a warning points at its "repeat" member when there is one.
    if (params.value == nullptr || params.value->type != JsonType::Object) return;
    for (size_t i = 0; i < params.value->object.size(); ++i) {
        const JsonMember& member = params.value->object[i];
        if (!isParamTrack(member.value)) continue;
        const Node node{&member.value, &params.where->items[i]};
        ParamTrack track;
        std::string error;
        std::string warning;
        if (!readParamTrack(member.value, beats, track, error, &warning)) {
            // The reader stops at the first of the two names it does not know.
            std::string near = suggestedName(node, "ease", trackEaseNames());
            if (near.empty()) near = suggestedName(node, "unit", trackUnitNames());
            c.inConfig(node.where->at, Severity::Error,
                       "track \"" + member.key + "\" is ignored: " + error + near);
        } else if (!warning.empty()) {
            c.inConfig(positionOf(node, "repeat", node.where->at), Severity::Warning,
                       "track \"" + member.key + "\": " + warning);
        }
    }
}

// Declared ahead because checkChild and checkEffect call each other for composite children.
void checkEffect(Check& c, const EffectSpec& spec, Node node, int depth);

// What the entry's reader found, at the member it is about, in the words of the player's line.
void reportEntryProblems(Check& c, Node node, const EntryProblems& problems) {
    // The player's line carries a tag, and only the text after the first "] " is kept. For
    // example, "[TAG] unknown key" becomes "unknown key". The diagnostic is placed at the member
    // the problem names, or at the entry.
    for (const EntryProblem& p : problems) {
        const size_t tag = p.line.find("] ");
        const std::string text = tag == std::string::npos ? p.line : p.line.substr(tag + 2);
        c.inConfig(positionOf(node, p.key.c_str(), node.where->at),
                   p.error ? Severity::Error : Severity::Warning, text);
    }
}

void checkChild(Check& c, const EffectSpec& parent, Node child, const char* suffix, int depth) {
    // Absent or non-object children are ignored, and a stop request ends the descent here. The
    // child's spec is derived from the parent with the suffix, as the player builds it.
    if (child.value == nullptr || child.value->type != JsonType::Object || stopRequested()) return;
    EntryProblems problems;
    const EffectSpec spec = deriveChildSpec(*child.value, parent, suffix, &problems);
    reportEntryProblems(c, child, problems);
    checkEffect(c, spec, child, depth + 1);
}

void checkTransitionName(Check& c, const std::string& name, JsonPos at) {
    // "fade" in any case is accepted, as is any name with a nonzero transition id. An unknown name
    // is only a warning, since the player falls back to a fade.
    if (lowered(name) == "fade" || transitionEffectId(name) != 0) return;
    std::string message = "unknown transition \"" + name + "\"; a fade is used";
    const std::string near = closestName(name, transitionNames());
    if (!near.empty()) message += "; did you mean \"" + near + "\"?";
    c.inConfig(at, Severity::Warning, message);
}

void checkEffect(Check& c, const EffectSpec& spec, Node node, int depth) {
    // Deeper than any show needs: the composites' own builder refuses far less.
    if (depth > 64) return;
    const std::string type = lowered(spec.type);
    const JsonPos typeAt = positionOf(node, "type", node.where->at);
    const Node params = memberOf(node, "params");
    // Types are compared lowercase everywhere below; the original spelling is kept only for
    // messages.
    if (type.empty()) {
        c.inConfig(node.where->at, Severity::Error, "the effect has no \"type\"; it is skipped");
        return;
    }
    if (isCpuOnlyType(type)) {
        c.inConfig(typeAt, Severity::Warning,
                   "type \"" + spec.type + "\" is not drawn by this player; the entry is skipped");
        return;
    }
    checkTracks(c, params, BeatGrid{spec.bpm, spec.beatOffset});
    // The missing-shader error does not return. Blend children are still checked below, so their
    // own mistakes surface in the same run.
    if (type == "blend" || type == "timeline_blend") {
        const TransitionSources mix = findTransitionSources(c.baseDir);
        if (mix.vertexText.empty() || mix.fragmentText.empty()) {
            c.inConfig(typeAt, Severity::Error,
                       "type \"" + spec.type +
                           "\" mixes through the transition shaders "
                           "(assets/shaders/transition/Transition.vert and .frag), which are "
                           "missing; the entry is skipped");
        }
    }
    if (type == "chain") {
        checkChild(c, spec, memberOf(params, "source"), "source", depth);
        checkChild(c, spec, memberOf(params, "postProcess"), "post", depth);
        return;
    }
    if (type == "blend") {
        checkChild(c, spec, memberOf(params, "source"), "source", depth);
        checkChild(c, spec, memberOf(params, "target"), "target", depth);
        const Node mode = memberOf(params, "mixMode");
        if (mode.value != nullptr && mode.value->type == JsonType::String)
            checkTransitionName(c, mode.value->string, mode.where->at);
        return;
    }
    if (type == "timeline_blend") {
        const Node steps = memberOf(params, "steps");
        if (steps.value == nullptr || steps.value->type != JsonType::Array) return;
        for (size_t i = 0; i < steps.value->array.size(); ++i) {
            const std::string suffix = "step" + std::to_string(i);
            const Node step{&steps.value->array[i], &steps.where->items[i]};
            checkChild(c, spec, memberOf(step, "effect"), suffix.c_str(), depth);
        }
        return;
    }
    // The image layer has no shader of its own; every other remaining kind compiles here, text
    // kinds included.
    if (type != "image") checkShaders(c, spec, type, node, typeAt);
    if (bindsChannels(type)) checkChannels(c, spec, params);
    // Each non-empty channel name is checked as a picture, except the music channel name, which is
    // not a file.
    for (size_t i = 0; i < spec.channels.size(); ++i) {
        if (!spec.channels[i].empty())
            if (spec.channels[i] != kMusicChannelName)
                checkPicture(c, spec.channels[i], channelPosition(params, i, typeAt), "picture");
    }
    // Each text kind's params are parsed with its own reader, so the font or SVG checked is the
    // one the player would load.
    if (type == "kinetictext")
        checkColorFont(c, parseKineticTextParams(spec.params).fontPath,
                       positionOf(params, "fontPath", typeAt));
    if (type == "lowerthird" || type == "creditroll")
        checkColorFont(c, parseTextPanelParams(spec.params, type == "creditroll").fontPath,
                       positionOf(params, "fontPath", typeAt));
    if (type == "shapetext")
        checkSvg(c, parseShapeTextParams(spec.params).svgPath,
                 positionOf(params, "svgPath", typeAt));
}

void checkEntries(Check& c, Node list) {
    if (list.value == nullptr || list.value->type != JsonType::Array) return;
    // The memo is shared by the entries of one list only; each scene's list gets a fresh one. A
    // stop request ends the loop between entries.
    ShaderFileMemo memo;
    for (size_t i = 0; i < list.value->array.size() && !stopRequested(); ++i) {
        const JsonValue& entry = list.value->array[i];
        if (entry.type != JsonType::Object) continue;
        // The player reads every entry, enabled or not, and reports what it finds in each.
        EntryProblems problems;
        const EffectSpec spec = parseTimelineEntry(entry, c.config, c.baseDir, &problems, &memo);
        const Node node{&entry, &list.where->items[i]};
        reportEntryProblems(c, node, problems);
        // Disabled entries are still parsed and have their problems reported, but their shaders,
        // channels and files are not checked.
        if (jsonBool(jsonGet(entry, "enabled"), true)) checkEffect(c, spec, node, 0);
    }
}

void checkTransitions(Check& c, Node root) {
    // Each transition's type name and param tracks are checked against the show's own beat grid.
    const Node transitions = memberOf(root, "transitions");
    if (transitions.value != nullptr && transitions.value->type == JsonType::Object) {
        for (size_t i = 0; i < transitions.value->object.size(); ++i) {
            const Node t{&transitions.value->object[i].value, &transitions.where->items[i]};
            const Node type = memberOf(t, "type");
            if (type.value != nullptr && type.value->type == JsonType::String)
                checkTransitionName(c, type.value->string, type.where->at);
            checkTracks(c, memberOf(t, "params"), BeatGrid{c.config.bpm, c.config.beatOffset});
        }
    }
    // The transition shaders are checked only when the config has native set. Their absence is a
    // warning, and only when the show has a "transitions" member, because scene changes then cut
    // rather than fail.
    if (!c.config.native) return;
    const TransitionSources sources = findTransitionSources(c.baseDir);
    if (sources.vertexText.empty() || sources.fragmentText.empty()) {
        if (transitions.value != nullptr)
            c.inConfig(transitions.where->at, Severity::Warning,
                       "no transition shaders (assets/shaders/transition/Transition.vert and "
                       ".frag); scene changes cut");
        return;
    }
    if (!c.gl) return;
    // Only the compile logs of the two stages are reported here; the program is released right
    // away.
    ProgramBuild build = buildProgramQuietly(sources.vertexText, sources.fragmentText);
    reportCompile(c, c.shown(sources.vertexPath), build.vertexLog, !build.vertexCompiled);
    reportCompile(c, c.shown(sources.fragmentPath), build.fragmentLog, !build.fragmentCompiled);
    releaseProgram(build.program);
}

void checkMusic(Check& c, Node root) {
    // No audio path means a silent show by design, so nothing is checked. Diagnostics point at
    // audio.path, or at the file start when that member is absent.
    if (c.config.audioPath.empty()) return;
    const JsonPos at = positionOf(memberOf(root, "audio"), "path", JsonPos{});
    const std::string onDisk = resolvePathCase(c.config.audioPath);
    if (!fileExists(onDisk)) {
        c.inConfig(at, Severity::Error, "music not found: " + c.shown(c.config.audioPath));
        return;
    }
    // The player's own check: what it refuses is never opened here either.
    const std::string refusal = checkMusicFile(onDisk);
    if (!refusal.empty()) {
        c.inConfig(at, Severity::Error,
                   "music refused: " + c.shown(onDisk) + " (" + refusal +
                       "); the show plays silently");
        return;
    }
    std::string reason;
    // The file is opened only after it passed existence and checkMusicFile. probeMusicFile's
    // reason is quoted in the message.
    if (!probeMusicFile(onDisk, reason))
        c.inConfig(at, Severity::Error,
                   "music cannot be decoded: " + c.shown(onDisk) + " (" + reason + ")");
}

// A check stopped by SIGINT or SIGTERM prints what it found so far, then "[EXIT] SIGINT" (or
// SIGTERM) instead of the count, so that it never reads as a pass, and exits as a stopped export
// does: 128 + the signal.
int reportStop(const Check& c) {
    // For example, a SIGINT (signal 2) gives exit code 130.
    for (const Diagnostic& d : c.out) std::printf("%s\n", formatDiagnostic(d).c_str());
    std::printf("[EXIT] %s\n", stopSignalName(stopSignal()));
    return 128 + stopSignal();
}

// The diagnostics, then `note` (when given) at the place of the last one, then the count.
void printReport(const Check& c, const char* note = nullptr) {
    // The note uses the same file:line:column form as the diagnostics, at the last one's place, so
    // editors attach it there.
    int errors = 0;
    int warnings = 0;
    for (const Diagnostic& d : c.out) {
        std::printf("%s\n", formatDiagnostic(d).c_str());
        (d.severity == Severity::Error ? errors : warnings) += 1;
    }
    if (note != nullptr && !c.out.empty()) {
        const Diagnostic& last = c.out.back();
        std::printf("%s:%d:%d: note: %s\n", last.file.c_str(), last.at.line, last.at.column, note);
    }
    std::printf("%d errors, %d warnings\n", errors, warnings);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::vector<CompilerMessage> parseCompilerLog(const std::string& log) {
    // The gap after "error:" is kept apart from the text: an indented text is a follow-up.
    static const std::regex mesa(R"(^\s*(\d+):(\d+)\((\d+)\):\s*(error|warning):( ?)(.*)$)");
    static const std::regex nvidia(R"(^\s*(\d+)\((\d+)\)\s*:\s*(error|warning)\s*\w*:\s*(.*)$)");
    static const std::regex other(R"(^\s*(ERROR|WARNING):\s*(\d+):(\d+):\s*(.*)$)");
    std::vector<CompilerMessage> messages;
    // The first non-blank line that no pattern matched. It becomes the single message when the log
    // holds nothing else recognisable.
    std::string first;
    size_t start = 0;
    // Source string numbers beyond any the player writes are read as 0 rather than overflowing.
    auto number = [](const std::string& digits) {
        // Nine digits still fit an int, so only ten or more give 0; for example, "1234567890"
        // becomes 0.
        return digits.size() > 9 ? 0 : std::stoi(digits);
    };
    auto indented = [](const std::string& text) {
        return !text.empty() && (text[0] == ' ' || text[0] == '\t');
    };
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        std::smatch m;
        if (std::regex_match(line, m, mesa)) {
            const std::string text = m[6];
            if (!messages.empty() && indented(text)) {
                foldIntoMessage(messages.back(), text);
                continue;
            }
            messages.push_back(
                {number(m[2]), number(m[3]), m[4] == "error", trimmed(text), number(m[1])});
        } else if (std::regex_match(line, m, nvidia)) {
            // Column 0 here is turned into column 1 by reportCompile.
            messages.push_back({number(m[2]), 0, m[3] == "error", m[4], number(m[1])});
        } else if (std::regex_match(line, m, other)) {
            messages.push_back({number(m[3]), 0, m[1] == "ERROR", m[4], number(m[2])});
        } else if (!messages.empty() && indented(line)) {
            foldIntoMessage(messages.back(), line);
        } else if (first.empty() && line.find_first_not_of(" \t\r") != std::string::npos) {
            first = line;
        }
    }
    if (messages.empty() && !first.empty()) messages.push_back({0, 0, true, first, 0});
    return messages;
}

int runShowCheck(const std::string& configPath) {
    // The shown folder is the path as typed, up to its last '/'. For example,
    // "shows/demo/config.json" gives "shows/demo/", a bare "config.json" gives "", and an absolute
    // path gives baseDir plus "/".
    Check c;
    c.configShown = configPath;
    const std::string full = fullPath(configPath);
    c.baseDir = parentDir(full);
    const size_t slash = configPath.find_last_of('/');
    c.shownDir = slash == std::string::npos ? "" : configPath.substr(0, slash + 1);
    if (isAbsolutePath(configPath)) c.shownDir = c.baseDir + "/";

    // A missing path, a folder or an empty file all read as "", and all give the same single
    // error.
    const std::string text = pathKind(full) == PathKind::File ? readTextFile(full) : "";
    if (text.empty()) {
        c.inConfig(JsonPos{}, Severity::Error, "cannot read the file");
        printReport(c);
        return 1;
    }
    if (stopRequested()) return reportStop(c);
    const StrictJson doc = parseStrictJson(text);
    if (stopRequested()) return reportStop(c);
    // A parse error ends the run with exit code 1 before any other file is looked at.
    if (!doc.ok) {
        // The rest of a file that is not JSON would be read as something else: stop here, and
        // say so, as a note the editors that read these lines understand.
        c.inConfig(doc.errorAt, Severity::Error, doc.error);
        printReport(c, "the rest of the file and the show's other files were not checked; fix "
                       "this error and run --check again");
        return 1;
    }
    checkConfigDocument(doc, c.configShown, c.out);
    if (stopRequested()) return reportStop(c);

    // An invalid pack and a damaged pack are both errors, but the run continues with whatever the
    // player would use. Newer loose files are checked only for a valid pack.
    const ShaderPackLoad pack = loadShaderPack(c.baseDir);
    if (pack.invalid)
        c.report(c.shown(pack.path), JsonPos{}, Severity::Error,
                 "not a shader pack; the loose shaders are used");
    if (pack.damaged)
        c.report(c.shown(pack.path), JsonPos{}, Severity::Error,
                 "damaged shader pack: " + std::to_string(pack.entriesRead) + " of the " +
                     std::to_string(pack.entriesDeclared) +
                     " entries it declares can be read; the rest are missing");
    if (!pack.path.empty() && !pack.invalid) {
        // As the player warns when it loads the pack: an edit after packing would not be seen.
        const std::string shaders = joinPath("assets", "shaders");
        const std::vector<std::string> newer =
            newerShadowedFiles(shaderPack(), pack.path,
                               {joinPath(joinPath(c.baseDir, "DemoSceneResources"), shaders),
                                joinPath(c.baseDir, shaders)});
        for (const std::string& file : newer)
            c.report(c.shown(file), JsonPos{}, Severity::Warning,
                     "newer than " + c.shown(pack.path) +
                         ", whose copy is played instead; pack the shaders again");
    }
    // Each entry's problems are reported where checkEntries reads it again, with its place.
    EntryProblems placedLater;
    // readConfig's problems are discarded into placedLater, because checkEntries parses each entry
    // again and reports them with positions.
    c.config = readConfig(doc.root, c.baseDir, &placedLater);
    const Node root{&doc.root, &doc.positions};
    // An empty show is an error, but the other checks still run.
    if (c.config.scenes.empty() && c.config.entries.empty())
        c.inConfig(doc.positions.at, Severity::Error,
                   "no scenes or timeline entries: nothing plays");
    checkMusic(c, root);
    if (stopRequested()) return reportStop(c);
    // When both keys are present, the position comes from fallbackImage; the path checked is the
    // one readConfig settled on.
    if (jsonHas(doc.root, "fallbackImage") || jsonHas(doc.root, "imagePath")) {
        const JsonPos at = positionOf(
            root, jsonHas(doc.root, "fallbackImage") ? "fallbackImage" : "imagePath", JsonPos{});
        checkPicture(c, c.config.fallbackImage, at, "fallback image");
    }

    PlayerWindow window;
    std::string error;
    // A 64x64 hidden context is enough to compile. On failure, one error explains why every shader
    // went unchecked, and the file checks continue.
    if (createOffscreenWindow(64, 64, window, error) && loadGlFunctions(glProcAddress)) {
        c.gl = true;
    } else {
        c.inConfig(JsonPos{}, Severity::Error,
                   "no offscreen GL 3.3 context (" + error + "); shaders were not checked");
    }
    checkEntries(c, memberOf(root, "entries"));
    const Node scenes = memberOf(root, "scenes");
    // Each scene's entries are checked like the top-level list, and a stop request ends the walk
    // between scenes.
    if (scenes.value != nullptr && scenes.value->type == JsonType::Array) {
        for (size_t i = 0; i < scenes.value->array.size() && !stopRequested(); ++i)
            checkEntries(
                c, memberOf(Node{&scenes.value->array[i], &scenes.where->items[i]}, "entries"));
    }
    if (!stopRequested()) checkTransitions(c, root);
    // The window is destroyed before any stop exit, so the context is released on every path past
    // its creation.
    destroyPlayerWindow(window);
    if (stopRequested()) return reportStop(c);

    printReport(c);
    // Warnings alone give exit code 0; any error gives 1.
    for (const Diagnostic& d : c.out)
        if (d.severity == Severity::Error) return 1;
    return 0;
}

} // namespace velmora
