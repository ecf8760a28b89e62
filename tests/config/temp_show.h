// A show folder made up on the fly under the test temporary directory, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace velmora {

struct TempShow {
    std::string dir;

    TempShow() {
        dir = test::makeTempDir("config");
        EXPECT_FALSE(dir.empty()) << "cannot create a temporary show folder";
    }
    ~TempShow() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    TempShow(const TempShow&) = delete;
    TempShow& operator=(const TempShow&) = delete;

    // Writes a file at a '/'-separated path relative to the show, creating its folders.
    std::string write(const std::string& rel, const std::string& text) const {
        std::filesystem::path path = std::filesystem::path(dir) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

} // namespace velmora
