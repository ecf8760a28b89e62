// The one set of path operations through which every file of a show is found: joining and
// normalising paths, testing and listing files, and reading them. A path under one of the two
// shader roots is looked up in the shader pack first and on disk second, so a shader shipped only
// inside the pack is found exactly as if it lay loose in the folder tree.
//
// On disk, a path that does not exist as written is resolved component by component ignoring
// letter case (shows are authored on case-insensitive file systems); listings are sorted by name.
// Does not: log, write anything, or cache disk state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The separator of every path the player builds: '/', which Windows takes as well.
extern const char kPathSeparator;

// Every '/' and '\\' becomes the native separator.
std::string toNativeSeparators(std::string path);
// True for the system's absolute form: a leading separator; on Windows also a drive ("C:\\")
// or a network share.
bool isAbsolutePath(const std::string& path);

std::string joinPath(const std::string& base, const std::string& rel);
// Absolute and lexically normalised; no symlink resolution; the file need not exist.
std::string fullPath(const std::string& path);
// Everything before the last '/' or '\\'; "." when there is neither.
std::string parentDir(const std::string& path);

// Maps a path under a shader root to its pack key (lowercase, '/'-separated, relative).
bool toPackKey(const std::string& path, std::string& key);

// A pack entry, or a regular file on disk; directories are never files.
bool fileExists(const std::string& path);
// Something is on disk at the path, but nothing the player reads: a folder, a device, a pipe,
// a socket or a loop of symbolic links.
bool unreadableFileAt(const std::string& path);
// True when some pack key lies under the folder (any entry at all for a shader root).
bool packHasDirectory(const std::string& path);
bool directoryExists(const std::string& path);
// The direct children of dir in the pack whose names end in ext (ignoring case), sorted.
std::vector<std::string> listPackFiles(const std::string& dir, const std::string& ext);
// The pack's files first, then the disk's, each as dir joined with the name; a file in both is
// listed twice.
std::vector<std::string> listFiles(const std::string& dir, const std::string& ext);

// The pack entry's text, else the file's.
std::string readResourceText(const std::string& path);
// The whole file with "\r\n" read as "\n"; empty when it cannot be read.
std::string readTextFile(const std::string& path);
// Every byte of the file; empty when it cannot be read.
std::vector<uint8_t> readBinaryFile(const std::string& path);

// The pack entry, in any folder, whose file name equals one of `names` ignoring case (the
// smallest key when several do), as a path under baseDir's assets/shaders/ that maps back to
// it; empty when there is none.
std::string findPackFileByName(const std::string& baseDir, const std::vector<std::string>& names);
// A shader for an effect without a folder of its own: name + ext capitalised, as written and
// lowercased, first in the pack, then in every subfolder of the two shader folders on disk.
std::string findShaderFile(const std::string& baseDir, const std::string& name,
                           const std::string& ext);

} // namespace velmora
