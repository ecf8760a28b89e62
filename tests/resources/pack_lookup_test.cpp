// Lookups through a loaded shader pack. The pack loads once per process, so every test here
// shares one show, built on first use.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/locator.h"
#include "resources/shader_pack.h"
#include "resources/temp_tree.h"

namespace velmora {
namespace {

// Ten pack entries, two differing only in letter case, so nine keys. It also sets decoys at later
// pack locations, loose files under both shader roots, and a loose edit newer than the pack.
struct PackedShow {
    TempTree tree;
    std::string base;
    std::string packPath;
    std::string initLog;

    // The loose copy of the pack entry stored as "Rotozoom\\OldSchoolRotozoom.frag", spelled in
    // different case and separators.
    std::string shadowedEdit() const {
        return base + "/assets/shaders/rotozoom/OldSchoolRotozoom.frag";
    }

    PackedShow() {
        base = tree.path("Show");
        tree.write("Show/DemoSceneResources/runtime/shaders.pak",
                   handBuiltPack({
                       {"Rotozoom\\OldSchoolRotozoom.frag", "pack roto"},
                       {"packonly/A.FRAG", "pack a"},
                       {"packonly/sub/B.frag", "pack b"},
                       {"packonly/notes.txt", "notes"},
                       {"Dup.frag", "first"},
                       {"DUP.FRAG", "second"},
                       {"empty/Zero.frag", ""},
                       {"deep/er/Rotozoom.frag", "pack rotozoom by name"},
                       {"zz/Tie.frag", "tie zz"},
                       {"aa/Tie.frag", "tie aa"},
                   }));
        // Must match the path initShaderPack reports in its log.
        packPath = base + "/DemoSceneResources/runtime/shaders.pak";
        // Later candidates are never read once the first is found.
        tree.write("Show/runtime/shaders.pak", "not a pack");
        // If either decoy were read, the log would not name packPath.
        tree.write("Show/shaders.pak", "not a pack");
        tree.write("Show/assets/shaders/rotozoom/OldSchoolRotozoom.frag", "disk roto");
        tree.write("Show/assets/shaders/rotozoom/Disk.frag", "disk only");
        tree.write("Show/assets/shaders/diskonly/X.frag", "x");
        tree.write("Show/assets/shaders/fx/Rotozoom.frag", "disk rotozoom");
        tree.write("Show/assets/shaders/fx/Plasma.frag", "disk plasma");
        tree.write("Show/assets/shaders/.hidden/Hidden.frag", "hidden");
        // Glow exists under both roots, so findShaderFile shows which root it searches first.
        tree.write("Show/assets/shaders/b/Glow.frag", "glow second root");
        // The loose text differs from the packed text ("disk roto" against "pack roto"), so this
        // edit counts as shadowed.
        tree.write("Show/DemoSceneResources/assets/shaders/c/Glow.frag", "glow first root");
        // The loose OldSchoolRotozoom.frag is an edit made after packing, one the pack hides.
        std::filesystem::last_write_time(
            packPath, std::filesystem::last_write_time(shadowedEdit()) - std::chrono::minutes(1));

        ::testing::internal::CaptureStdout();
        // initShaderPack prints its summary to stdout; capturing it lets the first test check the
        // exact log.
        initShaderPack(base);
        initLog = ::testing::internal::GetCapturedStdout();
    }
};

// A function-local static is built on first call only, so whichever test runs first pays for the
// setup. The temporary tree lives until the process exits.
const PackedShow& show() {
    static const PackedShow instance;
    return instance;
}

// Paths under the second root, base/assets/shaders/.
std::string shaders(const std::string& rel) {
    return show().base + "/assets/shaders/" + rel;
}

// The cast to unsigned char avoids passing a negative char to toupper, which is undefined.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Nine, not ten, because "Dup.frag" and "DUP.FRAG" become one key. Only the rotozoom edit is
// reported: the fx files have no pack entry with the same key.
TEST(ShaderPackInit, LoadsTheFirstPackFoundOnceAndCountsDistinctKeys) {
    const PackedShow& s = show();
    EXPECT_EQ(s.initLog, "[SHADERPACK] Loaded 9 shaders from " + s.packPath +
                             "\n[SHADERPACK] 1 loose shader file(s) newer than the pack are not "
                             "played, the pack's copies are; first: " +
                             s.shadowedEdit() + "\n");
    // Roots come back lower-cased and ending in '/', the resources root before the plain assets
    // root.
    const std::vector<std::string> roots = {lower(s.base) + "/demosceneresources/assets/shaders/",
                                            lower(s.base) + "/assets/shaders/"};
    EXPECT_EQ(shaderRoots(), roots);

    // A second init from another folder prints nothing and changes neither the roots nor the pack.
    TempTree other;
    other.write("shaders.pak", handBuiltPack({{"other.frag", "other"}}));
    ::testing::internal::CaptureStdout();
    initShaderPack(other.dir);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shaderRoots(), roots);
    EXPECT_EQ(shaderPack().size(), 9u);
    EXPECT_EQ(shaderPack().count("other.frag"), 0u);
}

// A path under either root gives a key relative to that root: lower-cased, with '/' separators,
// and with "//" and ".." resolved. The root itself gives an empty key. "shadersx" fails because
// the root must end at a separator, and a relative path fails. The key is seeded "unchanged" but
// checked only on success.
TEST(ShaderPackLookup, PathsMapToKeysUnderEitherRoot) {
    const std::string base = show().base;
    struct Case {
        std::string path;
        bool ok;
        std::string key;
    };
    const Case cases[] = {
        {base + "/assets/shaders", true, ""},
        {base + "/assets/shaders/", true, ""},
        {upper(base) + "\\ASSETS\\Shaders\\", true, ""},
        {base + "/DemoSceneResources/assets/shaders", true, ""},
        {base + "/DemoSceneResources/assets/shaders/Rotozoom/X.frag", true, "rotozoom/x.frag"},
        {base + "\\assets\\shaders\\Sub\\Y.FRAG", true, "sub/y.frag"},
        {base + "/assets/shaders//lead.frag", true, "lead.frag"},
        {base + "/assets/shaders/a/../B.frag", true, "b.frag"},
        {base + "/assets/shaders/../shaders/c.frag", true, "c.frag"},
        {base + "/assets/shadersx/a.frag", false, ""},
        {base + "/assets", false, ""},
        {base + "/rotozoom/x.frag", false, ""},
        {"assets/shaders/a.frag", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string key = "unchanged";
        EXPECT_EQ(toPackKey(c.path, key), c.ok);
        if (c.ok) {
            EXPECT_EQ(key, c.key);
        }
    }
}

// An entry with the path's key wins over the disk file under either root. "dup.frag" gives the
// later entry's text. A key missing from the pack falls back to a case-resolved disk file. Folders
// are never files, and a path outside the roots never reaches the pack.
TEST(ShaderPackLookup, PackEntriesShadowDiskFilesAndAreNeverFolders) {
    const std::string base = show().base;
    struct Case {
        std::string path;
        bool exists;
        std::string text;
    };
    const Case cases[] = {
        {shaders("rotozoom/OldSchoolRotozoom.frag"), true, "pack roto"},
        {base + "/DemoSceneResources/assets/shaders/ROTOZOOM/oldschoolrotozoom.FRAG", true,
         "pack roto"},
        {shaders("packonly/a.frag"), true, "pack a"},
        {shaders("PackOnly\\Sub\\B.FRAG"), true, "pack b"},
        {shaders("dup.frag"), true, "second"},
        {shaders("empty/zero.frag"), true, ""},
        {shaders("rotozoom/Disk.frag"), true, "disk only"},
        {shaders("Rotozoom\\DISK.FRAG"), true, "disk only"},
        {shaders("packonly"), false, ""},
        {shaders("rotozoom"), false, ""},
        {shaders("packonly/missing.frag"), false, ""},
        {base + "/packonly/A.FRAG", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileExists(c.path), c.exists);
        EXPECT_EQ(readResourceText(c.path), c.text);
    }
    // The plain readers never look into the pack.
    EXPECT_EQ(readTextFile(shaders("rotozoom/OldSchoolRotozoom.frag")), "disk roto");
    // The entry exists only in the pack, so the disk reader finds no file.
    EXPECT_EQ(readTextFile(shaders("packonly/a.frag")), "");
}

// A pack folder exists when some key lies below it. "packonl" does not count, so the match must
// end at a separator. directoryExists also finds disk folders, but only under the root that really
// holds them.
TEST(ShaderPackLookup, FoldersExistInThePackByKeyPrefix) {
    const std::string base = show().base;
    struct Case {
        std::string path;
        bool inPack;
        bool exists;
    };
    const Case cases[] = {
        {base + "/assets/shaders", true, true},
        {base + "/DemoSceneResources/assets/shaders/", true, true},
        {shaders("packonly"), true, true},
        {shaders("PackOnly\\"), true, true},
        {shaders("packonly/sub"), true, true},
        {shaders("packonl"), false, false},
        {shaders("packonly/a.frag"), false, false},
        {shaders("diskonly"), false, true},
        {base + "/DemoSceneResources/assets/shaders/diskonly", false, false},
        {base + "/elsewhere", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(packHasDirectory(c.path), c.inPack);
        EXPECT_EQ(directoryExists(c.path), c.exists);
    }
}

// Only direct children are listed: packonly/sub/B.frag is absent. Names appear in key form (lower
// case) after the folder as asked.
TEST(ShaderPackLookup, ListingsGivePackChildrenFirstThenDiskFiles) {
    const std::string dir = shaders("packonly");
    EXPECT_EQ(listPackFiles(dir, ".frag"), (std::vector<std::string>{dir + "/a.frag"}));
    EXPECT_EQ(listPackFiles(dir, ".FRAG"), listPackFiles(dir, ".frag"));
    EXPECT_EQ(listPackFiles(dir + "/", ""),
              (std::vector<std::string>{dir + "/a.frag", dir + "/notes.txt"}));
    EXPECT_EQ(listFiles(dir, ".frag"), listPackFiles(dir, ".frag"));

    // A file in both places is listed twice: once from the pack, once from the disk.
    const std::string roto = shaders("rotozoom");
    // Pack names come first, then disk files in byte order ('D' < 'O'). The pack's lower-case name
    // and the disk's real case both appear.
    EXPECT_EQ(listFiles(roto, ".frag"),
              (std::vector<std::string>{roto + "/oldschoolrotozoom.frag", roto + "/Disk.frag",
                                        roto + "/OldSchoolRotozoom.frag"}));
    // A folder outside both roots maps to no key, so the pack adds nothing.
    EXPECT_TRUE(listPackFiles(show().base + "/packonly", ".frag").empty());
}

// A pack hit is returned under the second root in key case. A disk hit keeps the name as asked
// ("fx/PLASMA.frag") and still reads because lookups resolve case. Roots are searched in order, a
// folder starting with '.' is skipped, and the extension must match.
TEST(ShaderPackLookup, ShaderFilesAreFoundByNameInThePackThenInSubfolders) {
    const std::string base = show().base;
    struct Case {
        const char* name;
        const char* ext;
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        // A pack entry of that file name, in any folder, wins over every disk file.
        {"rotozoom", ".frag", shaders("deep/er/rotozoom.frag"), "pack rotozoom by name"},
        // Several folders of the pack hold the name: the smallest key is taken.
        {"tie", ".frag", shaders("aa/tie.frag"), "tie aa"},
        {"plasma", ".frag", shaders("fx/Plasma.frag"), "disk plasma"},
        {"PLASMA", ".frag", shaders("fx/PLASMA.frag"), "disk plasma"},
        {"glow", ".frag", base + "/DemoSceneResources/assets/shaders/c/Glow.frag",
         "glow first root"},
        {"hidden", ".frag", "", ""},
        {"plasma", ".vert", "", ""},
        {"missing", ".frag", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.ext);
        const std::string found = findShaderFile(base, c.name, c.ext);
        EXPECT_EQ(found, c.path);
        EXPECT_EQ(readResourceText(found), c.text);
    }
    // Several names may be given and matched without regard to case. A folder's name is not an
    // entry's file name, so "packonly" finds nothing.
    EXPECT_EQ(findPackFileByName(base, {"NOTES.TXT", "nothing"}), shaders("packonly/notes.txt"));
    EXPECT_EQ(findPackFileByName(base, {"packonly"}), "");
}

} // namespace
} // namespace velmora
