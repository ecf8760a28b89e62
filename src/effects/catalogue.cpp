/*
 * Maps an effect type word to the shader files it runs. Small tables give each type's folder, its
 * built-in file names, the CPU-only types and the glitch style bases, all matched after
 * lowercasing. findShaderFiles, reached through resolveShaderPaths, looks in
 * <root>/assets/shaders/<folder> under DemoSceneResources in baseDir first and then under baseDir
 * itself, trying candidate names in a fixed order. It then falls back to findShaderFile and a
 * shared Fullscreen.vert, and picks up BufferA..D and channels.json beside the chosen fragment
 * shader. resolveShaderPaths can memoise the five resolved paths per baseDir and type, and
 * resolveGlitchStyle overrides the fragment and vertex paths of glitch entries by their params
 * style.
 */
#include "effects/catalogue.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/fs.h"
#include "resources/locator.h"
#include "resources/shader_pack.h"

namespace velmora {

namespace {

// A lowercase key and the string it maps to; the tables are scanned in order and the first equal
// key wins.
struct NamePair {
    const char* key;
    const char* value;
};

// Built-in shader file names of one type; several types may share a pair, as lowerthird and
// creditroll do.
struct BuiltinNames {
    const char* type;
    const char* vert;
    const char* frag;
};

// The spelling "Basicl" is how the files are named in shows; it must stay.
constexpr BuiltinNames kBuiltinNames[] = {
    {"rotozoom", "OldSchoolRotozoom.vert", "OldSchoolRotozoom.frag"},
    {"rotozoombasic", "BasiclRotozoom.vert", "BasiclRotozoom.frag"},
    {"overlayer", "Overlayer.vert", "Overlayer.frag"},
    {"lowerthird", "LowerThird.vert", "LowerThird.frag"},
    {"creditroll", "LowerThird.vert", "LowerThird.frag"},
    {"shapetext", "ShapeText.vert", "ShapeText.frag"},
};

// Type to shader folder. The keys are lowercase because lookups compare against toLower(type); the
// values keep their case, and knownEffectTypes lowers them to treat those folders as shared.
constexpr NamePair kFolderNames[] = {
    {"overlayer", "starfields"}, {"rotozoom", "rotozoom"}, {"rotozoombasic", "rotozoom"},
    {"lowerthird", "Text"},      {"creditroll", "Text"},   {"shapetext", "Text"},
};

// Types that isCpuOnlyType reports, matched ignoring case.
constexpr const char* kCpuOnlyTypes[] = {"neon_text", "chaineffect5lines", "dynamicsplit",
                                         "rotatingcube"};

// Glitch style (lowercased) to the base name looked up as <base>.frag in the glitch folder;
// glitchStyleBase gives "Glitch" for any style not listed.
constexpr NamePair kGlitchStyles[] = {
    {"vhstape", "GlitchVHSTape"},
    {"rain", "GlitchRain"},
    {"pattern", "GlitchPattern"},
    {"rainingblood", "GlitchRainingBlood"},
    {"glitchboi", "GlitchBoi"},
    {"sinewave", "GlitchSineWave"},
    {"rgbsplit", "GlitchRGBSplit"},
    {"gridvid", "GlitchGridVid"},
    {"moving", "GlitchMoving"},
    {"signal", "GlitchSignal"},
    {"blurmist", "GlitchBlurMist"},
    {"sw", "GlitchSW"},
    {"hardcode", "GlitchHardcode"},
    {"brokentv", "GlitchBrokenTV"},
    {"liquiddos", "GlitchLiquidDOS"},
    {"memleak", "GlitchMemleak"},
    {"crttube", "CRTTube"},
    {"pixel", "GlitchPixel"},
    {"chromaticaberration", "GlitchChromaticAberration"},
    {"retrobn", "GlitchRetroBN"},
};

std::string toLower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The shader folder under one resource root.
std::string shaderFolder(const std::string& root, const std::string& folder) {
    // Example: root R and folder "rotozoom" give R/assets/shaders/rotozoom; knownEffectTypes
    // passes an empty folder to list the shaders folder itself.
    return joinPath(joinPath(joinPath(root, "assets"), "shaders"), folder);
}

std::string resourceRoot(const std::string& baseDir) {
    // The first of the two roots every search tries; baseDir itself is the second.
    return joinPath(baseDir, "DemoSceneResources");
}

// The first candidate that exists in dir, as dir joined with it; empty when none does.
std::string firstExisting(const std::string& dir, const std::vector<std::string>& candidates) {
    // Candidates are tried in list order, so the order of the list sets the priority.
    for (const std::string& candidate : candidates) {
        // Empty names, such as builtinShaderNames gives for a type without built-ins, are skipped
        // instead of being tested as the bare directory.
        if (candidate.empty()) continue;
        const std::string path = joinPath(dir, candidate);
        if (fileExists(path)) return path;
    }
    return std::string();
}

// Files of a second pass (BufferA.frag and its kind) are not the effect's main fragment shader.
// Only the file name is tested, ignoring case: pack listings come back lowercased and the show's
// own folder name may well contain the word.
bool isBufferPassFile(const std::string& path) {
    // Both separators are accepted, so backslash and slash paths split alike.
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The match ignores case: "bufferA.frag" and "BufferA.frag" both count.
    return toLower(name).find("buffer") != std::string::npos;
}

// BufferB..D and channels.json live beside the main fragment shader, loose or packed.
void resolveLaterPassFiles(EffectSpec& spec) {
    // Without a fragment shader there is no directory to look in, and the later-pass paths stay as
    // they were.
    if (spec.fragmentPath.empty()) return;
    const std::string dir = parentDir(spec.fragmentPath);
    const char* const names[] = {"BufferB.frag", "BufferC.frag", "BufferD.frag"};
    // Slot i takes BufferB, BufferC, BufferD in turn; a missing file leaves that slot unchanged
    // instead of clearing it.
    for (size_t i = 0; i < spec.laterBufferPaths.size(); ++i) {
        const std::string path = joinPath(dir, names[i]);
        if (fileExists(path)) spec.laterBufferPaths[i] = path;
    }
    const std::string channels = joinPath(dir, "channels.json");
    if (fileExists(channels)) spec.channelsPath = channels;
}

// The params "style" string. The first member of that name decides: a value of another kind
// counts as no style, as for every JSON read in the player.
std::string styleOf(const JsonValue& params) {
    for (const JsonMember& member : params.object) {
        if (member.key != "style") continue;
        return member.value.type == JsonType::String ? member.value.string : std::string();
    }
    return std::string();
}

} // namespace

// Example: "glitch" passes, while "a/b" and "x..y" fail; an empty string passes here, which
// findShaderFiles refuses on its own.
bool isEffectTypeWord(const std::string& type) {
    return type.find_first_of("/\\") == std::string::npos && type.find("..") == std::string::npos;
}

// Types without a table entry use their own lowercased name as the folder, so "Plasma" looks in
// plasma.
std::string effectFolderName(const std::string& type) {
    const std::string lowered = toLower(type);
    for (const NamePair& pair : kFolderNames) {
        if (lowered == pair.key) return pair.value;
    }
    return lowered;
}

// Any extension other than .vert or .frag gives empty; the type ignores case, so "RotoZoom" with
// ".frag" gives OldSchoolRotozoom.frag.
std::string builtinShaderNames(const std::string& type, const std::string& ext) {
    const bool vert = ext == ".vert";
    if (!vert && ext != ".frag") return std::string();
    const std::string lowered = toLower(type);
    for (const BuiltinNames& names : kBuiltinNames) {
        if (lowered == names.type) return vert ? names.vert : names.frag;
    }
    return std::string();
}

bool isCpuOnlyType(const std::string& type) {
    const std::string lowered = toLower(type);
    for (const char* name : kCpuOnlyTypes) {
        if (lowered == name) return true;
    }
    return false;
}

std::string glitchStyleBase(const std::string& style) {
    const std::string lowered = toLower(style);
    for (const NamePair& pair : kGlitchStyles) {
        if (lowered == pair.key) return pair.value;
    }
    // An empty or unlisted style falls back to the plain Glitch base.
    return "Glitch";
}

// Returns the first root whose shader folder for this type is a directory; empty when neither root
// has one.
std::string findEffectFolder(const std::string& baseDir, const std::string& type) {
    const std::string folder = effectFolderName(type);
    for (const std::string& root : {resourceRoot(baseDir), baseDir}) {
        const std::string candidate = shaderFolder(root, folder);
        if (directoryExists(candidate)) return candidate;
    }
    return std::string();
}

std::vector<std::string> knownEffectTypes(const std::string& baseDir) {
    std::vector<std::string> types;
    // Types with table entries are always listed, even when no folder exists for them.
    for (const NamePair& pair : kFolderNames) types.push_back(pair.key);
    std::vector<std::string> folders;
    // Folder names are lowered so that they match the lowercase table keys and collapse across the
    // two roots.
    for (const std::string& root : {resourceRoot(baseDir), baseDir})
        for (const DirEntry& entry : listDirectory(shaderFolder(root, "")))
            if (entry.isDirectory) folders.push_back(toLower(entry.name));
    // A packed entry's name up to its first '/' is taken as a folder; entries with no '/' add
    // nothing.
    for (const auto& packed : shaderPack()) {
        const size_t slash = packed.first.find('/');
        if (slash != std::string::npos) folders.push_back(packed.first.substr(0, slash));
    }
    // The folders every show shares, and those of the types named above, are no types.
    auto shared = [](const std::string& folder) {
        if (folder == "common" || folder == "transition") return true;
        for (const NamePair& pair : kFolderNames)
            if (folder == toLower(pair.value)) return true;
        return false;
    };
    for (const std::string& folder : folders)
        if (!shared(folder) && isEffectTypeWord(folder)) types.push_back(folder);
    // Sorting first lets unique remove every duplicate from the table, both roots and the pack.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    return types;
}

namespace {

// Fills the spec's paths in priority order: the type's folder, then findShaderFile, then BufferA
// beside the fragment shader, the later passes, and a shared Fullscreen.vert. Each fallback for
// the vertex, fragment and BufferA paths only fills a path that is still empty.
void findShaderFiles(EffectSpec& spec) {
    const std::string& type = spec.type;
    // Without a type there is nothing to look for; the folder search would otherwise return
    // the shader folder itself and pick an arbitrary shader from it.
    if (type.empty()) return;
    // A type is a word, never a path: nothing outside the shader folders is ever read for it.
    if (!isEffectTypeWord(type)) return;
    // Only the first character is raised, so "plasma" gives "Plasma"; the type is non-empty here,
    // so index 0 exists.
    std::string capitalised = type;
    capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));

