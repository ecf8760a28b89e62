#include "platform/fs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace velmora {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // ASCII only: the locale must not change which file a show opens.
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

std::string appendComponent(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace

PathKind pathKind(const std::string& path) {
    if (path.empty()) return PathKind::Missing;
    struct stat info {};
    // A loop of symbolic links is there but can never be read, like a device.
    if (stat(path.c_str(), &info) != 0) return errno == ELOOP ? PathKind::Other : PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Directory;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    return PathKind::Other;
}

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

FileStamp fileStamp(const std::string& path) {
    FileStamp stamp;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modifiedNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

std::vector<DirEntry> listDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
    if (handle == nullptr) return entries;
    while (const dirent* item = readdir(handle)) {
        std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        DirEntry entry;
        entry.name = name;
        if (item->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
            entry.isDirectory = pathKind(appendComponent(dir, name)) == PathKind::Directory;
        }
        entries.push_back(std::move(entry));
    }
    closedir(handle);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

std::string currentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(&buffer[0], buffer.size()) != nullptr) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE || buffer.size() >= 65536) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string executableDirectory() {
    // SDL knows how each system names the running program; it needs no initialisation for this.
    char* base = SDL_GetBasePath();
    if (base == nullptr) return std::string();
    std::string dir = base;
    SDL_free(base);
    return dir;
}

std::string resolvePathCase(const std::string& path) {
    if (path.empty() || pathKind(path) != PathKind::Missing) return path;

    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty()) continue;

        const std::string exact = appendComponent(resolved, component);
        if (component == "." || component == ".." || pathKind(exact) != PathKind::Missing) {
            resolved = exact;
            continue;
        }
        const std::vector<DirEntry> entries = listDirectory(resolved);
        auto match = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& entry) {
            return equalsIgnoringCase(entry.name, component);
        });
        if (match == entries.end()) return path;
        resolved = appendComponent(resolved, match->name);
    }
    if (path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

} // namespace velmora
