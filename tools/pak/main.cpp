// velmora-pak: builds a shader pack from a shader folder, lists a pack, and unpacks one.
//
//   velmora-pak create OUT.pak DIR    every file under DIR, keyed by its path relative to DIR
//   velmora-pak list PACK             one line per entry: its name and its size in bytes
//   velmora-pak extract PACK DIR      the entries as plain files under DIR
//   velmora-pak --help | --version
//
// Unlike the player, this is a command-line tool: results go to standard output, problems to
// standard error, and the exit code says whether everything worked (0), something failed (1) or
// the command line was wrong (2). Extraction never writes outside DIR: a name that is absolute
// or climbs out with ".." is refused, and nothing is written through a symbolic link.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "platform/console.h"
#include "resources/shader_pack.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void printUsage(std::FILE* stream) {
    std::fprintf(stream, "usage:\n"
                         "  velmora-pak create OUT.pak DIR   pack every file under DIR\n"
                         "  velmora-pak list PACK            list the entries and their sizes\n"
                         "  velmora-pak extract PACK DIR     write the entries as files under "
                         "DIR\n"
                         "  velmora-pak -h | --help | --version\n");
}

// Reads a whole file; false when it is not a readable regular file.
bool readWholeFile(const fs::path& path, std::string& out) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

uint32_t declaredCount(const std::vector<uint8_t>& bytes) {
    return static_cast<uint32_t>(bytes[8]) | (static_cast<uint32_t>(bytes[9]) << 8) |
           (static_cast<uint32_t>(bytes[10]) << 16) | (static_cast<uint32_t>(bytes[11]) << 24);
}

// Loads the entries of a pack, explaining any problem on standard error. A truncated pack
// still yields the entries before the damage; the result then says it failed.
bool loadPack(const std::string& packPath, std::vector<velmora::PackEntry>& entries) {
    std::string contents;
    if (!readWholeFile(fs::u8path(packPath), contents)) {
        std::fprintf(stderr, "velmora-pak: cannot read %s\n", packPath.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes(contents.begin(), contents.end());
    switch (velmora::readPackEntries(bytes, entries)) {
    case velmora::PackStatus::Complete:
        return true;
    case velmora::PackStatus::InvalidHeader:
        std::fprintf(stderr, "velmora-pak: %s is not a shader pack (too short or wrong magic)\n",
                     packPath.c_str());
        return false;
    case velmora::PackStatus::Truncated:
        std::fprintf(stderr, "velmora-pak: %s is truncated or damaged: read %zu of %u entries\n",
                     packPath.c_str(), entries.size(), declaredCount(bytes));
        return false;
    }
    return false;
}

// Why a stored name may not be written under the target folder; nullptr when it may.
const char* unsafeNameReason(const std::string& name) {
    if (name.empty()) return "it has no file name";
    if (name.find('\0') != std::string::npos) return "it holds a NUL byte";
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path[0] == '/') return "it is an absolute path";
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        return "it is an absolute path";
    }
    if (path.back() == '/') return "it names a folder, not a file";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        if (path.compare(pos, end - pos, "..") == 0) return "it leaves the target folder";
        pos = end + 1;
    }
    return nullptr;
}

// Writes one entry under root, creating folders on the way. Existing symbolic links are never
// followed, so a link left in the target folder cannot redirect the write elsewhere.
bool writeEntry(const fs::path& root, const std::string& name, const std::string& data) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= relative.size()) {
        size_t end = relative.find('/', pos);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(pos, end - pos);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        pos = end + 1;
    }
    if (parts.empty()) {
        std::fprintf(stderr, "velmora-pak: refusing entry \"%s\": it has no file name\n",
                     name.c_str());
        return false;
    }

    fs::path target = root;
    std::error_code error;
    for (size_t i = 0; i < parts.size(); ++i) {
        target /= fs::u8path(parts[i]);
        const fs::file_status status = fs::symlink_status(target, error);
        if (fs::is_symlink(status)) {
            std::fprintf(stderr, "velmora-pak: refusing entry \"%s\": %s is a symbolic link\n",
                         name.c_str(), target.u8string().c_str());
            return false;
        }
        const bool last = i + 1 == parts.size();
        if (last) break;
        if (!fs::exists(status) && !fs::create_directory(target, error) && error) {
            std::fprintf(stderr, "velmora-pak: cannot create folder %s\n",
                         target.u8string().c_str());
            return false;
        }
        if (!fs::is_directory(fs::symlink_status(target, error))) {
            std::fprintf(stderr, "velmora-pak: cannot write entry \"%s\": %s is not a folder\n",
                         name.c_str(), target.u8string().c_str());
            return false;
        }
    }
    if (fs::is_directory(fs::symlink_status(target, error))) {
        std::fprintf(stderr, "velmora-pak: cannot write entry \"%s\": %s is a folder\n",
                     name.c_str(), target.u8string().c_str());
        return false;
    }
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "velmora-pak: cannot write %s\n", target.u8string().c_str());
        return false;
    }
    return true;
}

