/*
 * Prepares and checks output locations and writes exports through the fs layer. Folders are made
 * as mkdir -p makes them. A video is rendered into a hidden, exclusively created temporary file
 * beside the target, then moved onto the target with or without replacing it, or kept under a free
 * .partial name. Whole trees are copied or written file by file, and on the first failure what was
 * made is removed: firstMissingFolder notes the top folder that did not exist before, and
 * undoWrite deletes it or empties the existing target.
 */
#include "platform/output_dir.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace velmora {

namespace {

bool isDirectory(const std::string& path) {
    return pathKind(path) == PathKind::Directory;
}

std::string folderOf(const std::string& path) {
    // Takes the folder part of a '/' path: "a/b.mp4" gives "a", "b.mp4" gives ".", and "/b.mp4"
    // gives "/".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool copyFile(const std::string& from, const std::string& to) {
    std::FILE* in = openFile(from, "rb");
    if (in == nullptr) return false;
    std::FILE* out = openFile(to, "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    // Copies in 64 KiB blocks; ok turns false on a short write, and ferror then separates a read
    // that stopped on an error from one that reached the end.
    char buffer[65536];
    bool ok = true;
    for (size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        ok = std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // A full disk may only show when the last buffer is written out.
    return std::fclose(out) == 0 && ok;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* out = openFile(path, "wb");
    if (out == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

bool copyTree(const std::string& from, const std::string& to, std::string& failedPath) {
    if (!prepareOutputDirectory(to)) {
        failedPath = to;
        return false;
    }
    // Entries that are neither a folder nor a regular file, or that vanish before pathKind looks,
    // are skipped.
    for (const DirEntry& entry : listDirectory(from)) {
        const std::string source = from + "/" + entry.name;
        const std::string target = to + "/" + entry.name;
        const PathKind kind = pathKind(source);
        if (kind == PathKind::Directory) {
            if (!copyTree(source, target, failedPath)) return false;
        } else if (kind == PathKind::File && !copyFile(source, target)) {
            failedPath = target;
            return false;
        }
    }
    return true;
}

// The outermost folder of `path` that does not exist yet (path itself when only it is missing);
// empty when path exists.
std::string firstMissingFolder(const std::string& path) {
    std::string missing;
    // With "out" existing and "out/a/b" not, "out/a/b" and then "out/a" are absent while "out" is
    // not, so "out/a" is returned. The walk also stops at ".", "/" or an empty name.
    for (std::string at = path; !at.empty() && at != "." && at != "/" && pathAbsent(at);
         at = folderOf(at)) {
        missing = at;
    }
    return missing;
}

// Puts `to` back as it was before a failed write: the folders made for it removed, or an
// existing folder emptied again.
void undoWrite(const std::string& to, const std::string& created) {
    if (!created.empty()) {
        removeTree(created);
    } else {
        for (const DirEntry& entry : listDirectory(to)) removeTree(to + "/" + entry.name);
    }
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
    // makeDirectory also succeeds when a file holds the name, so whether dir ended up as a
    // writable folder is decided here.
    return isDirectory(dir) && canWriteInto(dir);
}

std::string videoTargetProblem(const std::string& path, bool overwrite) {
    switch (pathKind(path)) {
    case PathKind::Missing:
        break;
    case PathKind::File:
        // An existing file is accepted only with overwrite.
        if (!overwrite) return "exists";
        break;
    case PathKind::Directory:
    case PathKind::Other:
        return path + " is not a regular file";
    }
    const std::string folder = folderOf(path);
    if (!isDirectory(folder)) return "no folder " + folder;
    if (!canWriteInto(folder)) return "cannot write to folder " + folder;
    // An empty answer means the target can be written.
    return "";
}

bool createExclusiveFile(const std::string& path, TemporaryFile& out, std::string& error) {
    const int fd = createFileExclusively(path);
    if (fd < 0) {
        // errno is saved first because building the message can change it.
        const int why = errno;
        error = "cannot create " + path + ": " + std::strerror(why);
        errno = why; // the caller tells a taken name from other failures
        return false;
    }
    out.path = path;
    out.descriptor = fd;
    return true;
}

bool createTemporaryVideo(const std::string& path, TemporaryFile& out, std::string& error) {
    const size_t slash = path.rfind('/');
    // For "renders/show.mp4" the file is "renders/.show.mp4.<16 hex digits>.part"; the suffix's 22
    // characters and its NUL fit in 24.
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A name already taken is only a collision (or a planted file): try a fresh one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                      static_cast<unsigned long long>(randomBits()));
        if (createExclusiveFile(folder + "." + name + suffix, out, error)) return true;
        // Any failure other than a taken name ends the attempts; after eight taken names, error
        // holds the last attempt's message.
        if (errno != EEXIST) return false;
    }
    return false;
}

bool moveVideoIntoPlace(const std::string& from, const std::string& to, bool overwrite,
                        std::string& error) {
    if (overwrite) {
        std::string reason;
        if (replaceFile(from, to, reason)) return true;
        error = "cannot rename " + from + " to " + to + ": " + reason;
        return false;
    }
    if (renameNoReplace(from, to)) return true;
    // The file may have appeared while the video was rendering.
    if (errno == EEXIST)
        error = to + " appeared during the export; use --overwrite";
    else
        error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
    return false;
}

bool keepPartialVideo(const std::string& from, const std::string& video, std::string& kept,
                      std::string& error) {
    const size_t slash = video.rfind('/');
    size_t dot = video.rfind('.');
    // A dot before the last slash belongs to a folder, so the name has no extension: "a.b/show"
    // gives stem "a.b/show" and an empty extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = video.size();
    const std::string stem = video.substr(0, dot);
    const std::string extension = video.substr(dot);
    for (int n = 1; n <= 99; ++n) {
        // "out/show.mp4" tries "out/show.partial.mp4", then "out/show.partial-2.mp4", and so on up
        // to "-99".
        kept = stem + ".partial" + (n > 1 ? "-" + std::to_string(n) : "") + extension;
        if (renameNoReplace(from, kept)) return true;
        if (errno != EEXIST) {
            error = "cannot rename " + from + " to " + kept + ": " + std::strerror(errno);
            kept.clear();
            return false;
        }
    }
    // kept is cleared so that a failure never leaves behind a name that was not used.
    kept.clear();
    error = "every name " + stem + ".partial*" + extension + " is taken";
    return false;
}

bool copyDirectoryTree(const std::string& from, const std::string& to, std::string& failedPath) {
    // Noted before copying, since afterwards every folder on the way exists.
    const std::string created = firstMissingFolder(to);
    if (copyTree(from, to, failedPath)) return true;
    undoWrite(to, created);
    return false;
}

bool writeFileTree(const std::string& to, const std::vector<FileToWrite>& files,
                   std::string& failedPath) {
    const std::string created = firstMissingFolder(to);
    for (const FileToWrite& file : files) {
        // file.path is relative to `to` and may include folders, so each file's own folder is
        // prepared first.
        const std::string path = to + "/" + file.path;
        const std::string folder = folderOf(path);
        if (!prepareOutputDirectory(folder)) {
            failedPath = folder;
            undoWrite(to, created);
            return false;
        }
        if (!writeWholeFile(path, file.bytes)) {
            failedPath = path;
            undoWrite(to, created);
            return false;
        }
    }
    return true;
}

void removeFileIfPresent(const std::string& path) {
    // Only a regular file is removed, and a failure to remove it is ignored.
    if (pathKind(path) == PathKind::File) removeFile(path);
}

} // namespace velmora
