// Running the velmora-player executable from a test, the way a user or a script would, and
// reading back what it printed and the frames it exported.
//
// Usage:
//     velmora::test::PlayerRun run = velmora::test::runPlayer(
//         {"--export", dir, "--frames", "3", fixture("solid-colour") + "/config.json"});
//     EXPECT_EQ(run.exitCode, 0);
//     EXPECT_TRUE(run.hasLine("[EXIT] export end"));
//     velmora::test::Picture frame = velmora::test::readFrame(dir, 0);
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace velmora::test {

struct PlayerRun {
    int exitCode = -1;
    std::vector<std::string> lines; // standard output, one entry per line
    std::string errorOutput;        // standard error; the player never writes there

    bool hasLine(const std::string& line) const;
    // Index of the first line equal to `line` at or after `from`; -1 when there is none.
    int indexOf(const std::string& line, int from = 0) const;
    // Index of the first line starting with `prefix` at or after `from`; -1 when there is none.
    int indexOfPrefix(const std::string& prefix, int from = 0) const;
    int countPrefix(const std::string& prefix) const;
    // Everything the run printed, for failure messages: standard output, then standard error
    // (a sanitizer's report lands there) when there is any.
    std::string joined() const;
};

// Runs the player with these arguments in `workDir` (the test's temporary folder when empty),
// with each "NAME=value" of `environment` set. Standard output and error are captured.
PlayerRun runPlayer(const std::vector<std::string>& args,
                    const std::vector<std::string>& environment = {},
                    const std::string& workDir = "");
// The same for any program: an installed copy of the player, a shell, a system tool.
PlayerRun runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {},
                     const std::string& workDir = "");

// How a test asks a running player to stop, as a user or a system would: the keyboard's
// interrupt (SIGINT; Ctrl+C in a Windows console) or a request to end (SIGTERM; Ctrl+Break, which
// is what one Windows program sends another).
enum class StopBy { Interrupt, Terminate };

// Runs the player with `args` (and the "NAME=value" `environment`) and, once `ready` holds for what
// it has printed so far (asked every 50 ms, for at most a minute), asks it to stop as `stop` says;
// then waits for its end.
PlayerRun runPlayerAndStop(const std::vector<std::string>& args,
                           const std::function<bool(const std::string& printed)>& ready,
                           StopBy stop, const std::vector<std::string>& environment = {});

// False where a stop of that kind cannot be delivered: Wine passes Ctrl+C on to the programs of
// a console, but not Ctrl+Break.
bool canDeliverStop(StopBy stop);

// The fixture show folder tests/fixtures/<name>.
std::string fixture(const std::string& name);

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A picture with its top row first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    Rgb at(int32_t x, int32_t y) const;
};

Picture readPicture(const std::string& path);
// DIR/frame_NNNNNN.png
Picture readFrame(const std::string& dir, int index);
bool fileExistsForTest(const std::string& path);
bool near(Rgb a, Rgb b, int tolerance = 3);

} // namespace velmora::test
