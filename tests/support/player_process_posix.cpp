/*
 * Runs a program as a child process on POSIX and collects its exit code, standard output and
 * standard error. runProgram builds one quoted shell command for std::system; runPlayerAndStop
 * forks and execs the player itself so it can poll its output and then signal it. Both send output
 * to files in a fresh temporary folder, drop the display variables, default SDL audio to the dummy
 * driver, and read the files back with takeOutput after the child ends.
 */
#include "support/player_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace velmora::test {

namespace {

// Single quotes stop all shell expansion; an embedded quote becomes close, escaped quote, reopen,
// so it's turns into 'it'\''s'.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A finished run's output, a line per entry, and its standard error.
void takeOutput(const std::string& outPath, const std::string& errPath, PlayerRun& run) {
    std::istringstream out(readWholeFile(outPath));
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    run.errorOutput = readWholeFile(errPath);
}

// The exit code as a shell gives it: 128 + the signal for a process a signal ended.
int exitCodeOf(int status) {
    // SIGKILL, signal 9, gives 137.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// This process's environment as runProgram gives it to the player: no display, the silent audio
// driver, then each "NAME=value" of `changes`.
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An entry without '=' keeps its whole text as the name.
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_AUDIODRIVER")
            entries.push_back(entry);
    }
    entries.push_back("SDL_AUDIODRIVER=dummy");
    for (const std::string& change : changes) {
        // The name keeps its '=' so that changing FOO removes FOO=... but not FOOBAR=....
        const std::string name = change.substr(0, change.find('=') + 1);
        for (auto it = entries.begin(); it != entries.end();)
            it = it->rfind(name, 0) == 0 ? entries.erase(it) : it + 1;
        // Appended after the removal, so a change replaces the earlier value, the dummy audio
        // driver included.
        entries.push_back(change);
    }
    return entries;
}

// The pointers point into strings, which must outlive their use; the final null ends the array as
// execve requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

bool canDeliverStop(StopBy) {
    return true;
}

PlayerRun runPlayerAndStop(const std::vector<std::string>& args,
                           const std::function<bool(const std::string& printed)>& ready,
                           StopBy stop, const std::vector<std::string>& environment) {
    PlayerRun run;
    const std::string scratch = makeTempDir("stopped-run");
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";
    std::vector<std::string> argv = {VELMORA_PLAYER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = childEnvironment(environment);
    std::vector<char*> argPointers = pointersTo(argv);
    std::vector<char*> envPointers = pointersTo(envp);

    const pid_t pid = fork();
    if (pid == 0) {
        // In the child: standard input from /dev/null, output into the files; a failed open or
        // chdir ends it with 127.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(scratch.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // execve does not search PATH, and it returns only on failure, leaving exit code 127.
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    if (pid < 0) {
        run.errorOutput = "cannot fork";
        return run;
    }
    using Clock = std::chrono::steady_clock;
    int status = 0;
    bool ended = false;
    // Polls every 50 ms and stops when the player ends by itself, when ready accepts the output so
    // far, or after a minute.
    for (const auto giveUp = Clock::now() + std::chrono::minutes(1);;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (ready(readWholeFile(outPath)) || Clock::now() > giveUp) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        // Sent also when the minute ran out without ready holding.
        kill(pid, stop == StopBy::Interrupt ? SIGINT : SIGTERM);
        // A player that does not end is killed after a minute, which fails its exit code.
        for (const auto giveUp = Clock::now() + std::chrono::minutes(1);;) {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            if (Clock::now() > giveUp) {
                kill(pid, SIGKILL);
                // The blocking wait collects the killed child, so status reads 137 through
                // exitCodeOf.
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A player that ended by itself was never signalled, and status comes from the first loop.
    run.exitCode = exitCodeOf(status);
    takeOutput(outPath, errPath, run);
    return run;
}

PlayerRun runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, const std::string& workDir) {
    PlayerRun run;
    const std::string scratch = makeTempDir("run");
    // The output files stay in scratch even when the command runs in workDir.
    const std::string dir = workDir.empty() ? scratch : workDir;
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";

    // No display and the silent audio driver unless a test asks otherwise.
    std::string command = "cd " + quote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY";
    bool audioSet = false;
    for (const std::string& e : environment) {
        command += " " + quote(e);
        // A test's own SDL_AUDIODRIVER suppresses the dummy default.
        if (e.rfind("SDL_AUDIODRIVER=", 0) == 0) audioSet = true;
    }
    if (!audioSet) command += " SDL_AUDIODRIVER=dummy";
    command += " " + quote(program);
    for (const std::string& a : args) command += " " + quote(a);
    // Standard input from /dev/null reads end of file at once.
    command += " </dev/null >" + quote(outPath) + " 2>" + quote(errPath);

    // std::system returns the shell's wait status; a program a signal ended shows as 128 + the
    // signal, as the shell reports it.
    run.exitCode = exitCodeOf(std::system(command.c_str()));
    takeOutput(outPath, errPath, run);
    return run;
}

// True for any existing entry, folders included.
bool fileExistsForTest(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace velmora::test
