#include "app/starter.h"

#include <cstdio>

#include "platform/fs.h"
#include "platform/output_dir.h"

namespace velmora {

namespace {

constexpr const char* kTemplateName = "templates/starter";

std::string withSlash(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}

// The path as a shell reads it back: unchanged when it is plain, else in single quotes.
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

} // namespace

std::vector<std::string> starterTemplateCandidates(const std::string& executableDir) {
    const std::string exe = withSlash(executableDir);
    return {exe + kTemplateName, exe + "../share/velmora/" + kTemplateName};
}

int createStarterShow(const std::string& dir) {
    const PathKind kind = pathKind(dir);
    // Never mix the starter into someone's work: only a new or an empty folder is filled.
    if (kind == PathKind::File || kind == PathKind::Other) {
        std::printf("[ERROR] Not a folder: %s\n", dir.c_str());
        return 1;
    }
    if (kind == PathKind::Directory && !listDirectory(dir).empty()) {
        std::printf("[ERROR] Not an empty folder: %s\n", dir.c_str());
        return 1;
    }
    std::string source;
    for (const std::string& candidate : starterTemplateCandidates(executableDirectory())) {
        if (pathKind(candidate + "/config.json") == PathKind::File) {
            source = candidate;
            break;
        }
    }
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
    std::printf("[NEW] Play it: velmora-player %s\n",
                shellQuoted(withSlash(dir) + "config.json").c_str());
    return 0;
}

} // namespace velmora
