/*
 * Entry point. It prepares the console and stop handlers, parses the arguments and dispatches on
 * the action. Help, version, check, new show, import and join each return their own exit status.
 * Play first checks the video target or export folder, then hands over to runPlayer.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/player.h"
#include "app/render_parts.h"
#include "app/shadertoy_import.h"
#include "app/show_check.h"
#include "app/starter.h"
#include "platform/console.h"
#include "platform/output_dir.h"
#include "platform/stop_request.h"

int main(int argc, char** argv) {
    using namespace velmora;
    prepareConsole();
    installStopHandlers();

    // The strings stay alive in `arguments` while `pointers` borrows their c_str() for the parser.
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    const CommandLine cl = parseCommandLine(static_cast<int>(pointers.size()), pointers.data());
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
    case CommandAction::NewShow:
        return createStarterShow(cl.newShowDir);
    case CommandAction::Join: {
        // Here "exists" means the target is already there without --overwrite; any other non-empty
        // text is a problem, and empty means the target can be written.
        const std::string problem = videoTargetProblem(cl.join.output, cl.join.overwrite);
        if (problem == "exists") {
            std::printf("[ERROR] %s exists; use --overwrite\n", cl.join.output.c_str());
            return 1;
        }
        if (!problem.empty()) {
            std::printf("[ERROR] --join: %s; nothing written\n", problem.c_str());
            return 1;
        }
        return runJoin(cl);
    }
    case CommandAction::Import:
        return importShadertoyShow(cl.importFile, cl.newShowDir);
    case CommandAction::Play:
        break;
    }
    const ExportOptions& ex = cl.exportOptions;
    if (!ex.video.empty()) {
        const std::string problem = videoTargetProblem(ex.video, ex.overwrite);
        if (problem == "exists") {
            std::printf("[ERROR] %s exists; use --overwrite\n", ex.video.c_str());
            return 1;
        }
        if (!problem.empty()) {
            std::printf("[ERROR] Cannot encode video: %s\n", problem.c_str());
            return 1;
        }
    } else if (ex.enabled && !prepareOutputDirectory(ex.dir)) {
        std::printf("[ERROR] Cannot write to export folder: %s\n%s", cl.exportOptions.dir.c_str(),
                    usageText());
        return 1;
    }
    return runPlayer(cl);
}
