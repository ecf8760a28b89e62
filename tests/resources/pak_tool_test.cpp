// The pack tool, run as a separate process the way a demo maker runs it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/shader_pack.h"
#include "resources/temp_tree.h"
#include "support/player_process.h"
#include "support/system.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// stdout arrives as separate lines and is rejoined with a '\n' after each; exitCode stays -1
// unless the run sets it.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps CR bytes; a missing file gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The tool runs with the temporary tree as its working folder, with no extra environment passed.
RunResult runPak(const TempTree& tree, const std::vector<std::string>& args) {
    const test::PlayerRun run = test::runProgram(VELMORA_PAK_TOOL, args, {}, tree.dir);
    RunResult result;
    result.exitCode = run.exitCode;
    for (const std::string& line : run.lines) result.out += line + "\n";
    result.err = run.errorOutput;
    return result;
}

TEST(PakTool, CreateListExtractRoundTrip) {
    TempTree tree;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"rotozoom/OldSchoolRotozoom.frag", "void main() { rotozoom(); }\n"},
        {"Text/LowerThird.frag", "lower third\r\n"},
        {"common/Fullscreen.vert", "vertex"},
        {"empty.frag", ""},
        {"bin.frag", std::string("a\0b\xff", 4)},
    };
    for (const auto& [name, data] : files) tree.write("src/" + name, data);

    // Written into the folder it packs: a second run must not pack the first run's output.
    const std::string pack = tree.path("src/shaders.pak");
    // On the second run shaders.pak already lies in src; the five-entry comparison below shows it
    // was not packed.
    for (int run = 0; run < 2; ++run) {
        const RunResult created = runPak(tree, {"create", pack, tree.path("src")});
        ASSERT_EQ(created.exitCode, 0) << created.err;
        EXPECT_EQ(created.err, "");
    }
    const std::string bytes = readAll(pack);

    ShaderPack loaded;
    ASSERT_TRUE(readPackBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), loaded));
    ShaderPack expected;
    // The reader returns entries under their keys, so the expectation is built with packKeyOf too.
    for (const auto& [name, data] : files) expected[packKeyOf(name)] = data;
    EXPECT_EQ(loaded, expected);

    const RunResult listed = runPak(tree, {"list", pack});
    EXPECT_EQ(listed.exitCode, 0);
    // Each stored name keeps its case and is followed by its data size, sorted by bytes, so
    // "Text/" precedes lower-case names. "lower third\r\n" is 13 bytes because the CR stays.
    EXPECT_EQ(listed.out, "Text/LowerThird.frag 13\n"
                          "bin.frag 4\n"
                          "common/Fullscreen.vert 6\n"
                          "empty.frag 0\n"
                          "rotozoom/OldSchoolRotozoom.frag 28\n");

    const RunResult extracted = runPak(tree, {"extract", pack, tree.path("out")});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        // Extraction restores the stored names, not the lower-cased keys, with byte-exact contents
        // including the zero byte and 0xff.
        EXPECT_TRUE(fs::is_regular_file(tree.path("out/" + name)));
        EXPECT_EQ(readAll(tree.path("out/" + name)), data);
    }

    // The same folder packs to the same bytes.
    ASSERT_EQ(runPak(tree, {"create", tree.path("again.pak"), tree.path("out")}).exitCode, 0);
    // The extracted copy lives in another folder with fresh file times, yet packs to identical
    // bytes.
    EXPECT_EQ(readAll(tree.path("again.pak")), bytes);
}

