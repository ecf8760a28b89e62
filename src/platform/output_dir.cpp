#include "platform/output_dir.h"

#include <cstdio>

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
    FILE* in = openFile(from, "rb");
    if (in == nullptr) return false;
    FILE* out = openFile(to, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
        if (std::fwrite(buffer, 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}

} // namespace

bool prepareOutputDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    // Walk the path creating each missing component, so "a/b/c" works like mkdir -p.
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        const std::string prefix = dir.substr(0, pos);
        if (!prefix.empty() && !isDirectory(prefix)) {
            if (!makeDirectory(prefix)) return false;
        }
        if (pos == std::string::npos) break;
    }
    return isDirectory(dir) && canWriteInto(dir);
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
    if (!canWriteInto(folder)) return "cannot write to folder " + folder;
    return "";
}

std::string temporaryVideoPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(processId()) + ".part";
}

bool moveVideoIntoPlace(const std::string& from, const std::string& to, bool overwrite,
                        std::string& error) {
    // Checked again at the end: the file may have appeared while the video was rendering.
    if (!overwrite && pathKind(to) != PathKind::Missing) {
        error = to + " appeared during the export; use --overwrite";
        return false;
    }
    std::string reason;
    if (replaceFile(from, to, reason)) return true;
    error = "cannot rename " + from + " to " + to + ": " + reason;
    return false;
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
    if (pathKind(path) == PathKind::File) removeFile(path);
}

} // namespace velmora
