// Writes small font files for the font tests into a fresh temporary folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace velmora::test {

// A new empty folder under the test temporary directory.
inline std::string makeTempDir() {
    const std::string dir = makeTempDir("text");
    EXPECT_FALSE(dir.empty());
    return dir;
}

inline void makeDir(const std::string& path) {
    makeDirectory(path);
}

inline void writeFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// An uncompressed 32-bit TGA from RGBA pixels given top row first.
inline void writeTga(const std::string& path, int32_t width, int32_t height,
                     const std::vector<uint8_t>& rgbaTopFirst) {
    std::string bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // top-left origin, 8 alpha bits
    for (size_t i = 0; i + 3 < rgbaTopFirst.size(); i += 4) {
        bytes += static_cast<char>(rgbaTopFirst[i + 2]);
        bytes += static_cast<char>(rgbaTopFirst[i + 1]);
        bytes += static_cast<char>(rgbaTopFirst[i + 0]);
        bytes += static_cast<char>(rgbaTopFirst[i + 3]);
    }
    writeFile(path, bytes);
}

// A width x height picture, every pixel opaque white.
inline std::vector<uint8_t> solidWhite(int32_t width, int32_t height) {
    return std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255);
}

} // namespace velmora::test
