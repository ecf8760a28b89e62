// `cmake --install` into a fresh prefix: exactly the files a user needs land there, and the
// installed player plays the installed default show from anywhere, frame for frame as the build
// tree plays the source show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "packaging/installed_tree.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Paths are relative to `root` and folders are skipped, so an empty installed folder never appears
// in the comparison; the set keeps them sorted for the failure message.
std::set<std::string> filesUnder(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    return files;
}

// A file that cannot be opened reads as an empty string, which then simply fails to equal its
// counterpart.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the execute bit for others is checked, since an installed program must run for any user.
bool isExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) != 0;
}

TEST(Install, PutsExactlyTheListedFilesUnderThePrefix) {
    const std::string& prefix = installedPrefix();
    ASSERT_FALSE(prefix.empty()) << installLog();

    // Starts as everything installed; each expected file is erased as it is found, so whatever is
    // left was installed without being listed.
    std::set<std::string> unexpected = filesUnder(prefix);
    for (const InstalledItem& item : expectedInstall()) {
        SCOPED_TRACE(item.path);
        // A listed file must be erased exactly once; 0 means it was not installed.
        if (item.mirrorOf.empty()) {
            EXPECT_EQ(unexpected.erase(item.path), 1u) << "not installed";
            continue;
        }
        // A mirrored folder expands to each file below its source: item.path
        // "share/velmora/shows/" with source file "demo/config.json" expects
        // "share/velmora/shows/demo/config.json", byte for byte.
        const std::set<std::string> source = filesUnder(item.mirrorOf);
        // An empty or missing source folder would make the mirror check pass with nothing
        // compared.
        EXPECT_FALSE(source.empty()) << item.mirrorOf;
        for (const std::string& file : source) {
            SCOPED_TRACE(file);
            ASSERT_EQ(unexpected.erase(item.path + file), 1u) << "not installed";
            EXPECT_EQ(fileBytes(prefix + "/" + item.path + file),
                      fileBytes(item.mirrorOf + "/" + file));
        }
    }
    EXPECT_TRUE(unexpected.empty())
        << "installed but not expected: " << joinWords({unexpected.begin(), unexpected.end()});
    for (const char* program : {"velmora-player", "velmora-pak", "velmora-farm"})
        EXPECT_TRUE(isExecutable(prefix + "/bin/" + program)) << program;
}

