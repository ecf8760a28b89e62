// A private installation of the build for the packaging tests: `cmake --install` into a fresh
// temporary prefix, made once per test process and removed when the process ends.
//
// Usage:
//     const std::string& prefix = installedPrefix();
//     ASSERT_FALSE(prefix.empty()) << installLog();
//     runProgram(prefix + "/bin/velmora-player", {"--version"});
#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// The prefix; empty when the installation failed.
const std::string& installedPrefix();
// What `cmake --install` printed, for failure messages.
const std::string& installLog();

// One line of installed_files.txt: a file, or a folder that mirrors `mirrorOf`.
struct InstalledItem {
    std::string path;     // relative to the prefix; a folder ends in "/"
    std::string mirrorOf; // absolute folder in the source or build tree; empty for a file
};
std::vector<InstalledItem> expectedInstall();

// A whole file, uncompressed when its name ends in ".gz"; empty when it cannot be read.
std::string readInstalledText(const std::string& path);

// The option names a text mentions ("-h", "--export"), sorted, each once. In a manual page
// only the tags of .TP paragraphs count, so prose that names an option does not document it.
std::vector<std::string> optionsInHelp(const std::string& helpText);
std::vector<std::string> optionsInManualPage(const std::string& roff);

// "a b c" from {"a", "b", "c"}, for failure messages.
std::string joinWords(const std::vector<std::string>& words);

} // namespace velmora::test