// A fresh show has no runtime/ folder yet; create makes the pack's folder as it goes.
TEST(PakTool, CreateMakesTheFolderOfThePack) {
    TempTree tree;
    tree.write("show/assets/shaders/first/First.frag", "first");
    const std::string pack = tree.path("show/runtime/shaders.pak");
    const RunResult created = runPak(tree, {"create", pack, tree.path("show/assets/shaders")});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const RunResult listed = runPak(tree, {"list", pack});
    EXPECT_EQ(listed.out, "first/First.frag 5\n");

    // A pack path below a file still fails cleanly.
    tree.write("show/plain", "file");
    const RunResult blocked =
        runPak(tree, {"create", tree.path("show/plain/shaders.pak"), tree.path("show/assets")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.err.find("cannot write"), std::string::npos) << blocked.err;
}

TEST(PakTool, ExtractNeverWritesOutsideTheTargetFolder) {
    TempTree tree;
    const std::string outside = tree.makeDir("outside");
    fs::create_directories(tree.path("out"));
    // A link planted in the target folder; Windows gives no link without a privilege, and there
    // the entry through it is an ordinary one.
    const bool linked = test::makeSymlink(outside, tree.path("out/link"));
    ASSERT_TRUE(linked || test::kWindows);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writePackBytes({{"good/a.frag", "a"},
                                {"../escape.frag", "x"},
                                {outside + "/absolute.frag", "x"},
                                {"sub/../../escape2.frag", "x"},
                                {"..\\windows.frag", "x"},
                                {"C:\\drive.frag", "x"},
                                {"link/through.frag", "x"},
                                {"ok.frag", "ok"}},
                               bytes));
    tree.write("evil.pak", bytes);

    // Each escaping entry is refused and named on stderr, making the exit code 1. The two ordinary
    // entries are still written.
    const RunResult result = runPak(tree, {"extract", tree.path("evil.pak"), tree.path("out")});
    EXPECT_EQ(result.exitCode, 1);
    for (const char* name : {"../escape.frag", "/absolute.frag", "sub/../../escape2.frag",
                             "..\\windows.frag", "C:\\drive.frag", "link/through.frag"}) {
        SCOPED_TRACE(name);
        // Through a real link the entry must be refused; without the link, "link/through.frag" is
        // an ordinary nested path and is written.
        const bool refused = linked || std::string(name) != "link/through.frag";
        EXPECT_EQ(result.err.find(name) != std::string::npos, refused) << result.err;
    }
    EXPECT_EQ(readAll(tree.path("out/good/a.frag")), "a");
    EXPECT_EQ(readAll(tree.path("out/ok.frag")), "ok");
    EXPECT_TRUE(fs::is_empty(outside));
    std::vector<std::string> top;
    // "../escape.frag" would land at the top of the tree, so only the three expected names may be
    // there.
    for (const auto& entry : fs::directory_iterator(tree.dir)) {
        top.push_back(entry.path().filename().string());
    }
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"evil.pak", "out", "outside"}));
    // A drive-style name must not be turned into a folder called "C:" inside the target either.
    EXPECT_FALSE(fs::exists(tree.path("out/C:")));
}

TEST(PakTool, BadPacksFailWithAMessageAndNoCrash) {
    TempTree tree;
    std::vector<uint8_t> good;
    ASSERT_TRUE(writePackBytes({{"a.frag", "aaaa"}, {"b.frag", "bbbb"}}, good));
    // Two bytes short, so the last entry runs past the end while the first stays readable.
    tree.write("truncated.pak", std::vector<uint8_t>(good.begin(), good.end() - 2));
    // Sixteen bytes whose magic differs; short.pak holds only the seven magic characters.
    tree.write("magic.pak", std::string("ZZPAK01") + std::string(9, '\0'));
    tree.write("short.pak", std::string("DSPAK01"));
    tree.makeDir("folder.pak");

    struct Case {
        const char* pack;
        const char* message;
        const char* listed;
    };
    const Case cases[] = {
        {"missing.pak", "cannot read", ""},           {"folder.pak", "cannot read", ""},
        {"magic.pak", "not a shader pack", ""},       {"short.pak", "not a shader pack", ""},
        {"truncated.pak", "truncated", "a.frag 4\n"},
    };
    // Every bad pack exits 1 and names both the problem and the pack's path on stderr. Only
    // truncated.pak lists an entry before failing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        const RunResult listed = runPak(tree, {"list", tree.path(c.pack)});
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_NE(listed.err.find(c.message), std::string::npos) << listed.err;
        EXPECT_NE(listed.err.find(tree.path(c.pack)), std::string::npos) << listed.err;
        EXPECT_EQ(listed.out, c.listed);

        const RunResult extracted = runPak(tree, {"extract", tree.path(c.pack), tree.path("x")});
        EXPECT_EQ(extracted.exitCode, 1);
        EXPECT_NE(extracted.err.find(c.message), std::string::npos) << extracted.err;
    }
    // The entries before the damage are still unpacked.
    EXPECT_EQ(readAll(tree.path("x/a.frag")), "aaaa");
    EXPECT_FALSE(fs::exists(tree.path("x/b.frag")));
}

// A wrong argument count or an unknown command such as "pack" exits 2 with usage. A source that is
// not a folder exits 1 and creates no pack file.
TEST(PakTool, WrongArgumentsPrintUsage) {
    TempTree tree;
    const std::vector<std::vector<std::string>> commands = {
        {}, {"list"}, {"create", "out.pak"}, {"extract", "a", "b", "c"}, {"pack", "a", "b"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.empty() ? std::string("no arguments") : args[0]);
        const RunResult result = runPak(tree, args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage:"), std::string::npos);
    }
    const RunResult notAFolder =
        runPak(tree, {"create", tree.path("out.pak"), tree.path("missing")});
    EXPECT_EQ(notAFolder.exitCode, 1);
    EXPECT_NE(notAFolder.err.find("is not a folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(tree.path("out.pak")));
}

} // namespace
} // namespace velmora
