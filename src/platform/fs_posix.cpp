#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

std::string appendComponent(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace

size_t pathRootLength(const std::string& path) {
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

PathKind pathKind(const std::string& path) {
    if (path.empty()) return PathKind::Missing;
    struct stat info {};
    // A loop of symbolic links is there but can never be read, like a device.
    if (stat(path.c_str(), &info) != 0) return errno == ELOOP ? PathKind::Other : PathKind::Missing;
    if (S_ISDIR(info.st_mode)) return PathKind::Directory;
    if (S_ISREG(info.st_mode)) return PathKind::File;
    return PathKind::Other;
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

FILE* openFile(const std::string& path, const char* mode) {
    // "e": close-on-exec, so a program the player starts never holds the file.
    return std::fopen(path.c_str(), (std::string(mode) + "e").c_str());
}

bool makeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool canWriteInto(const std::string& dir) {
    return access(dir.c_str(), W_OK | X_OK) == 0;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

bool removeFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

long processId() {
    return static_cast<long>(getpid());
}

} // namespace velmora
