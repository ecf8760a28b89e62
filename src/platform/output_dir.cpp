#include "platform/output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/fs.h"

namespace velmora {

namespace {

bool isDirectory(const std::string& path) {
    return pathKind(path) == PathKind::Directory;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!in || !out) return false;
    out << in.rdbuf();
    out.flush();
    return static_cast<bool>(out);
}

} // namespace

bool prepareOutputDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    // Walk the path creating each missing component, so "a/b/c" works like mkdir -p.
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string prefix = dir.substr(0, pos);
        if (!prefix.empty() && !isDirectory(prefix)) {
            if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
        if (pos == std::string::npos) break;
    }
    return isDirectory(dir) && access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string videoTargetProblem(const std::string& path, bool overwrite) {
    switch (pathKind(path)) {
    case PathKind::Missing:
        break;
    case PathKind::File:
        if (!overwrite) return "exists";
        break;
    case PathKind::Directory:
    case PathKind::Other:
        return path + " is not a regular file";
    }
    const std::string folder = folderOf(path);
    if (!isDirectory(folder)) return "no folder " + folder;
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "cannot write to folder " + folder;
    return "";
}

std::string temporaryVideoPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".part";
}

bool moveVideoIntoPlace(const std::string& from, const std::string& to, bool overwrite,
                        std::string& error) {
    // Checked again at the end: the file may have appeared while the video was rendering.
    if (!overwrite && pathKind(to) != PathKind::Missing) {
        error = to + " appeared during the export; use --overwrite";
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool copyDirectoryTree(const std::string& from, const std::string& to, std::string& failedPath) {
    if (!prepareOutputDirectory(to)) {
        failedPath = to;
        return false;
    }
    for (const DirEntry& entry : listDirectory(from)) {
        const std::string source = from + "/" + entry.name;
        const std::string target = to + "/" + entry.name;
        const PathKind kind = pathKind(source);
        if (kind == PathKind::Directory) {
            if (!copyDirectoryTree(source, target, failedPath)) return false;
        } else if (kind == PathKind::File && !copyFile(source, target)) {
            failedPath = target;
            return false;
        }
    }
    return true;
}

void removeFileIfPresent(const std::string& path) {
    if (pathKind(path) == PathKind::File) std::remove(path.c_str());
}

} // namespace velmora
