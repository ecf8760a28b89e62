#include "platform/output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/fs.h"

namespace velmora {

namespace {

bool isDirectory(const std::string& path) {
    return pathKind(path) == PathKind::Directory;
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

} // namespace velmora
