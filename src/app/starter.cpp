/*
 * Writes a new show into a new or empty folder by copying the starter template. The template is
 * looked for next to the executable, then under ../share/velmora, and is accepted only if it has a
 * config.json. readStarterSharedFiles reads the template into memory but leaves out the starter's
 * own config and effect. shellQuoted makes the printed play command usable in a shell.
 */
#include "app/starter.h"

#include <cstdio>
#include <utility>

#include "platform/fs.h"
#include "platform/output_dir.h"

namespace velmora {

namespace {

// Relative to the executable's folder and to ../share/velmora.
constexpr const char* kTemplateName = "templates/starter";
// The template's own effect and config, which only the starter show wants.
constexpr const char* kStarterOwnFiles[] = {"config.json", "assets/shaders/first"};

// Appends "/" unless the path already ends in one or is empty, so "" stays "".
std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

// Walks the tree depth first, with paths relative to root joined by "/". An own file or folder is
// matched by its exact relative path, so the whole "assets/shaders/first" folder is skipped. Each
// file is read whole in 64 KiB chunks. If a file cannot be opened or read, its path is put in
// failed and the walk stops.
bool readTree(const std::string& root, const std::string& relative, std::vector<FileToWrite>& out,
              std::string& failed) {
    for (const DirEntry& entry : listDirectory(relative.empty() ? root : root + "/" + relative)) {
        const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        bool own = false;
        for (const char* name : kStarterOwnFiles) own = own || path == name;
        if (own) continue;
        if (entry.isDirectory) {
            if (!readTree(root, path, out, failed)) return false;
            continue;
        }
        std::FILE* file = openFile(root + "/" + path, "rb");
        if (file == nullptr) {
            failed = root + "/" + path;
            return false;
        }
        std::string bytes;
        char buffer[65536];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        const bool ok = !std::ferror(file);
        std::fclose(file);
        if (!ok) {
            failed = root + "/" + path;
            return false;
        }
        out.push_back({path, std::move(bytes)});
    }
    return true;
}

} // namespace

// Returns plain paths as they are; anything else is put in single quotes, e.g. "my
// show/config.json" becomes 'my show/config.json', it's becomes 'it'\''s', and an empty path
// becomes ''.
std::string shellQuoted(const std::string& path) {
    const bool plain =
        !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                "abcdefghijklmnopqrstuvwxyz"
                                                "0123456789_-+./,:@%=") == std::string::npos;
    if (plain) return path;
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> starterTemplateCandidates(const std::string& executableDir) {
    const std::string exe = withSlash(executableDir);
    return {exe + kTemplateName, exe + "../share/velmora/" + kTemplateName};
}

// Takes the first candidate whose config.json is a regular file, or returns empty when none is.
std::string findStarterTemplate() {
    for (const std::string& candidate : starterTemplateCandidates(executableDirectory())) {
        if (pathKind(candidate + "/config.json") == PathKind::File) return candidate;
    }
    return std::string();
}

bool readStarterSharedFiles(const std::string& templateDir, std::vector<FileToWrite>& out,
                            std::string& failed) {
    return readTree(templateDir, "", out, failed);
}

// A path that does not exist passes; only a file, another kind of entry or a non-empty folder is
// refused.
std::string newShowFolderProblem(const std::string& dir) {
    const PathKind kind = pathKind(dir);
    // Never mix a new show into someone's work: only a new or an empty folder is filled.
    if (kind == PathKind::File || kind == PathKind::Other) return "Not a folder: " + dir;
    if (kind == PathKind::Directory && !listDirectory(dir).empty())
        return "Not an empty folder: " + dir;
    return std::string();
}

int createStarterShow(const std::string& dir) {
    const std::string problem = newShowFolderProblem(dir);
    if (!problem.empty()) {
        std::printf("[ERROR] %s\n", problem.c_str());
        return 1;
    }
    const std::string source = findStarterTemplate();
    if (source.empty()) {
        std::printf("[ERROR] Starter template not found next to the player or in "
                    "../share/velmora/%s\n",
                    kTemplateName);
        return 1;
    }
    std::string failed;
    if (!copyDirectoryTree(source, dir, failed)) {
        std::printf("[ERROR] Cannot write the starter show: %s\n", failed.c_str());
        return 1;
    }
    std::printf("[NEW] Starter show written to %s (from %s)\n", dir.c_str(), source.c_str());
    // The command shown is the folder's config.json, quoted for a shell.
    std::printf("[NEW] Play it: velmora-player %s\n",
                shellQuoted(withSlash(dir) + "config.json").c_str());
    return 0;
}

} // namespace velmora