    const std::string dir = findEffectFolder(spec.baseDir, type);
    if (!dir.empty()) {
        // The vertex names try the exact type before the capitalised one, while the fragment names
        // below try the capitalised one first.
        spec.vertexPath = firstExisting(dir, {builtinShaderNames(type, ".vert"), type + ".vert",
                                              capitalised + ".vert", "vert.glsl"});
        spec.fragmentPath =
            firstExisting(dir, {builtinShaderNames(type, ".frag"), capitalised + ".frag",
                                type + ".frag", capitalised + ".glsl", type + ".glsl"});
        // With no named fragment shader, the first .frag of the listing that is not a buffer pass
        // is taken, in the order listFiles returns them.
        if (spec.fragmentPath.empty()) {
            for (const std::string& path : listFiles(dir, ".frag")) {
                if (isBufferPassFile(path)) continue;
                spec.fragmentPath = path;
                break;
            }
        }
        const std::string bufferA = joinPath(dir, "BufferA.frag");
        if (fileExists(bufferA)) spec.bufferAPath = bufferA;
    }

    // Reached when the folder was missing or lacked a matching file.
    if (spec.fragmentPath.empty()) spec.fragmentPath = findShaderFile(spec.baseDir, type, ".frag");
    if (spec.vertexPath.empty()) spec.vertexPath = findShaderFile(spec.baseDir, type, ".vert");
    // BufferA is looked for beside the fragment shader only when the folder gave none, which
    // covers a fragment found elsewhere by findShaderFile.
    if (spec.bufferAPath.empty() && !spec.fragmentPath.empty()) {
        const std::string beside = joinPath(parentDir(spec.fragmentPath), "BufferA.frag");
        if (fileExists(beside)) spec.bufferAPath = beside;
    }
    resolveLaterPassFiles(spec);
    // The last resort for the vertex shader; the fragment path has no such default and may stay
    // empty.
    if (spec.vertexPath.empty()) {
        for (const std::string& root : {resourceRoot(spec.baseDir), spec.baseDir}) {
            const std::string common = joinPath(shaderFolder(root, "common"), "Fullscreen.vert");
            if (fileExists(common)) {
                spec.vertexPath = common;
                break;
            }
        }
    }
}

} // namespace

