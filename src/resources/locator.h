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

// The platform's separator: '/' here, '\\' on Windows.
extern const char kPathSeparator;

// Every '/' and '\\' becomes the native separator.
std::string toNativeSeparators(std::string path);
// True for the platform's absolute form (a leading separator here, a drive on Windows).
bool isAbsolutePath(const std::string& path);

std::string joinPath(const std::string& base, const std::string& rel);
// Absolute and lexically normalised; no symlink resolution; the file need not exist.
std::string fullPath(const std::string& path);
// Everything before the last '/' or '\\'; "." when there is neither.
std::string parentDir(const std::string& path);

// Maps a path under a shader root to its pack key (lowercase, '/'-separated, relative).
bool toPackKey(const std::string& path, std::string& key);

bool fileExists(const std::string& path);
bool packHasDirectory(const std::string& path);
bool directoryExists(const std::string& path);
std::vector<std::string> listPackFiles(const std::string& dir, const std::string& ext);
std::vector<std::string> listFiles(const std::string& dir, const std::string& ext);

std::string readResourceText(const std::string& path);
std::string readTextFile(const std::string& path);
std::vector<uint8_t> readBinaryFile(const std::string& path);

std::string findPackFileByName(const std::string& baseDir, const std::vector<std::string>& names);
std::string findShaderFile(const std::string& baseDir, const std::string& name,
                           const std::string& ext);

}  // namespace velmora