TEST(Install, InstalledPlayerPlaysTheInstalledDemoFromAnyFolder) {
    const std::string& prefix = installedPrefix();
    ASSERT_FALSE(prefix.empty()) << installLog();
    const std::string player = prefix + "/bin/velmora-player";
    const std::string shows = prefix + "/share/velmora/shows";
    // A few seconds of the intro: pictures, a font, the SVG logo and the music are all read
    // through paths relative to the show's folder.
    const std::vector<std::string> span = {"--size",  "160x90", "--fps",    "1",
                                           "--start", "10",     "--frames", "3"};

    const std::string reference = makeTempDir("reference");
    std::vector<std::string> args = {"--export", reference};
    args.insert(args.end(), span.begin(), span.end());
    args.push_back(std::string(VELMORA_SOURCE_DIR) + "/shows/demo/config.json");
    // The reference frames come from the build tree's player reading the source show, so the
    // installed copy must render identically.
    const PlayerRun built = runPlayer(args);
    ASSERT_EQ(built.exitCode, 0) << built.joined();

    struct Case {
        const char* name;
        std::string workDir;
        std::string config; // empty: the config.json of the working folder
        bool packed;
    };
    // Three ways in: an absolute path from an unrelated folder, no path inside the show's folder,
    // and a path relative to the prefix that reaches the packed copy.
    const Case cases[] = {
        {"absolute path from an unrelated folder", makeTempDir("elsewhere"),
         shows + "/demo/config.json", false},
        {"no argument inside the show's folder", shows + "/demo", "", false},
        {"relative path to the packed copy", prefix, "share/velmora/shows/demo-packed/config.json",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh output folder per case, so frames left by an earlier case cannot satisfy the
        // checks.
        const std::string out = makeTempDir("installed");
        args = {"--export", out};
        args.insert(args.end(), span.begin(), span.end());
        if (!c.config.empty()) args.push_back(c.config);
        const PlayerRun run = runProgram(player, args, {}, c.workDir);
        ASSERT_EQ(run.exitCode, 0) << run.joined();
        EXPECT_EQ(run.errorOutput, "");
        for (const std::string& line : run.lines) {
            // Any of these markers on standard output means an asset was missed even though the
            // run exited with 0.
            for (const char* bad : {"[WARN]", "[ERROR]", "[SKIP]", "not found", "failed"})
                EXPECT_EQ(line.find(bad), std::string::npos) << line;
        }
        // Only the packed copy may report loading a shader pack; the two unpacked cases must not.
        EXPECT_EQ(run.indexOfPrefix("[SHADERPACK] Loaded ") >= 0, c.packed) << run.joined();
        for (int i = 0; i < 3; ++i) {
            char name[32];
            // At one frame per second from second 10 the three frames are numbered 0 to 2:
            // frame_000000.png to frame_000002.png.
            std::snprintf(name, sizeof name, "/frame_%06d.png", i);
            ASSERT_TRUE(fileExistsForTest(out + name)) << name;
            EXPECT_EQ(fileBytes(out + name), fileBytes(reference + name)) << name;
        }
    }
}

// The installed player finds its starter template in the data folder beside its bin folder.
TEST(Install, InstalledPlayerWritesTheStarterShow) {
    const std::string& prefix = installedPrefix();
    ASSERT_FALSE(prefix.empty()) << installLog();
    // The target is a subfolder of a fresh temporary folder, so nothing from an earlier run is
    // there.
    const std::string dir = makeTempDir("installed-starter") + "/show";
    const PlayerRun run = runProgram(prefix + "/bin/velmora-player", {"--new", dir});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    // The reported template path is the player's bin folder followed by "/../share/...", so the
    // player must locate its data relative to its own executable, not by the prefix given at build
    // time.
    EXPECT_TRUE(run.hasLine("[NEW] Starter show written to " + dir + " (from " + prefix +
                            "/bin/../share/velmora/templates/starter)"))
        << run.joined();
    // The written configuration must equal the starter template in the source tree byte for byte.
    EXPECT_EQ(fileBytes(dir + "/config.json"),
              fileBytes(std::string(VELMORA_SOURCE_DIR) + "/templates/starter/config.json"));
}

// Each library the installed programs link must be named in the third-party notice and in the
// package's copyright file, which also carries both licence texts in full.
TEST(Install, NoticesNameEveryLinkedLibraryAndCarryTheLicences) {
    const std::string& prefix = installedPrefix();
    ASSERT_FALSE(prefix.empty()) << installLog();
    const std::string docs = prefix + "/share/doc/velmora/";
    const std::string notice = readInstalledText(docs + "THIRD-PARTY-NOTICES");
    const std::string copyright = readInstalledText(docs + "copyright");
    ASSERT_FALSE(notice.empty());

    for (const char* program : {"velmora-player", "velmora-pak"}) {
        // `readelf -d` prints the dynamic section, where each needed library appears as "Shared
        // library: [name]".
        const PlayerRun elf = runProgram("readelf", {"-d", prefix + "/bin/" + program});
        ASSERT_EQ(elf.exitCode, 0) << elf.joined();
        int linked = 0;
        for (const std::string& line : elf.lines) {
            const size_t open = line.find("Shared library: [");
            if (open == std::string::npos) continue;
            // 17 is the length of "Shared library: ["; for "... Shared library: [libm.so.6]" the
            // substring is "libm.so.6".
            const std::string soname = line.substr(open + 17, line.find(']', open) - open - 17);
            // A sanitizer build's runtimes are never shipped.
            if (soname.rfind("libasan", 0) == 0 || soname.rfind("libubsan", 0) == 0) continue;
            ++linked;
            EXPECT_NE(notice.find(soname), std::string::npos)
                << program << " links " << soname << ", missing from THIRD-PARTY-NOTICES";
            EXPECT_NE(copyright.find(soname), std::string::npos)
                << program << " links " << soname << ", missing from the copyright file";
        }
        // At least one library must be seen, so output that matched nothing cannot pass silently.
        EXPECT_GT(linked, 0) << program;
    }

    struct Licence {
        const char* file;
        const char* field;
    };
    for (const Licence& licence :
         {Licence{"LICENSE", "License: Expat"}, Licence{"LICENSE-ASSETS", "License: CC-BY-4.0"}}) {
        SCOPED_TRACE(licence.file);
        EXPECT_EQ(readInstalledText(docs + licence.file),
                  readInstalledText(std::string(VELMORA_SOURCE_DIR) + "/" + licence.file));
        // The text follows its field as continuation lines: " line", or " ." when empty.
        std::string field = std::string("\n") + licence.field + "\n";
        std::istringstream lines(readInstalledText(docs + licence.file));
        for (std::string line; std::getline(lines, line);)
            field += line.empty() ? " .\n" : " " + line + "\n";
        EXPECT_NE(copyright.find(field), std::string::npos);
    }
}

} // namespace
} // namespace velmora::test