// With no memo, every call searches the file system. With one, the first spec of a baseDir and
// type searches and stores its five paths, and later specs copy them.
void resolveShaderPaths(EffectSpec& spec, ShaderFileMemo* memo) {
    if (memo == nullptr) {
        findShaderFiles(spec);
        return;
    }
    // A newline separates the parts, so baseDir "ab" with type "c" and baseDir "a" with type "bc"
    // give different keys.
    const std::string key = spec.baseDir + '\n' + spec.type;
    const auto known = memo->find(key);
    if (known == memo->end()) {
        // A failed search is stored too, so its empty paths are copied to later specs of the same
        // type.
        findShaderFiles(spec);
        (*memo)[key] = {spec.vertexPath, spec.fragmentPath, spec.bufferAPath, spec.laterBufferPaths,
                        spec.channelsPath};
        return;
    }
    const TypeShaderFiles& files = known->second;
    spec.vertexPath = files.vertexPath;
    spec.fragmentPath = files.fragmentPath;
    spec.bufferAPath = files.bufferAPath;
    spec.laterBufferPaths = files.laterBufferPaths;
    spec.channelsPath = files.channelsPath;
}

void resolveGlitchStyle(EffectSpec& spec) {
    // Only a type of "glitch" in any case with object params is handled; otherwise the paths from
    // resolveShaderPaths stay.
    if (toLower(spec.type) != "glitch" || spec.params.type != JsonType::Object) return;
    const std::string base = glitchStyleBase(styleOf(spec.params));
    for (const std::string& root : {resourceRoot(spec.baseDir), spec.baseDir}) {
        const std::string folder = shaderFolder(root, "glitch");
        // Example: style "rain" gives GlitchRain.frag, and the vertex shader becomes
        // GlitchRain.vert, else Glitch.vert, else the one already resolved.
        const std::string fragment = joinPath(folder, base + ".frag");
        if (!fileExists(fragment)) continue;
        spec.fragmentPath = fragment;
        const std::string vertex = firstExisting(folder, {base + ".vert", "Glitch.vert"});
        if (!vertex.empty()) spec.vertexPath = vertex;
        // Returning here keeps the second root from overriding the first; when neither root has
        // the file, the spec is unchanged.
        return;
    }
}

} // namespace velmora
