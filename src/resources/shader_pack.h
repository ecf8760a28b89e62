// The shader pack: shader sources shipped in one scrambled archive, "shaders.pak", read once
// while the configuration loads into an in-memory map from a lowercase '/'-separated key
// (relative to a shader root) to the source text. Lookups go through the locator.
//
// File layout (integers unsigned 32-bit little-endian): the magic "DSPAK01", one unread byte,
// the entry count, then per entry the name length N (at least 1), the data length D, the
// scrambled name and the scrambled data. Names are scrambled with packNameSeed(index), data with
// packDataSeed(key of the name).
//
// Does not: change the map after loading. Writing packs is for the pack tool (writePackBytes).
// Ownership: the map and the roots are process-wide and live until exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

using ShaderPack = std::unordered_map<std::string, std::string>;

// Acts on its first call only: sets the two shader roots and loads the first pack found.
// Logs "[SHADERPACK] Invalid pack: ..." or "[SHADERPACK] Loaded N shaders from ...", the latter
// followed by "[SHADERPACK] Damaged pack: <path> (read R of the C entries it declares)" when
// the pack ends early or holds an impossible entry, and by one line when loose shader files
// newer than the pack are hidden by it.
void initShaderPack(const std::string& baseDir);

// What a load found: the pack file read (empty when there is none), whether it was refused, and
// how many shaders it holds; for a pack that ends early or holds an impossible entry, how many
// entries were read of how many its header declares.
struct ShaderPackLoad {
    std::string path;
    bool invalid = false;
    int32_t count = 0;
    bool damaged = false;
    int32_t entriesRead = 0;
    uint32_t entriesDeclared = 0;
};
// Sets the roots and loads the pack again whatever was loaded before, without logging.
ShaderPackLoad loadShaderPack(const std::string& baseDir);
// Makes the next initShaderPack load the pack again (a show reloaded from its files).
void forgetShaderPack();
// The loose shader files that `pack` hides and that were changed after the pack file was written:
// for every key, the file of that relative path under each of the shader folders (disk only,
// letter case resolved) whose modification time is later than the pack's and whose text differs
// from the packed one. Sorted.
std::vector<std::string> newerShadowedFiles(const ShaderPack& pack, const std::string& packPath,
                                            const std::vector<std::string>& shaderFolders);

const ShaderPack& shaderPack();
// The normalised shader roots (lowercase, '/'-separated, ending in '/'); empty before init.
const std::vector<std::string>& shaderRoots();

// One entry as stored: the name unscrambled but not normalised, the data unscrambled.
struct PackEntry {
    std::string name;
    std::string data;
};

enum class PackStatus {
    Complete,      // every declared entry was read
    Truncated,     // a short, zero-named or overlong entry ended the reading early
    InvalidHeader, // shorter than the header, or the magic differs
};

// Appends the entries in file order. A malformed tail keeps the entries read before it.
PackStatus readPackEntries(const std::vector<uint8_t>& bytes, std::vector<PackEntry>& entries);

// The entry count the header claims; 0 without a header.
uint32_t packDeclaredCount(const std::vector<uint8_t>& bytes);

// Parses pack bytes into the map under normalised keys; a later entry with the same key replaces
// the earlier one. Entries read before a malformed tail are kept. False when the header is invalid.
bool readPackBytes(const std::vector<uint8_t>& bytes, ShaderPack& pack);

// Builds a pack of the entries in the given order. False (out untouched) when a name is empty or
// a length or the count does not fit the format's 32 bits.
bool writePackBytes(const std::vector<PackEntry>& entries, std::vector<uint8_t>& out);

// The keyed XOR keystream; applying it twice restores the bytes.
void scramblePackBytes(uint8_t* data, size_t size, uint32_t seed);
uint32_t packNameSeed(uint32_t index);
uint32_t packDataSeed(const std::string& key);
// Lowercase, every '\\' turned into '/'.
std::string packKeyOf(const std::string& name);

} // namespace velmora
