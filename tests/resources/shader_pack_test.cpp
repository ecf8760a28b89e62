/*
 * Covers the pack format below the locator: the keystream, a golden pack read and rewritten byte
 * for byte, malformed input read as far as it stays sound, and the writer's refusals.
 * handBuiltPack and appendU32 build packs by hand; its second argument overrides the stored entry
 * count. readPackEntries keeps raw names and order and returns a status; readPackBytes keys
 * entries by normalised name and fails only on a bad header. newerShadowedFiles compares loose
 * files with the pack by time and text.
 */
#include "resources/shader_pack.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/temp_tree.h"

namespace velmora {
namespace {

// One entry named "Dir\A.frag" holding "void main(){}", computed independently of this code.
const std::vector<uint8_t> kGoldenPack = {
    0x44, 0x53, 0x50, 0x41, 0x4B, 0x30, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,
    0x00, 0x0D, 0x00, 0x00, 0x00, 0x15, 0x21, 0x11, 0xE7, 0x74, 0xA1, 0xC2, 0x0E, 0xD9, 0x36,
    0x81, 0x81, 0xAC, 0x79, 0xB3, 0x44, 0x63, 0xB3, 0x70, 0xDF, 0x62, 0x41, 0x60};

// Scrambling zeros exposes the raw keystream. Scrambling again restores the zeros, so the same
// call both hides and reveals. Name seeds depend on the entry's index, data seeds on its name.
TEST(PackKeystream, MatchesKnownBytesAndUndoesItself) {
    struct Case {
        const char* name;
        uint32_t seed;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"first name", packNameSeed(0), {0x51, 0x48, 0x63, 0xBB, 0x35, 0x8F, 0xA4, 0x7C}},
        {"fourth name", packNameSeed(3), {0x32, 0x2B, 0x00, 0xD8, 0x56, 0xEC, 0xC7, 0x1F}},
        {"data of a.frag",
         packDataSeed("a.frag"),
         {0x7A, 0x63, 0x48, 0x90, 0x1E, 0xA4, 0x8F, 0x57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(c.stream.size(), 0);
        scramblePackBytes(bytes.data(), bytes.size(), c.seed);
        EXPECT_EQ(bytes, c.stream);
        scramblePackBytes(bytes.data(), bytes.size(), c.seed);
        EXPECT_EQ(bytes, std::vector<uint8_t>(c.stream.size(), 0));
    }
}

TEST(PackFormat, GoldenPackReadsAndIsWrittenByteForByte) {
    ShaderPack pack;
    ASSERT_TRUE(readPackBytes(kGoldenPack, pack));
    // The reader turns the stored name into its key: lower case, '/' separators.
    EXPECT_EQ(pack, (ShaderPack{{"dir/a.frag", "void main(){}"}}));

    std::vector<uint8_t> written;
    // The writer stores the name as given, so only the original spelling reproduces the golden
    // bytes.
    ASSERT_TRUE(writePackBytes({{"Dir\\A.frag", "void main(){}"}}, written));
    EXPECT_EQ(written, kGoldenPack);
}

std::vector<uint8_t> withByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> appended(std::vector<uint8_t> bytes, const std::vector<uint8_t>& tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// An entry begins with the name size, then the data size, each a u32.
std::vector<uint8_t> entryHeader(uint32_t nameSize, uint32_t dataSize) {
    std::vector<uint8_t> bytes;
    appendU32(bytes, nameSize);
    appendU32(bytes, dataSize);
    return bytes;
}

// readPackBytes succeeds on any status but InvalidHeader and keeps the entries read before the
// damage, so each case checks both the status and the partial map.
TEST(PackFormat, MalformedPacksKeepTheEntriesBeforeTheDamage) {
    const std::vector<std::pair<std::string, std::string>> three = {
        {"a.frag", "A"}, {"b.frag", "BB"}, {"c.frag", "CCC"}};
    const ShaderPack allThree = {{"a.frag", "A"}, {"b.frag", "BB"}, {"c.frag", "CCC"}};
    const ShaderPack firstTwo = {{"a.frag", "A"}, {"b.frag", "BB"}};
    const std::vector<uint8_t> full = handBuiltPack(three);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        PackStatus status;
        ShaderPack expected;
    };
    // Cutting to 11 bytes fails the header but 12 gives Truncated, so the header is 12 bytes and
    // byte 7 goes unchecked. Count 0 reads nothing, even with entries after it. Count 10 or 4
    // reads all three, then hits the end or a 3-byte stub shorter than the 8-byte entry header. A
    // zero name length is treated as damage. 0xFFFFFFFF + 0x10 would wrap to 0x0F in 32 bits, yet
    // it must still count as running past the end. Bytes after the last counted entry are ignored.
    const Case cases[] = {
        {"empty file", {}, PackStatus::InvalidHeader, {}},
        {"shorter than the header", cut(kGoldenPack, 11), PackStatus::InvalidHeader, {}},
        {"wrong first magic byte", withByte(kGoldenPack, 0, 'X'), PackStatus::InvalidHeader, {}},
        {"wrong last magic byte", withByte(kGoldenPack, 6, '2'), PackStatus::InvalidHeader, {}},
        {"byte after the magic is not read",
         withByte(kGoldenPack, 7, 0xFF),
         PackStatus::Complete,
         {{"dir/a.frag", "void main(){}"}}},
        {"count zero ignores what follows", handBuiltPack(three, 0), PackStatus::Complete, {}},
        {"header only", cut(full, 12), PackStatus::Truncated, {}},
        {"count larger than the entries", handBuiltPack(three, 10), PackStatus::Truncated,
         allThree},
        {"entry header cut short", appended(handBuiltPack(three, 4), {1, 0, 0}),
         PackStatus::Truncated, allThree},
        {"zero name length",
         appended(handBuiltPack({three[0], three[1]}, 3),
                  appended(entryHeader(0, 3), {'x', 'y', 'z'})),
         PackStatus::Truncated, firstTwo},
        {"last entry runs past the end", cut(full, full.size() - 1), PackStatus::Truncated,
         firstTwo},
        {"lengths that would wrap a 32-bit sum",
         appended(handBuiltPack({three[0], three[1]}, 3), entryHeader(0xFFFFFFFFu, 0x10u)),
         PackStatus::Truncated, firstTwo},
        {"maximal lengths",
         appended(handBuiltPack({}, 1), entryHeader(0xFFFFFFFFu, 0xFFFFFFFFu)),
         PackStatus::Truncated,
         {}},
        {"trailing bytes after the last entry", appended(full, {9, 9, 9}), PackStatus::Complete,
         allThree},
        {"names differing in letter case: the later wins",
         handBuiltPack({{"Dup.frag", "first"}, {"DUP.FRAG", "second"}}),
         PackStatus::Complete,
         {{"dup.frag", "second"}}},
        {"backslashes and capitals are normalised",
         handBuiltPack({{"Glitch\\Sub\\CRTTube.FRAG", "x"}}),
         PackStatus::Complete,
         {{"glitch/sub/crttube.frag", "x"}}},
        {"empty data and embedded zero bytes stay",
         handBuiltPack({{"empty.frag", ""}, {"zero.frag", std::string("a\0b", 3)}}),
         PackStatus::Complete,
         {{"empty.frag", ""}, {"zero.frag", std::string("a\0b", 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PackEntry> entries;
        EXPECT_EQ(readPackEntries(c.bytes, entries), c.status);
        ShaderPack pack;
        EXPECT_EQ(readPackBytes(c.bytes, pack), c.status != PackStatus::InvalidHeader);
        EXPECT_EQ(pack, c.expected);
    }
}

// Unlike readPackBytes, entries keep their stored spelling and file order.
TEST(PackFormat, EntriesKeepTheirStoredNamesAndOrder) {
    std::vector<PackEntry> entries;
    ASSERT_EQ(
        readPackEntries(handBuiltPack({{"Zeta\\B.frag", "b"}, {"alpha/A.frag", "a"}}), entries),
        PackStatus::Complete);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Zeta\\B.frag");
    EXPECT_EQ(entries[0].data, "b");
    EXPECT_EQ(entries[1].name, "alpha/A.frag");
    EXPECT_EQ(entries[1].data, "a");
}

TEST(PackFormat, WriterRefusesAnEmptyNameAndLeavesTheOutputAlone) {
    std::vector<uint8_t> out = {1, 2, 3};
    // The first entry is valid, yet one empty name fails the whole write and leaves out untouched.
    EXPECT_FALSE(writePackBytes({{"a.frag", "x"}, {"", "y"}}, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Loose files hidden by a pack are reported only when an edit of them would be lost: newer than
// the pack and different from the packed text, in either shader folder, letter case resolved.
TEST(PackShadow, ListsTheLooseFilesEditedAfterPacking) {
    using FileTime = std::filesystem::file_time_type;
    // Each case uses its own tree. The loose file's time is set relative to the pack file's, and
    // the result is compared with the path tree.write returned.
    struct Case {
        const char* name;
        const char* loose; // relative to the show's folder
        const char* text;
        int secondsAfterPack; // the loose file's time relative to the pack's
        bool listed;
    };
    const Case cases[] = {
        {"edited after packing", "assets/shaders/wave/Wave.frag", "edited", 60, true},
        {"older than the pack", "assets/shaders/wave/Wave.frag", "edited", -60, false},
        {"newer but unchanged", "assets/shaders/wave/Wave.frag", "packed wave", 60, false},
        {"in the resources folder", "DemoSceneResources/assets/shaders/wave/Wave.frag", "edited",
         60, true},
        {"not in the pack", "assets/shaders/other/Other.frag", "edited", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        // The loose "wave/Wave.frag" reaches the key "wave/wave.frag" only because letter case is
        // resolved.
        ShaderPack pack = {{"wave/wave.frag", "packed wave"}};
        const std::string packPath = tree.write("runtime/shaders.pak", "pack");
        const std::string loose = tree.write(c.loose, c.text);
        const FileTime packTime = std::filesystem::last_write_time(packPath);
        std::filesystem::last_write_time(loose,
                                         packTime + std::chrono::seconds(c.secondsAfterPack));

        const std::vector<std::string> newer = newerShadowedFiles(
            pack, packPath,
            {tree.path("DemoSceneResources/assets/shaders"), tree.path("assets/shaders")});
        EXPECT_EQ(newer, c.listed ? std::vector<std::string>{loose} : std::vector<std::string>{});
    }
}

// The loose file differs from the packed text, but with no pack file at that path nothing is
// listed.
TEST(PackShadow, NothingIsListedWithoutAPackFile) {
    TempTree tree;
    tree.write("assets/shaders/wave/Wave.frag", "edited");
    EXPECT_TRUE(newerShadowedFiles({{"wave/wave.frag", "packed"}}, tree.path("shaders.pak"),
                                   {tree.path("assets/shaders")})
                    .empty());
}

} // namespace
} // namespace velmora
