// Test helpers: a folder tree made up on the fly under the test temporary directory (removed
// afterwards), and shader packs laid out byte by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "resources/shader_pack.h"
#include "support/temp_dir.h"

namespace velmora {

struct TempTree {
    std::string dir;

    TempTree() {
        dir = test::makeTempDir("resources");
        EXPECT_FALSE(dir.empty()) << "cannot create a temporary folder";
    }
    ~TempTree() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    std::string path(const std::string& rel) const { return dir + "/" + rel; }

    // Writes a file at a '/'-separated path relative to the tree, creating its folders.
    std::string write(const std::string& rel, const std::string& bytes) const {
        const std::filesystem::path file = path(rel);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        return write(rel, std::string(bytes.begin(), bytes.end()));
    }
    std::string makeDir(const std::string& rel) const {
        std::filesystem::create_directories(path(rel));
        return path(rel);
    }
};

inline void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A pack header declaring `count` entries, then the entries as given, scrambled with the
// index and key seeds. Laid out here rather than by the writer, so tests of the reader do not
// lean on the writer.
inline std::vector<uint8_t>
handBuiltPack(const std::vector<std::pair<std::string, std::string>>& entries, uint32_t count) {
    std::vector<uint8_t> bytes = {'D', 'S', 'P', 'A', 'K', '0', '1', 0};
    appendU32(bytes, count);
    uint32_t index = 0;
    for (const auto& [name, data] : entries) {
        appendU32(bytes, static_cast<uint32_t>(name.size()));
        appendU32(bytes, static_cast<uint32_t>(data.size()));
        std::string scrambledName = name;
        scramblePackBytes(reinterpret_cast<uint8_t*>(&scrambledName[0]), name.size(),
                          packNameSeed(index++));
        std::string scrambledData = data;
        scramblePackBytes(reinterpret_cast<uint8_t*>(&scrambledData[0]), data.size(),
                          packDataSeed(packKeyOf(name)));
        bytes.insert(bytes.end(), scrambledName.begin(), scrambledName.end());
        bytes.insert(bytes.end(), scrambledData.begin(), scrambledData.end());
    }
    return bytes;
}

inline std::vector<uint8_t>
handBuiltPack(const std::vector<std::pair<std::string, std::string>>& entries) {
    return handBuiltPack(entries, static_cast<uint32_t>(entries.size()));
}

} // namespace velmora
