// The file system as the player sees it: what kind of entry a path names, the sorted entries of a
// directory, the current directory, letter-case resolution, and the few calls that open, make,
// rename and delete files. This is the only code that makes the operating system's file-system
// calls; everything above it works on strings. Each system has its own file (fs_posix.cpp,
// fs_win32.cpp); what they share is in fs.cpp.
//
// Paths here use '/' (callers convert first; Windows takes it too) and are UTF-8 on every system.
// Letter case: shows are authored on case-insensitive file systems, so resolvePathCase finds
// "Assets/Shaders/X.frag" when the disk holds "assets/shaders/x.frag".
// Does not: cache anything, or log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// How many leading characters of path are its root: 1 for "/" on POSIX systems; on Windows 3 for
// a drive ("C:/"), the server and share of a network path ("//server/share/"), 1 for "/" (the
// current drive's root). 0 for a relative path.
size_t pathRootLength(const std::string& path);

// The process's current directory, with '/' separators; empty when it cannot be determined.
std::string currentDirectory();

// The folder of the running executable, ending in '/'; empty when it cannot be determined.
std::string executableDirectory();

// The path as it exists on disk: spelt as the disk spells it when it exists as written (on
// Windows, whose names ignore case, each component takes the disk's spelling); otherwise each
// component that does not exist as written is replaced by the first entry of its directory, in
// sorted order, that equals it ignoring ASCII letter case. Unchanged when some component matches
// nothing.
std::string resolvePathCase(const std::string& path);

// An existing path spelt as the disk spells it: the path itself where names are case-sensitive.
std::string existingPathSpelling(const std::string& path);

// fopen for a UTF-8 path; the file is not inherited by programs the player starts.
FILE* openFile(const std::string& path, const char* mode);

// Creates one folder; true when it was made or is already there.
bool makeDirectory(const std::string& path);

// True when the process may create files in the folder.
bool canWriteInto(const std::string& dir);

// Renames `from` to `to`, replacing a file already at `to`. False, with the system's reason.
bool replaceFile(const std::string& from, const std::string& to, std::string& reason);

// Deletes a file; false when it could not.
bool removeFile(const std::string& path);

// 64 bits from the system's random generator (or, without one, from the clock and the process),
// for names that no other run can guess.
uint64_t randomBits();

// --- Files that must not be lost or written through a link

// Nothing at all is at `path`: not even a link, which a folder made in its place would replace.
bool pathAbsent(const std::string& path);

// Deletes what `path` names and, for a folder, everything in it; links are removed, never
// followed.
void removeTree(const std::string& path);

// Creates `path` as a new empty file open for writing (a descriptor the caller closes with
// closeDescriptor), only when nothing at all is there: a link is never followed. -1 with errno set
// otherwise (EEXIST: the name is taken).
int createFileExclusively(const std::string& path);

// Renames without ever replacing `to`. False with errno set (EEXIST: `to` is there).
bool renameNoReplace(const std::string& from, const std::string& to);

// A descriptor from createFileExclusively: writes all of `size` bytes (0, or errno on failure),
// moves to an offset as lseek does (-1 with errno on failure), tells the file's size (-1 on
// failure), writes it through to the disk, and closes it (false when that failed).
int writeDescriptor(int fd, const void* bytes, size_t size);
int64_t seekDescriptor(int fd, int64_t offset, int whence);
int64_t descriptorSize(int fd);
bool syncDescriptor(int fd);
bool closeDescriptor(int fd);

} // namespace velmora
