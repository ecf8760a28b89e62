#include "platform/output_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs.h"

namespace velmora {

namespace {

bool isDirectory(const std::string& path) {
    return pathKind(path) == PathKind::Directory;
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

} // namespace velmora
