// rand_s is declared only on request, before the C library's headers are first read.
#define _CRT_RAND_S
#include "platform/fs.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/win32_text.h"

namespace velmora {

namespace {

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

// Windows' own calls answer with '\'; the player's paths use '/'.
std::string withSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Joins two 32-bit halves into one 64-bit value: high 1 and low 5 give 4294967301.
int64_t toInt64(DWORD high, DWORD low) {
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

} // namespace

// Counts the characters of the path's root, which existingPathSpelling keeps as given: "C:" gives
// 2, "C:/x" 3, "/x" 1, "x" 0, and "//srv/share/x" 12, up to and including the slash after the
// share; a UNC path with no separator after the share is all root.
size_t pathRootLength(const std::string& path) {
    const size_t n = path.size();
    const bool letter =
        n >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (letter && path[1] == ':') return n >= 3 && isSlash(path[2]) ? 3 : 2;
    if (n >= 2 && isSlash(path[0]) && isSlash(path[1])) {
        // "//server/share/": the root goes up to the separator after the share.
        size_t at = path.find_first_of("/\\", 2);
        if (at == std::string::npos) return n;
        at = path.find_first_of("/\\", at + 1);
        return at == std::string::npos ? n : at + 1;
    }
    return n >= 1 && isSlash(path[0]) ? 1 : 0;
}

PathKind pathKind(const std::string& path) {
    if (path.empty()) return PathKind::Missing;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &info))
        return PathKind::Missing;
    // The directory flag is tested before the device flag; every other entry the call finds counts
    // as a file.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Directory;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return PathKind::Other;
    return PathKind::File;
}

FileStamp fileStamp(const std::string& path) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (path.empty() || !GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &info))
        return stamp;
    // A directory or device returns the untouched stamp, just as a missing path does, so exists is
    // set only for regular files.
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return stamp;
    stamp.exists = true;
    stamp.size = toInt64(info.nFileSizeHigh, info.nFileSizeLow);
    // 100-nanosecond steps: stat's whole seconds would miss a save within the same second.
    stamp.modifiedNs =
        toInt64(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100;
    return stamp;
}

std::vector<DirEntry> listDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    std::string pattern = dir.empty() ? "." : dir;
    if (!isSlash(pattern.back())) pattern += '/';
    pattern += '*';
    WIN32_FIND_DATAW item{};
    HANDLE handle = FindFirstFileExW(widen(pattern).c_str(), FindExInfoBasic, &item,
                                     FindExSearchNameMatch, nullptr, 0);
    if (handle == INVALID_HANDLE_VALUE) return entries;
    do {
        DirEntry entry;
        entry.name = narrow(item.cFileName);
        // continue in a do-while jumps to the loop condition, so FindNextFileW still advances past
        // "." and "..".
        if (entry.name == "." || entry.name == "..") continue;
        entry.isDirectory = (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(handle, &item));
    FindClose(handle);
    // Sorting by std::string comparison makes the order independent of the order the file system
    // returns entries in.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

// Rebuilds the path with each existing component spelt as the file system stores it, so
// "c:/DATA/Show.png" can come back as "c:/data/show.png"; the root, the separators and any
// component that is not found stay exactly as given.
std::string existingPathSpelling(const std::string& path) {
    const size_t rootLength = pathRootLength(path);
    std::string spelt = path.substr(0, rootLength);
    // Each pass takes one component from pos up to the next separator; pos set past the last
    // character ends the loop, so a trailing separator leaves nothing more to read.
    for (size_t pos = rootLength; pos < path.size();) {
        size_t end = path.find_first_of("/\\", pos);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(pos, end - pos);
        std::string name = component;
        // A wildcard would make the search match other names.
        if (!component.empty() && component != "." && component != ".." &&
            component.find_first_of("*?") == std::string::npos) {
            WIN32_FIND_DATAW found;
            // The lookup uses the prefix rebuilt so far, so each component is searched inside the
            // folder spellings already found.
            const HANDLE search = FindFirstFileW(widen(spelt + component).c_str(), &found);
            if (search != INVALID_HANDLE_VALUE) {
                name = narrow(found.cFileName);
                FindClose(search);
            }
        }
        spelt += name;
        // The separator is copied as written, a backslash included.
        if (end < path.size()) spelt += path[end];
        pos = end + 1;
    }
    return spelt;
}

std::string currentDirectory() {
    // With no buffer the call answers the size needed, terminating NUL included; the second call
    // answers the length without it.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::string();
    std::wstring buffer(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, &buffer[0]);
    // A length not below size means the directory changed between the two calls and no longer
    // fits, so an empty string is returned rather than a cut path.
    if (length == 0 || length >= size) return std::string();
    buffer.resize(length);
    return withSlashes(narrow(buffer));
}

std::string executableDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    // GetModuleFileNameW fills the whole buffer when the name is cut, so the buffer doubles from
    // MAX_PATH until the name fits, giving up once it holds 32768 wide characters or more.
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::string();
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    std::string path = withSlashes(narrow(buffer));
    // Keeps the trailing slash: "C:/Games/player.exe" gives "C:/Games/"; a name without any slash
    // gives an empty string, since npos + 1 wraps to 0.
    return path.substr(0, path.rfind('/') + 1);
}

