// The installed bash completion, driven the way bash drives it: COMP_LINE and COMP_POINT set,
// the registered function called, COMPREPLY read back. The player's options come from the
// installed player's --help, so the completion is checked against that too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "packaging/installed_tree.h"
#include "support/player_process.h"

namespace velmora::test {
namespace {

// A folder to complete in: a show folder, a folder with a blank in its name, a configuration,
// a pack and a file of neither kind.
std::string makeCompletionFolder() {
    // The folder "my show" checks that a name with a blank comes back whole, and "shows" beside
    // "show.json" checks that folders and configurations share one prefix.
    const std::string dir = makeTempDir("completion");
    for (const char* folder : {"/shows", "/my show"})
        EXPECT_TRUE(runProgram("mkdir", {dir + folder}).exitCode == 0);
    // Each temporary ofstream creates an empty file and closes it at the end of its statement.
    for (const char* file : {"/show.json", "/shaders.pak", "/notes.txt"}) std::ofstream(dir + file);
    return dir;
}

// words holds the completions with empty entries dropped; log keeps everything bash printed so a
// failed case can be diagnosed.
struct Completion {
    std::vector<std::string> words; // sorted
    std::string registeredAs;       // the output of `complete -p COMMAND`
    std::string log;
};

// Completes `line` (the command name first) with the cursor at its end, in `dir`, with ':' in
// COMP_WORDBREAKS as in an interactive bash unless `colonBreaks` is false.
Completion complete(const std::string& command, const std::string& line, const std::string& dir,
                    bool colonBreaks = true) {
    const std::string script = installedPrefix() + "/share/bash-completion/completions/" + command;
    // Positional parameters: $1 the script, $2 the command, $3 the line, $4 the word breaks. Exit
    // 9 means the script could not be sourced and 8 that it registered nothing; the -F function
    // name is cut from `complete -p`, called with the command as its first argument, and each
    // COMPREPLY entry is printed behind '=' to tell it from the `complete -p` line.
    const std::string program =
        "source \"$1\" || exit 9\n"
        "complete -p \"$2\" || exit 8\n"
        "COMP_WORDBREAKS=$4\n"
        "COMP_LINE=$3\n"
        "COMP_POINT=${#COMP_LINE}\n"
        "function=$(complete -p \"$2\" | sed -n 's/.* -F \\([^ ]*\\).*/\\1/p')\n"
        "\"$function\" \"$2\"\n"
        "printf '=%s\\n' \"${COMPREPLY[@]}\"\n";
    // The two sets differ only in ':'; without it "3:h" is one word, so the replies must carry the
    // "3:" prefix, as the colonBreaks=false cases expect ("3:home").
    const std::string breaks = colonBreaks ? " \t\n\"'><=;|&(:" : " \t\n\"'><=;|&(";
    // "bash" fills $0 of the -c program; the installed bin folder comes first on PATH so any
    // program the script runs is the installed one, and running in `dir` makes file name
    // completion list the test folder.
    PlayerRun run = runProgram("bash", {"-c", program, "bash", script, command, line, breaks},
                               {"PATH=" + installedPrefix() + "/bin:/usr/bin:/bin"}, dir);
    Completion result;
    result.log = run.joined();
    // On failure words stays empty and registeredAs holds nothing, so the comparisons fail and
    // print the log.
    if (run.exitCode != 0) return result;
    for (const std::string& l : run.lines) {
        // With an empty COMPREPLY the printf still prints a single "=" line; the size check keeps
        // that from becoming an empty word.
        if (l.rfind("=", 0) == 0) {
            if (l.size() > 1) result.words.push_back(l.substr(1));
        } else {
            result.registeredAs += l;
        }
    }
    // Sorted so the comparison ignores the order in which the completion function produced its
    // replies.
    std::sort(result.words.begin(), result.words.end());
    return result;
}

// Takes `all` by value and removes every copy of each word in `drop`; words not present are
// ignored.
std::vector<std::string> without(std::vector<std::string> all,
                                 const std::vector<std::string>& drop) {
    for (const std::string& d : drop) all.erase(std::remove(all.begin(), all.end(), d), all.end());
    return all;
}

TEST(Completion, PlayerCompletesOptionsValuesAndShows) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    const PlayerRun help = runProgram(installedPrefix() + "/bin/velmora-player", {"--help"});
    // Expected option lists come from the installed player's own --help, so the completion must
    // agree with the help text as well as with these cases.
    const std::vector<std::string> options = optionsInHelp(help.joined());
    ASSERT_GE(options.size(), 3u) << help.joined();
    const std::string dir = makeCompletionFolder();

