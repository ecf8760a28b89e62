// Export progress: on a terminal one line updated in place that never mixes with the log; into
// a pipe or file the log stays as it was, with an "[EXPORT] frame" line at most once a second.
// The terminal run goes through `script`, which gives the player a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/player_process.h"
#include "support/system.h"

namespace velmora::test {
namespace {

std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a terminal shows for `raw`: a carriage return goes back to the line's start, ESC [ K
// erases to its end, a line feed ends the line.
std::vector<std::string> terminalLines(const std::string& raw) {
    std::vector<std::string> lines;
    std::string line;
    size_t column = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else if (c == '\033' && raw.compare(i, 3, "\033[K") == 0) {
            line.resize(column);
            i += 2;
        } else {
            if (column < line.size())
                line[column] = c;
            else
                line.push_back(c);
            ++column;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines that do not depend on timing: progress and summary lines left out.
std::vector<std::string> steadyLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.rfind("[EXPORT] ", 0) != 0) kept.push_back(l);
    return kept;
}

TEST(ExportProgress, OnATerminalOneLineUpdatesInPlace) {
    if (test::kWindows)
        GTEST_SKIP() << "the Windows console has no status line (the progress prints as lines)";
    const std::string config = fixture("two-scenes") + "/config.json";
    const std::string frames = makeTempDir("frames");
    std::string command = VELMORA_PLAYER_PATH;
    for (const char* a : {"--export", frames.c_str(), "--fps", "30", config.c_str()})
        command += " " + shellQuote(a);
    // -e: the player's exit code; -q: no banner; the typescript itself goes nowhere.
    PlayerRun tty = runProgram("script", {"-qec", command, "/dev/null"}, {"TERM=xterm"});
    ASSERT_EQ(tty.exitCode, 0) << tty.joined();
    std::string raw;
    for (const std::string& l : tty.lines) raw += l + "\n";

    // Drawn in place: erase, then the line with its rate and time left.
    EXPECT_NE(raw.find("\r\033[K[EXPORT] frame "), std::string::npos) << raw;
    EXPECT_NE(raw.find(" frames/s, "), std::string::npos) << raw;
    EXPECT_NE(raw.find(" left"), std::string::npos) << raw;

    // What stays on screen is the plain run's log: no progress left over, nothing mixed in.
    PlayerRun plain = runPlayer({"--export", makeTempDir("frames"), "--fps", "30", config});
    ASSERT_EQ(plain.exitCode, 0) << plain.joined();
    const std::vector<std::string> shown = terminalLines(raw);
    EXPECT_EQ(steadyLines(shown), steadyLines(plain.lines)) << raw;
    int summaries = 0;
    for (const std::string& l : shown) {
        EXPECT_EQ(l.rfind("[EXPORT] frame ", 0), std::string::npos) << l;
        if (l.rfind("[EXPORT] 120 frames written to " + frames + " in ", 0) == 0) ++summaries;
    }
    EXPECT_EQ(summaries, 1) << raw;
}

TEST(ExportProgress, IntoAPipeTheLogKeepsItsLines) {
    PlayerRun run = runPlayer(
        {"--export", makeTempDir("frames"), "--fps", "30", fixture("two-scenes") + "/config.json"});
    ASSERT_EQ(run.exitCode, 0) << run.joined();
    for (const std::string& l : run.lines) EXPECT_EQ(l.find('\033'), std::string::npos) << l;
    EXPECT_EQ(run.countPrefix("[EXPORT] 120 frames written to "), 1) << run.joined();
}

} // namespace
} // namespace velmora::test
