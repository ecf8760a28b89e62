// The file watch: which stamps become the reference when the watched list is replaced, and a save
// that lands between a change being taken and the files being watched again.
#include "platform/file_watch.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// An empty folder of the test's own.
std::string tempDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                      (std::string("velmora_watch_") + test->name());
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return std::filesystem::create_directories(dir, error) ? dir.generic_string() : std::string();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Waits up to ten seconds for the watch to hand over a change.
bool changeReported(FileWatch& watch, std::vector<std::string>& changed) {
    for (int i = 0; i < 200; ++i) {
        if (takeFileChanges(watch, changed)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(FileWatch, ReplacingTheListKeepsEarlierStampsAndTakesTheGivenOnes) {
    const std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::string a = dir + "/a.txt", b = dir + "/b.txt", c = dir + "/c.txt";
    writeText(a, "1");
    writeText(b, "1");
    FileWatch watch;
    setWatchedFiles(watch, {a});
    const FileStamp before = fileStamp(a);
    EXPECT_EQ(watch.stamps[0], before);

    // Saved while the show is read: the reference stays the stamp from before the reading.
    writeText(a, "22");
    writeText(b, "22");
    const FileStamp givenC = fileStamp(c); // does not exist yet
    writeText(c, "333");
    setWatchedFiles(watch, {b, a, c}, {{c, givenC}});
    ASSERT_EQ(watch.paths.size(), 3u);
    EXPECT_EQ(watch.stamps[0], fileStamp(b)); // new to the list: stamped now
    EXPECT_EQ(watch.stamps[1], before);
    EXPECT_NE(watch.stamps[1], fileStamp(a));
    EXPECT_EQ(watch.stamps[2], givenC);
    EXPECT_FALSE(watch.stamps[2].exists);
}

TEST(FileWatch, ASaveLandingWhileTheChangedFilesAreReadIsReportedAgain) {
    const std::string dir = tempDir();
    ASSERT_FALSE(dir.empty());
    const std::string path = dir + "/config.json";
    writeText(path, "{}");
    FileWatch watch;
    startFileWatch(watch, {path});
    std::vector<std::string> changed;

    writeText(path, "{ \"first\": 1 }");
    ASSERT_TRUE(changeReported(watch, changed));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0], path);
    // The player reads the file now; a second save lands before it watches the files again.
    writeText(path, "{ \"second\": 22 }");
    setWatchedFiles(watch, {path});
    EXPECT_TRUE(changeReported(watch, changed));
    EXPECT_EQ(changed, std::vector<std::string>{path});
    stopFileWatch(watch);
}

} // namespace
} // namespace velmora