int createPack(const std::string& outPath, const std::string& dirPath) {
    const fs::path dir = fs::u8path(dirPath);
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        std::fprintf(stderr, "velmora-pak: %s is not a folder\n", dirPath.c_str());
        return kExitFailed;
    }
    // A pack written into the folder it packs must not end up inside a later pack of itself.
    const fs::path outCanonical = fs::weakly_canonical(fs::u8path(outPath), error);

    std::vector<std::string> names;
    fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        if (!it->is_regular_file(statusError)) continue;
        if (fs::weakly_canonical(it->path(), statusError) == outCanonical) continue;
        names.push_back(it->path().lexically_relative(dir).generic_u8string());
    }
    if (error) {
        std::fprintf(stderr, "velmora-pak: cannot list %s: %s\n", dirPath.c_str(),
                     error.message().c_str());
        return kExitFailed;
    }
    std::sort(names.begin(), names.end());

    std::vector<velmora::PackEntry> entries;
    std::unordered_map<std::string, std::string> byKey;
    for (const std::string& name : names) {
        velmora::PackEntry entry;
        entry.name = name;
        if (!readWholeFile(dir / fs::u8path(name), entry.data)) {
            std::fprintf(stderr, "velmora-pak: cannot read %s\n",
                         (dir / fs::u8path(name)).u8string().c_str());
            return kExitFailed;
        }
        auto [previous, inserted] = byKey.emplace(velmora::packKeyOf(name), name);
        if (!inserted) {
            std::fprintf(stderr,
                         "velmora-pak: warning: %s and %s differ only in letter case; the "
                         "player uses %s\n",
                         previous->second.c_str(), name.c_str(), name.c_str());
            previous->second = name;
        }
        entries.push_back(std::move(entry));
    }

    std::vector<uint8_t> bytes;
    if (!velmora::writePackBytes(entries, bytes)) {
        std::fprintf(stderr,
                     "velmora-pak: a file or the number of files is too large for a pack\n");
        return kExitFailed;
    }
    // A show has no runtime/ folder until its first pack: make it, as the README's recipe expects.
    const fs::path outFolder = fs::u8path(outPath).parent_path();
    std::error_code folderError;
    if (!outFolder.empty()) fs::create_directories(outFolder, folderError);
    std::ofstream out(fs::u8path(outPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "velmora-pak: cannot write %s\n", outPath.c_str());
        return kExitFailed;
    }
    std::printf("packed %zu files into %s\n", entries.size(), outPath.c_str());
    return kExitOk;
}

int listPack(const std::string& packPath) {
    std::vector<velmora::PackEntry> entries;
    const bool complete = loadPack(packPath, entries);
    for (const velmora::PackEntry& entry : entries) {
        std::printf("%s %zu\n", entry.name.c_str(), entry.data.size());
    }
    return complete ? kExitOk : kExitFailed;
}

int extractPack(const std::string& packPath, const std::string& dirPath) {
    std::vector<velmora::PackEntry> entries;
    bool ok = loadPack(packPath, entries);
    if (entries.empty() && !ok) return kExitFailed;

    std::error_code error;
    const fs::path dir = fs::u8path(dirPath);
    fs::create_directories(dir, error);
    if (!fs::is_directory(dir, error)) {
        std::fprintf(stderr, "velmora-pak: cannot create folder %s\n", dirPath.c_str());
        return kExitFailed;
    }
    size_t written = 0;
    for (const velmora::PackEntry& entry : entries) {
        if (const char* reason = unsafeNameReason(entry.name)) {
            std::fprintf(stderr, "velmora-pak: refusing entry \"%s\": %s\n", entry.name.c_str(),
                         reason);
            ok = false;
            continue;
        }
        if (!writeEntry(dir, entry.name, entry.data)) {
            ok = false;
            continue;
        }
        ++written;
    }
    std::printf("extracted %zu of %zu entries into %s\n", written, entries.size(), dirPath.c_str());
    return ok ? kExitOk : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    velmora::prepareConsole();
    // UTF-8 on every system; paths become fs::path through u8path for the same reason.
    const std::vector<std::string> all = velmora::commandLineArguments(argc, argv);
    const std::vector<std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        printUsage(stdout);
        return kExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("velmora-pak %s\n", VELMORA_VERSION);
        return kExitOk;
    }
    if (args.size() == 3 && args[0] == "create") return createPack(args[1], args[2]);
    if (args.size() == 2 && args[0] == "list") return listPack(args[1]);
    if (args.size() == 3 && args[0] == "extract") return extractPack(args[1], args[2]);
    printUsage(stderr);
    return kExitUsage;
}
