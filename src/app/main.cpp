#include <cstdio>

#include "app/command_line.h"
#include "app/player.h"
#include "app/show_check.h"
#include "platform/output_dir.h"
#include "platform/stop_request.h"

int main(int argc, char** argv) {
    using namespace velmora;
    // Line-buffered even into a pipe, so a capture of the log is complete and in order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    installStopHandlers();

    const CommandLine cl = parseCommandLine(argc, argv);
    switch (cl.action) {
    case CommandAction::Help:
        std::printf("%s", usageText());
        return 0;
    case CommandAction::Version:
        std::printf("velmora-player %s\n", VELMORA_VERSION);
        return 0;
    case CommandAction::Check:
        return runShowCheck(cl.configPath);
    case CommandAction::Error:
        std::printf("%s\n%s", cl.error.c_str(), usageText());
        return 1;
    case CommandAction::Play:
        break;
    }
    if (cl.exportOptions.enabled && !prepareOutputDirectory(cl.exportOptions.dir)) {
        std::printf("[ERROR] Cannot write to export folder: %s\n%s", cl.exportOptions.dir.c_str(),
                    usageText());
        return 1;
    }
    return runPlayer(cl);
}
