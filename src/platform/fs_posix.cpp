/*
 * The POSIX side of the file-system calls. stat and lstat decide what a path is, and the open and
 * rename flags make sure files are created exclusively, never through a link, and closed across
 * exec.
 */
#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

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
    // stat follows links, so a link to a regular file is stamped as that file. Anything else keeps
    // the default stamp.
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
    // Sorting makes resolvePathCase's first case-insensitive match independent of the order
    // readdir returns.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

std::string existingPathSpelling(const std::string& path) {
    return path;
}

std::string currentDirectory() {
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(&buffer[0], buffer.size()) != nullptr) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        // The buffer doubles from 256 bytes while getcwd reports ERANGE, and the call gives up
        // once 65536 bytes were not enough.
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
    // Creating an entry needs both write and search permission on the folder.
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

uint64_t randomBits() {
    uint64_t bits = 0;
    // GRND_NONBLOCK makes the call fail rather than wait when the kernel's pool is not ready yet.
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits))
        return bits;
    // Without the kernel's generator the name is merely hard to guess; O_EXCL keeps it safe.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
           (static_cast<uint64_t>(now.tv_sec) << 24);
}

bool pathAbsent(const std::string& path) {
    struct stat info {};
    // lstat sees a dangling link too. Only ENOENT counts as absent, so any other error, such as
    // missing permission, reports something there.
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

void removeTree(const std::string& path) {
    struct stat info {};
    // lstat keeps a link to a folder from being descended, so it is unlinked like a file. A
    // folder's contents are removed before rmdir.
    if (lstat(path.c_str(), &info) != 0) return;
    if (S_ISDIR(info.st_mode)) {
        for (const DirEntry& entry : listDirectory(path)) removeTree(path + "/" + entry.name);
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

int createFileExclusively(const std::string& path) {
    // O_EXCL with O_NOFOLLOW refuses any existing file or link at the name. The mode is reduced by
    // the umask.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the flag is unsupported here; any other error is final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails just as surely on an existing name.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    // Once the link exists, both names refer to the file, so removing the old name completes the
    // rename.
    unlink(from.c_str());
    return true;
}

int writeDescriptor(int fd, const void* bytes, size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, at + done, size - done);
        // An interrupted write is retried. Short writes continue from where they stopped, and a
        // write of 0 bytes gives EIO.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int64_t seekDescriptor(int fd, int64_t offset, int whence) {
    return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), whence));
}

int64_t descriptorSize(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool syncDescriptor(int fd) {
    return fsync(fd) == 0;
}

bool closeDescriptor(int fd) {
    return close(fd) == 0;
}

} // namespace velmora
