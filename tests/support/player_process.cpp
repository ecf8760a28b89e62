#include "support/player_process.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/image_io.h"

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

bool PlayerRun::hasLine(const std::string& line) const {
    return indexOf(line) >= 0;
}

int PlayerRun::indexOf(const std::string& line, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i] == line) return i;
    return -1;
}

int PlayerRun::indexOfPrefix(const std::string& prefix, int from) const {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

int PlayerRun::countPrefix(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::string PlayerRun::joined() const {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    if (!errorOutput.empty()) all += "--- standard error ---\n" + errorOutput;
    return all;
}

std::string makeTempDir(const std::string& name) {
    std::string base = ::testing::TempDir();
    if (!base.empty() && base.back() != '/') base += '/';
    std::string pattern = base + "velmora-" + name + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made != nullptr ? std::string(made) : std::string();
}

std::string fixture(const std::string& name) {
    return std::string(VELMORA_FIXTURES_DIR) + "/" + name;
}

PlayerRun runPlayer(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment, const std::string& workDir) {
    return runProgram(VELMORA_PLAYER_PATH, args, environment, workDir);
}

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

Rgb Picture::at(int32_t x, int32_t y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

Picture readPicture(const std::string& path) {
    DecodedImage image = decodeImageFile(path);
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgba.resize(image.pixels.size());
    // The decoder gives the bottom row first; tests think top-down like the PNG file.
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int32_t y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + (image.height - 1 - y) * row, row,
                    picture.rgba.begin() + y * row);
    return picture;
}

Picture readFrame(const std::string& dir, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", index);
    return readPicture(dir + name);
}

bool fileExistsForTest(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace velmora::test