FILE* openFile(const std::string& path, const char* mode) {
    // "N": not inherited by child processes.
    return _wfopen(widen(path).c_str(), widen(std::string(mode) + "N").c_str());
}

bool makeDirectory(const std::string& path) {
    // ERROR_ALREADY_EXISTS also answers for a file of that name, so true does not promise a
    // directory; prepareOutputDirectory checks for one afterwards.
    return CreateDirectoryW(widen(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool canWriteInto(const std::string& dir) {
    // Windows keeps write permission in access lists that only an attempt tells reliably; a
    // read-only volume or folder is what can be known beforehand.
    const DWORD attributes = GetFileAttributesW(widen(dir).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool replaceFile(const std::string& from, const std::string& to, std::string& reason) {
    // rename refuses an existing target on Windows; this replaces it as POSIX rename does.
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    reason = windowsErrorText(GetLastError());
    return false;
}

bool removeFile(const std::string& path) {
    return DeleteFileW(widen(path).c_str()) != 0;
}

uint64_t randomBits() {
    unsigned int high = 0;
    unsigned int low = 0;
    // Both halves must come from rand_s; if either call fails, the fallback below supplies the
    // whole value.
    if (rand_s(&high) == 0 && rand_s(&low) == 0) return (static_cast<uint64_t>(high) << 32) | low;
    // Without the system's generator the name is merely hard to guess; the exclusive creation
    // keeps it safe.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
           static_cast<uint64_t>(now.QuadPart);
}

bool pathAbsent(const std::string& path) {
    // Only a not-found answer counts as absent; an entry that exists, or whose lookup fails for
    // another reason such as denied access, gives false, so callers treat it as already there.
    if (GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void removeTree(const std::string& path) {
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A missing path is nothing to remove; failures further down are not reported either.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // A link to a folder (a reparse point) is removed itself, never entered.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Children go first because RemoveDirectoryW removes only an empty folder.
        for (const DirEntry& entry : listDirectory(path)) removeTree(path + "/" + entry.name);
        RemoveDirectoryW(wide.c_str());
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(wide.c_str());
    } else {
        DeleteFileW(wide.c_str());
    }
}

int createFileExclusively(const std::string& path) {
    // _O_EXCL is CREATE_NEW: anything already there, a link included, makes it fail.
    return _wopen(widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0)) return true;
    const DWORD error = GetLastError();
    // Callers read errno: EEXIST marks a taken target name, and EIO stands for every other
    // failure.
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EIO;
    return false;
}

int writeDescriptor(int fd, const void* bytes, size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    for (size_t done = 0; done < size;) {
        // _write takes an unsigned int count and returns an int, so data goes in pieces of at most
        // 1 GiB: 3 GiB takes three calls.
        const size_t chunk = std::min<size_t>(size - done, 1u << 30);
        const int n = _write(fd, at + done, static_cast<unsigned int>(chunk));
        // A short write continues from where it stopped; a write of zero bytes becomes EIO so the
        // loop cannot spin, an error returns its errno value, and 0 means every byte was written.
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int64_t seekDescriptor(int fd, int64_t offset, int whence) {
    return _lseeki64(fd, offset, whence);
}

int64_t descriptorSize(int fd) {
    struct _stat64 info {};
    // -1 when the descriptor cannot be queried.
    return _fstat64(fd, &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

bool syncDescriptor(int fd) {
    // _commit asks the system to flush its buffers for the file to the disk.
    return _commit(fd) == 0;
}

bool closeDescriptor(int fd) {
    return _close(fd) == 0;
}

} // namespace velmora
