/*
 * Provides the shared fixtures of the packaging tests: one `cmake --install` into a fresh
 * temporary folder, run on the first call to installedPrefix or installLog and removed when the
 * process exits. The prefix is kept only when the install succeeded, while its log is always kept
 * for failure messages. The file also parses the installed-files list into InstalledItem records,
 * reads plain or gzipped text, and extracts option names from help text and manual pages through
 * one shared pattern.
 */
#include "packaging/installed_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/player_process.h"

namespace velmora::test {

namespace {

namespace fs = std::filesystem;

struct Installation {
    std::string prefix;
    std::string log;

    // root is set whatever the exit code, so a failed install is still removed; prefix stays empty
    // on failure, which the tests assert on.
    Installation() {
        const std::string dir = makeTempDir("install");
        PlayerRun run = runProgram(VELMORA_CMAKE_COMMAND,
                                   {"--install", VELMORA_BUILD_DIR, "--prefix", dir + "/prefix"});
        log = run.joined();
        if (run.exitCode == 0) prefix = dir + "/prefix";
        root = dir;
    }
    ~Installation() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of a destructor at
        // exit.
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    std::string root;
};

const Installation& installation() {
    // A function-local static is built on the first call only, its initialisation is thread-safe
    // since C++11, and it is destroyed at program exit, which removes the folder.
    static const Installation made;
    return made;
}

std::vector<std::string> sortedUnique(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    // unique removes only adjacent duplicates, which sorting first makes of all of them.
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Options stand after a blank, a bracket, a bar or a parenthesis, never inside a word
// ("8-bit") or a number ("+/-10").
void collectOptions(const std::string& text, std::vector<std::string>& out) {
    // Group 1 demands the start of the text or a blank, '[', '|' or '(' before the dash; group 2
    // is the option. "[-h|--help]" yields "-h" and "--help", while "8-bit" yields nothing because
    // '8' precedes the dash.
    static const std::regex option(R"((^|[\s\[|(])(--?[a-z][a-z-]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        out.push_back((*it)[2].str());
}

} // namespace

const std::string& installedPrefix() {
    return installation().prefix;
}

const std::string& installLog() {
    return installation().log;
}

std::vector<InstalledItem> expectedInstall() {
    std::ifstream list(VELMORA_INSTALLED_FILES_LIST);
    std::vector<InstalledItem> items;
    for (std::string line; std::getline(list, line);) {
        // Blank lines and lines starting with '#' are comments in the list.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        InstalledItem item;
        std::string from;
        // A line with one field leaves `from` empty and so describes a plain file; a second field
        // without "source:" (7 characters) or "build:" (6) likewise leaves mirrorOf empty.
        fields >> item.path >> from;
        if (from.rfind("source:", 0) == 0)
            item.mirrorOf = std::string(VELMORA_SOURCE_DIR) + "/" + from.substr(7);
        else if (from.rfind("build:", 0) == 0)
            item.mirrorOf = std::string(VELMORA_BUILD_DIR) + "/" + from.substr(6);
        items.push_back(item);
    }
    return items;
}

std::string readInstalledText(const std::string& path) {
    // size > 3 requires at least one character before ".gz".
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
        PlayerRun run = runProgram("gzip", {"-d", "-c", path});
        std::string text;
        // Rebuilt line by line, so every line, the last included, ends with '\n'.
        for (const std::string& line : run.lines) text += line + "\n";
        return run.exitCode == 0 ? text : std::string();
    }
    // A missing file produces an empty string, since nothing can be copied from an unopened
    // buffer.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> optionsInHelp(const std::string& helpText) {
    std::vector<std::string> found;
    collectOptions(helpText, found);
    return sortedUnique(found);
}

std::vector<std::string> optionsInManualPage(const std::string& roff) {
    std::vector<std::string> found;
    std::istringstream lines(roff);
    bool tagLine = false;
    // tagLine carries over from the previous line, so only the line directly after ".TP" is
    // scanned.
    for (std::string line; std::getline(lines, line);) {
        if (tagLine) {
            // "\-" is a minus sign and "\fB"-like escapes switch fonts; what is left reads as
            // on the rendered page.
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
            // Strips a leading macro such as ".B", so ".B \-h" becomes " -h" and the blank lets
            // the pattern match.
            line = std::regex_replace(line, std::regex(R"(^\.[A-Z]+)"), "");
            collectOptions(line, found);
        }
        tagLine = line.rfind(".TP", 0) == 0;
    }
    return sortedUnique(found);
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
    // "(none)" keeps a failure message from ending in nothing when the list is empty.
    return joined.empty() ? "(none)" : joined;
}

} // namespace velmora::test