    struct Case {
        const char* line;
        std::vector<std::string> expected;
        bool colonBreaks;
    };
    // Where the current word follows an option that takes a value, the case fixes what is offered:
    // only folders after --export, every file after --video, nothing after --size, --crf or a bare
    // key number.
    const Case cases[] = {
        {"velmora-player --", options, true},
        // Used options are not offered again, except --key, which may be repeated.
        {"velmora-player --export out --fps 30 --key 1:up --",
         without(options, {"--export", "--fps"}), true},
        {"velmora-player --export out --fr", {"--frames"}, true},
        {"velmora-player ", {"my show", "show.json", "shows"}, true},
        {"velmora-player sh", {"show.json", "shows"}, true},
        {"velmora-player my\\ s", {"my show"}, true},
        {"velmora-player --export ", {"my show", "shows"}, true},
        {"velmora-player --export out --size ", {}, true},
        {"velmora-player --video ",
         {"my show", "notes.txt", "shaders.pak", "show.json", "shows"},
         true},
        {"velmora-player --video out.mp4 --cr", {"--crf"}, true},
        {"velmora-player --video out.mp4 --crf ", {}, true},
        {"velmora-player --export out --key 3", {}, true},
        {"velmora-player --export out --key 3:",
         {"backslash", "comma", "down", "escape", "f12", "home", "left", "leftbracket", "period",
          "r", "right", "rightbracket", "space", "tab", "up"},
         true},
        {"velmora-player --export out --key 3:ri", {"right", "rightbracket"}, true},
        {"velmora-player --export out --key 3:r", {"r", "right", "rightbracket"}, true},
        {"velmora-player --export out --key 3:h", {"3:home"}, false},
        // --hold completes the key names of --key after its second colon, and may be repeated.
        {"velmora-player --export out --hold 1:2:ri", {"right", "rightbracket"}, true},
        {"velmora-player --export out --hold 1:2:sp", {"1:2:space"}, false},
        {"velmora-player --export out --hold 1:2:a --ho", {"--hold"}, true},
        {"velmora-player --game-keys --", without(options, {"--game-keys"}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Completion got = complete("velmora-player", c.line, dir, c.colonBreaks);
        // `-o filenames` makes bash quote replies such as "my show" and mark folders, so every
        // case first checks that the option was registered.
        EXPECT_NE(got.registeredAs.find("-o filenames"), std::string::npos) << got.log;
        EXPECT_EQ(got.words, c.expected) << joinWords(got.words) << "\n" << got.log;
    }
}

// After --video's value the next argument is the show, so only folders and the configuration are
// offered, while --video itself offers every file.
TEST(Completion, FarmCompletesItsOptionsTheVideoAndTheShow) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    const std::string dir = makeCompletionFolder();
    const struct {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"velmora-farm --p", {"--parts"}},
        {"velmora-farm --parts 4 --w", {"--wait"}},
        {"velmora-farm --parts ", {}},
        {"velmora-farm --video ", {"my show", "notes.txt", "shaders.pak", "show.json", "shows"}},
        {"velmora-farm --parts 4 --video out.mp4 ", {"my show", "show.json", "shows"}},
        {"velmora-farm --s", {"--sbatch", "--scale-text", "--size", "--start", "--strict"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Completion got = complete("velmora-farm", c.line, dir);
        EXPECT_EQ(got.words, c.expected) << joinWords(got.words) << "\n" << got.log;
    }
}

// A pack argument offers packs and folders; the argument after a pack offers folders only, and
// "list" takes nothing after its pack.
TEST(Completion, PakCompletesCommandsPacksAndFolders) {
    ASSERT_FALSE(installedPrefix().empty()) << installLog();
    const std::string dir = makeCompletionFolder();
    const struct {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"velmora-pak ", {"create", "extract", "list"}},
        {"velmora-pak l", {"list"}},
        {"velmora-pak --", {"--help", "--version"}},
        {"velmora-pak list ", {"my show", "shaders.pak", "shows"}},
        {"velmora-pak extract s", {"shaders.pak", "shows"}},
        {"velmora-pak extract shaders.pak ", {"my show", "shows"}},
        {"velmora-pak create out.pak sh", {"shows"}},
        {"velmora-pak list shaders.pak ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Completion got = complete("velmora-pak", c.line, dir);
        EXPECT_EQ(got.words, c.expected) << joinWords(got.words) << "\n" << got.log;
    }
}

} // namespace
} // namespace velmora::test
