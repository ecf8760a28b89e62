// The file system as the player sees it: what kind of entry a path names, the sorted entries of a
// directory, the current directory, and letter-case resolution. This is the only code that makes
// the operating system's file-system calls; everything above it works on strings.
//
// Paths here use '/' only (callers convert first). Letter case: shows are authored on
// case-insensitive file systems, so resolvePathCase finds "Assets/Shaders/X.frag" when the disk
// holds "assets/shaders/x.frag".
// Does not: read or write file contents, cache anything, or log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum class PathKind { Missing, File, Directory, Other };

struct DirEntry {
    std::string name;
    bool isDirectory = false;
};

// What path names exactly as written, symbolic links followed. File means a regular file;
// Other covers devices, pipes, sockets and loops of symbolic links, which the player never reads.
PathKind pathKind(const std::string& path);

// When and how a file was last written, enough to notice that it changed.
struct FileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
};
bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) {
    return !(a == b);
}

// The stamp of a regular file (symbolic links followed); exists is false for anything else.
FileStamp fileStamp(const std::string& path);

// The entries of dir except "." and "..", sorted by name (byte order); empty when dir cannot be
// read. isDirectory follows symbolic links.
std::vector<DirEntry> listDirectory(const std::string& dir);

// The process's current directory; empty when it cannot be determined.
std::string currentDirectory();

// The folder of the running executable, ending in '/'; empty when it cannot be determined.
std::string executableDirectory();

// The path as it exists on disk: unchanged when it exists as written; otherwise each component
// that does not exist as written is replaced by the first entry of its directory, in sorted order,
// that equals it ignoring ASCII letter case. Unchanged when some component matches nothing.
std::string resolvePathCase(const std::string& path);

} // namespace velmora
