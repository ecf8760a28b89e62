#include "support/player_process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace velmora::test {

namespace {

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

} // namespace

PlayerRun runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, const std::string& workDir) {
    PlayerRun run;
    const std::string scratch = makeTempDir("run");
    const std::string dir = workDir.empty() ? scratch : workDir;
    const std::string outPath = scratch + "/stdout.txt";
    const std::string errPath = scratch + "/stderr.txt";

    // No display and the silent audio driver unless a test asks otherwise.
    std::string command = "cd " + quote(dir) + " && env -u DISPLAY -u WAYLAND_DISPLAY";
    bool audioSet = false;
    for (const std::string& e : environment) {
        command += " " + quote(e);
        if (e.rfind("SDL_AUDIODRIVER=", 0) == 0) audioSet = true;
    }
    if (!audioSet) command += " SDL_AUDIODRIVER=dummy";
    command += " " + quote(program);
    for (const std::string& a : args) command += " " + quote(a);
    command += " </dev/null >" + quote(outPath) + " 2>" + quote(errPath);

    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream out(readWholeFile(outPath));
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    run.errorOutput = readWholeFile(errPath);
    return run;
}

bool fileExistsForTest(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

} // namespace velmora::test
