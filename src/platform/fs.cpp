/*
 * Holds the file-system code that every system shares: stamp comparison, and letter-case
 * resolution component by component on top of pathKind and listDirectory.
 */
#include "platform/fs.h"

#include <algorithm>
#include <cstddef>

namespace velmora {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // Bytes from 128 up are compared as they are, so non-ASCII letters must match exactly.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // ASCII only: the locale must not change which file a show opens.
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

std::string appendComponent(const std::string& dir, const std::string& name) {
    // An empty dir keeps the path relative. A dir already ending in '/', such as the root "/",
    // gets no second separator.
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

} // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    // fileStamp gives the default stamp for anything absent, and two such stamps compare equal. So
    // a file that stays missing is no change, and its creation is one.
    return a.exists == b.exists && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

std::string resolvePathCase(const std::string& path) {
    if (path.empty()) return path;
    if (pathKind(path) != PathKind::Missing) return existingPathSpelling(path);

    const size_t rootLength = pathRootLength(path);
    std::string resolved = path.substr(0, rootLength);
    size_t pos = rootLength;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        // Empty components from "a//b" or a trailing '/' are skipped, so the result has single
        // separators.
        if (component.empty()) continue;

        const std::string exact = appendComponent(resolved, component);
        if (component == "." || component == ".." || pathKind(exact) != PathKind::Missing) {
            resolved = exact;
            continue;
        }
        const std::vector<DirEntry> entries = listDirectory(resolved);
        auto match = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& entry) {
            return equalsIgnoringCase(entry.name, component);
        });
        // One component with no match in its directory makes the whole path come back exactly as
        // given.
        if (match == entries.end()) return path;
        resolved = appendComponent(resolved, match->name);
    }
    if (path.back() == '/' && resolved.back() != '/') resolved += '/';
    return resolved;
}

} // namespace velmora
