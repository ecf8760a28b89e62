/*
 * Reads, writes and holds the shader pack. readPackEntries checks the twelve-byte header and walks
 * the entries in file order. It unscrambles each name with its index seed and each data block with
 * a seed taken from the name's key; readPackBytes and loadShaderPack then store the texts under
 * normalised keys. The map, the two shader roots and an initialised flag are function-local
 * statics shared by loadShaderPack, initShaderPack and forgetShaderPack, and since loadShaderPack
 * sets the flag, initShaderPack does nothing again until forgetShaderPack clears it.
 */
#include "resources/shader_pack.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/fs.h"
#include "resources/locator.h"

namespace velmora {

namespace {

constexpr char kMagic[7] = {'D', 'S', 'P', 'A', 'K', '0', '1'};
// Seven magic bytes, one unread byte, then the entry count at offset 8.
constexpr size_t kHeaderSize = 12;
constexpr size_t kEntryHeaderSize = 8;
constexpr uint32_t kK1 = 0x3B7F1C25u;
constexpr uint32_t kK2 = 0x81D4E6A9u;
constexpr uint32_t kGoldenRatio = 0x9E3779B9u;

// Function-local so that nothing depends on the order of static initialisation.
ShaderPack& packStorage() {
    static ShaderPack pack;
    return pack;
}

std::vector<std::string>& rootStorage() {
    static std::vector<std::string> roots;
    return roots;
}

// Assembled byte by byte: the format fixes little-endian and entries are not aligned.
uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint8_t* bytesOf(std::string& text) {
    return reinterpret_cast<uint8_t*>(&text[0]);
}

std::string shaderRootOf(const std::string& root) {
    return packKeyOf(fullPath(joinPath(joinPath(joinPath(root, "assets"), "shaders"), "")));
}

} // namespace

void scramblePackBytes(uint8_t* data, size_t size, uint32_t seed) {
    for (size_t i = 0; i < size; ++i) {
        // The keystream depends only on the byte's index and the seed, never on the data, so
        // running this again with the same seed restores the bytes; the reader and the writer rely
        // on that.
        uint32_t t = (static_cast<uint32_t>(i) * kGoldenRatio) ^ seed ^ kK1;
        t ^= t << 13;
        const uint32_t b = (t ^ (t >> 17)) & 0xFFu;
        // Only the low eight bits of t feed the byte, and the cast truncates b ^ (b << 5) back to
        // eight bits.
        data[i] ^= static_cast<uint8_t>(b ^ (b << 5));
    }
}

uint32_t packNameSeed(uint32_t index) {
    // Names are keyed by position, so an entry moved to another index no longer unscrambles to its
    // name.
    return index ^ kK2;
}

uint32_t packDataSeed(const std::string& key) {
    // A byte-wise xor-then-multiply hash of the key, mixed with kK1 at the end; names that
    // normalise to the same key, such as Fx\A.glsl and fx/a.glsl, share a seed.
    uint32_t hash = 0x811C9DC5u;
    for (char c : key) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x01000193u;
    }
    return hash ^ kK1;
}

