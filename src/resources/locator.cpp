#include "resources/locator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/fs.h"
#include "resources/shader_pack.h"

namespace velmora {

const char kPathSeparator = '/';

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string toLowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name of a path on this disk: native separators, then the letter case the disk uses.
std::string diskPath(const std::string& path) {
    return resolvePathCase(toNativeSeparators(path));
}

PathKind diskKind(const std::string& path) {
    return pathKind(diskPath(path));
}

const std::string* packEntryFor(const std::string& path) {
    std::string key;
    if (!toPackKey(path, key)) return nullptr;
    const ShaderPack& pack = shaderPack();
    auto it = pack.find(key);
    return it == pack.end() ? nullptr : &it->second;
}

// The pack key of a folder, ending in '/' unless it is a shader root itself.
bool packFolderKey(const std::string& dir, std::string& key) {
    if (!toPackKey(dir, key)) return false;
    if (!key.empty() && key.back() != '/') key += '/';
    return true;
}

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    return toLowerAscii(text.substr(text.size() - suffix.size())) == toLowerAscii(suffix);
}

std::vector<uint8_t> readRegularFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const std::string onDisk = diskPath(path);
    // Only regular files: a directory or a pipe would read as garbage or block.
    if (pathKind(onDisk) != PathKind::File) return bytes;
    FILE* file = openFile(onDisk, "rb");
    if (file == nullptr) return bytes;
    // Read to the end rather than trusting a size taken first: a file that shrinks or grows
    // while being read keeps what was there.
    size_t filled = 0;
    for (size_t chunk = 65536;; chunk = bytes.size()) {
        bytes.resize(filled + chunk);
        const size_t n = std::fread(bytes.data() + filled, 1, chunk, file);
        filled += n;
        if (n < chunk) break;
    }
    std::fclose(file);
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::string toNativeSeparators(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool isAbsolutePath(const std::string& path) {
    return pathRootLength(toNativeSeparators(path)) > 0;
}

std::string joinPath(const std::string& base, const std::string& rel) {
    if (base.empty()) return rel;
    if (isSeparator(base.back())) return base + rel;
    return base + kPathSeparator + rel;
}

std::string fullPath(const std::string& path) {
    if (path.empty()) return path;
    std::string absolute = toNativeSeparators(path);
    if (!isAbsolutePath(absolute)) {
        const std::string cwd = currentDirectory();
        if (cwd.empty()) return path;
        absolute = joinPath(cwd, absolute);
    }

    // The root stays as it is ("/", or a drive or network share on Windows); only what follows
    // is normalised.
    std::string root = absolute.substr(0, pathRootLength(absolute));
    while (!root.empty() && root.back() == '/') root.pop_back();
    std::vector<std::string> parts;
    size_t pos = root.size();
    while (pos <= absolute.size()) {
        size_t end = absolute.find('/', pos);
        if (end == std::string::npos) end = absolute.size();
        const std::string part = absolute.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    std::string result = root;
    for (const std::string& part : parts) result += "/" + part;
    if (result == root) return root + "/";
    // A trailing separator names the folder itself and is kept, as shader roots rely on it.
    if (isSeparator(path.back())) result += '/';
    return result;
}

std::string parentDir(const std::string& path) {
    const size_t pos = path.find_last_of("/\\");
    if (pos == std::string::npos) return ".";
    // The parent of a file at the top of the tree is the root, not the empty string.
    const size_t root = pathRootLength(toNativeSeparators(path));
    if (pos < root) return toNativeSeparators(path.substr(0, root));
    return path.substr(0, pos);
}

bool toPackKey(const std::string& path, std::string& key) {
    const std::vector<std::string>& roots = shaderRoots();
    if (roots.empty()) return false;
    const std::string p = toLowerAscii(toNativeSeparators(fullPath(path)));
    for (const std::string& root : roots) {
        std::string bare = root;
        while (!bare.empty() && bare.back() == '/') bare.pop_back();
        if (p == bare) {
            key.clear();
            return true;
        }
        if (startsWith(p, root)) {
            const size_t first = p.find_first_not_of('/', root.size());
            key = first == std::string::npos ? std::string() : p.substr(first);
            return true;
        }
    }
    return false;
}

bool fileExists(const std::string& path) {
    if (packEntryFor(path) != nullptr) return true;
    return diskKind(path) == PathKind::File;
}

bool unreadableFileAt(const std::string& path) {
    const PathKind kind = diskKind(path);
    return kind == PathKind::Other || kind == PathKind::Directory;
}

bool packHasDirectory(const std::string& path) {
    std::string key;
    if (!packFolderKey(path, key)) return false;
    const ShaderPack& pack = shaderPack();
    return std::any_of(pack.begin(), pack.end(),
                       [&](const auto& entry) { return startsWith(entry.first, key); });
}

bool directoryExists(const std::string& path) {
    return packHasDirectory(path) || diskKind(path) == PathKind::Directory;
}

std::vector<std::string> listPackFiles(const std::string& dir, const std::string& ext) {
    std::vector<std::string> names;
    std::string key;
    if (!packFolderKey(dir, key)) return names;
    const std::string wanted = toLowerAscii(toNativeSeparators(ext));
    for (const auto& entry : shaderPack()) {
        if (!startsWith(entry.first, key)) continue;
        const std::string rest = entry.first.substr(key.size());
        if (rest.find('/') != std::string::npos) continue;
        if (!wanted.empty() && !endsWithIgnoringCase(rest, wanted)) continue;
        names.push_back(rest);
    }
    // The map has no order of its own; sorting keeps every lookup that takes the first
    // listed file the same from run to run.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(joinPath(dir, name));
    return paths;
}

std::vector<std::string> listFiles(const std::string& dir, const std::string& ext) {
    std::vector<std::string> paths = listPackFiles(dir, ext);
    for (const DirEntry& entry : listDirectory(diskPath(dir))) {
        if (entry.isDirectory || !endsWithIgnoringCase(entry.name, ext)) continue;
        paths.push_back(joinPath(dir, entry.name));
    }
    return paths;
}

std::string readResourceText(const std::string& path) {
    if (const std::string* text = packEntryFor(path)) return *text;
    return readTextFile(path);
}

std::string readTextFile(const std::string& path) {
    const std::vector<uint8_t> bytes = readRegularFile(path);
    // Text mode: "\r\n" reads as "\n", so files saved on Windows parse the same everywhere.
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

std::vector<uint8_t> readBinaryFile(const std::string& path) {
    return readRegularFile(path);
}

std::string findPackFileByName(const std::string& baseDir, const std::vector<std::string>& names) {
    const ShaderPack& pack = shaderPack();
    if (pack.empty()) return std::string();
    std::vector<std::string> wanted;
    wanted.reserve(names.size());
    for (const std::string& name : names) wanted.push_back(packKeyOf(name));

    // Several folders may hold the same file name: the smallest key wins, so the choice does
    // not depend on the map's iteration order.
    const std::string* best = nullptr;
    for (const auto& entry : pack) {
        const size_t slash = entry.first.rfind('/');
        const std::string fileName =
            slash == std::string::npos ? entry.first : entry.first.substr(slash + 1);
        if (std::find(wanted.begin(), wanted.end(), fileName) == wanted.end()) continue;
        if (best == nullptr || entry.first < *best) best = &entry.first;
    }
    if (best == nullptr) return std::string();
    const std::string shaders = joinPath(joinPath(joinPath(baseDir, "assets"), "shaders"), "");
    return shaders + toNativeSeparators(*best);
}

std::string findShaderFile(const std::string& baseDir, const std::string& name,
                           const std::string& ext) {
    std::string capitalised = name;
    if (!capitalised.empty()) {
        capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    const std::vector<std::string> candidates = {capitalised + ext, name + ext,
                                                 toLowerAscii(name) + ext};
    const std::string packed = findPackFileByName(baseDir, candidates);
    if (!packed.empty()) return packed;
    const std::string lowerName = toLowerAscii(name + ext);

    const std::string folders[] = {
        joinPath(joinPath(joinPath(baseDir, "DemoSceneResources"), "assets"), "shaders"),
        joinPath(joinPath(baseDir, "assets"), "shaders"),
    };
    for (const std::string& folder : folders) {
        if (!directoryExists(folder)) continue;
        // Subfolders are enumerated on disk only; the pack was searched above.
        for (const DirEntry& entry : listDirectory(diskPath(folder))) {
            if (!entry.isDirectory || entry.name[0] == '.') continue;
            const std::string subfolder = joinPath(folder, entry.name);
            // The candidates differ only in case and disk lookups ignore case, so a folder
            // without a name matching them holds none of them: one listing instead of a
            // case-resolving probe per candidate, which is most of the cost of a show's load.
            const std::vector<DirEntry> files = listDirectory(diskPath(subfolder));
            const bool named = std::any_of(files.begin(), files.end(), [&](const DirEntry& file) {
                return toLowerAscii(file.name) == lowerName;
            });
            for (const std::string& candidate : candidates) {
                const std::string path = joinPath(subfolder, candidate);
                if ((named || packEntryFor(path) != nullptr) && fileExists(path)) return path;
            }
        }
    }
    return std::string();
}

} // namespace velmora