std::string packKeyOf(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        // Each char goes through unsigned char so that bytes above 127 reach tolower as valid
        // non-negative values.
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

PackStatus readPackEntries(const std::vector<uint8_t>& bytes, std::vector<PackEntry>& entries) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        return PackStatus::InvalidHeader;
    }
    // The count comes from the file and is not trusted: the loop ends with Truncated as soon as
    // the bytes run out.
    const uint32_t count = readU32(&bytes[8]);
    size_t offset = kHeaderSize;
    for (uint32_t index = 0; index < count; ++index) {
        // offset never passes bytes.size(), so this subtraction cannot wrap.
        if (bytes.size() - offset < kEntryHeaderSize) return PackStatus::Truncated;
        const uint32_t nameSize = readU32(&bytes[offset]);
        const uint32_t dataSize = readU32(&bytes[offset + 4]);
        offset += kEntryHeaderSize;
        // 64-bit sum: two 32-bit lengths from the file must not wrap around the check.
        if (nameSize == 0 || static_cast<uint64_t>(nameSize) + dataSize > bytes.size() - offset) {
            return PackStatus::Truncated;
        }
        const char* cursor = reinterpret_cast<const char*>(&bytes[offset]);
        PackEntry entry;
        entry.name.assign(cursor, nameSize);
        // The name must be unscrambled before the data, because the data seed is derived from the
        // name's key.
        scramblePackBytes(bytesOf(entry.name), nameSize, packNameSeed(index));
        entry.data.assign(cursor + nameSize, dataSize);
        if (dataSize > 0) {
            scramblePackBytes(bytesOf(entry.data), dataSize, packDataSeed(packKeyOf(entry.name)));
        }
        offset += static_cast<size_t>(nameSize) + dataSize;
        entries.push_back(std::move(entry));
    }
    return PackStatus::Complete;
}

uint32_t packDeclaredCount(const std::vector<uint8_t>& bytes) {
    // The magic is not checked here; loadShaderPack calls this only after readPackEntries accepted
    // the header.
    return bytes.size() < kHeaderSize ? 0 : readU32(&bytes[8]);
}

bool readPackBytes(const std::vector<uint8_t>& bytes, ShaderPack& pack) {
    std::vector<PackEntry> entries;
    // A Truncated status still merges the entries read before the damage, and entries already in
    // `pack` stay unless a key repeats.
    if (readPackEntries(bytes, entries) == PackStatus::InvalidHeader) return false;
    for (PackEntry& entry : entries) pack[packKeyOf(entry.name)] = std::move(entry.data);
    return true;
}

bool writePackBytes(const std::vector<PackEntry>& entries, std::vector<uint8_t>& out) {
    constexpr size_t kLimit = std::numeric_limits<uint32_t>::max();
    size_t total = kHeaderSize;
    for (const PackEntry& entry : entries) {
        // Every entry is checked before anything is built, so a refused list leaves `out` as it
        // was.
        if (entry.name.empty() || entry.name.size() > kLimit || entry.data.size() > kLimit) {
            return false;
        }
        total += kEntryHeaderSize + entry.name.size() + entry.data.size();
    }
    if (entries.size() > kLimit) return false;

    std::vector<uint8_t> bytes;
    bytes.reserve(total);
    bytes.insert(bytes.end(), kMagic, kMagic + sizeof kMagic);
    // The byte after the magic, which readers skip.
    bytes.push_back(0);
    appendU32(bytes, static_cast<uint32_t>(entries.size()));
    for (size_t index = 0; index < entries.size(); ++index) {
        const PackEntry& entry = entries[index];
        appendU32(bytes, static_cast<uint32_t>(entry.name.size()));
        appendU32(bytes, static_cast<uint32_t>(entry.data.size()));
        const size_t nameAt = bytes.size();
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        // Written plain, then scrambled in place with the same seeds readPackEntries uses, so the
        // two stay inverse.
        scramblePackBytes(&bytes[nameAt], entry.name.size(),
                          packNameSeed(static_cast<uint32_t>(index)));
        const size_t dataAt = bytes.size();
        bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
        if (!entry.data.empty()) {
            scramblePackBytes(&bytes[dataAt], entry.data.size(),
                              packDataSeed(packKeyOf(entry.name)));
        }
    }
    out = std::move(bytes);
    return true;
}

std::vector<std::string> newerShadowedFiles(const ShaderPack& pack, const std::string& packPath,
                                            const std::vector<std::string>& shaderFolders) {
    std::vector<std::string> newer;
    // Without the pack file there is no time to compare against, so nothing is reported.
    const FileStamp packStamp = fileStamp(packPath);
    if (!packStamp.exists) return newer;
    for (const auto& item : pack) {
        for (const std::string& folder : shaderFolders) {
            const std::string loose =
                resolvePathCase(joinPath(folder, toNativeSeparators(item.first)));
            // A copy that merely got a new time (a checkout, a plain cp) loses no edit.
            const FileStamp stamp = fileStamp(loose);
            if (stamp.exists && stamp.modifiedNs > packStamp.modifiedNs &&
                readTextFile(loose) != item.second)
                newer.push_back(loose);
        }
    }
    // The map's iteration order is unspecified, so sorting makes the result, and the first path
    // logged, repeatable.
    std::sort(newer.begin(), newer.end());
    return newer;
}

const ShaderPack& shaderPack() {
    return packStorage();
}

const std::vector<std::string>& shaderRoots() {
    return rootStorage();
}

namespace {

bool& packInitialised() {
    static bool initialised = false;
    return initialised;
}

} // namespace

ShaderPackLoad loadShaderPack(const std::string& baseDir) {
    ShaderPackLoad load;
    // Set before anything can fail, so a missing or invalid pack is not retried by initShaderPack
    // either.
    packInitialised() = true;
    // Cleared first: with no pack or an invalid one the map stays empty.
    packStorage().clear();
    const std::string resourceRoot = joinPath(baseDir, "DemoSceneResources");
    // Resource root first, then the base directory, the same order as the candidate packs and the
    // folders initShaderPack checks.
    rootStorage() = {shaderRootOf(resourceRoot), shaderRootOf(baseDir)};

    const std::string candidates[] = {
        joinPath(joinPath(resourceRoot, "runtime"), "shaders.pak"),
        joinPath(joinPath(baseDir, "runtime"), "shaders.pak"),
        joinPath(baseDir, "shaders.pak"),
    };
    for (const std::string& candidate : candidates) {
        // The first existing file decides: an invalid pack there ends the search without trying
        // the later candidates.
        if (!fileExists(candidate)) continue;
        load.path = candidate;
        ShaderPack& pack = packStorage();
        const std::vector<uint8_t> bytes = readBinaryFile(candidate);
        std::vector<PackEntry> entries;
        const PackStatus status = readPackEntries(bytes, entries);
        if (status == PackStatus::InvalidHeader) {
            load.invalid = true;
            return load;
        }
        for (PackEntry& entry : entries) pack[packKeyOf(entry.name)] = std::move(entry.data);
        // Counts distinct keys, so it falls below entriesRead when names collide: "A.glsl" and
        // "a.glsl" give count 1 and entriesRead 2.
        load.count = static_cast<int32_t>(pack.size());
        load.damaged = status == PackStatus::Truncated;
        load.entriesRead = static_cast<int32_t>(entries.size());
        load.entriesDeclared = packDeclaredCount(bytes);
        return load;
    }
    return load;
}

void initShaderPack(const std::string& baseDir) {
    if (packInitialised()) return;
    const ShaderPackLoad load = loadShaderPack(baseDir);
    if (load.path.empty()) return;
    if (load.invalid) {
        std::printf("[SHADERPACK] Invalid pack: %s\n", load.path.c_str());
        return;
    }
    std::printf("[SHADERPACK] Loaded %d shaders from %s\n", load.count, load.path.c_str());
    if (load.damaged)
        std::printf("[SHADERPACK] Damaged pack: %s (read %d of the %u entries it declares)\n",
                    load.path.c_str(), load.entriesRead, load.entriesDeclared);
    // An author who edits a loose shader after packing would otherwise watch the old one.
    const std::string shaders = joinPath("assets", "shaders");
    const std::vector<std::string> newer = newerShadowedFiles(
        shaderPack(), load.path,
        {joinPath(joinPath(baseDir, "DemoSceneResources"), shaders), joinPath(baseDir, shaders)});
    if (!newer.empty()) {
        std::printf("[SHADERPACK] %d loose shader file(s) newer than the pack are not played, "
                    "the pack's copies are; first: %s\n",
                    static_cast<int>(newer.size()), newer.front().c_str());
    }
}

void forgetShaderPack() {
    // Only the flag is cleared; the map stays until the next load clears it.
    packInitialised() = false;
}

} // namespace velmora
