// The player's export run with the frames read back and dropped: the render-and-read-back rate
// that PNG and video export are measured against (export-rates.sh). Takes the player's export
// command line after it; DIR is only named in the summary.
//
//     velmora_export_bench --export DIR --size 640x360 --fps 30 shows/demo/config.json
#include <cstdio>

#include "app/command_line.h"
#include "app/player.h"

int main(int argc, char** argv) {
    using namespace velmora;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CommandLine cl = parseCommandLine(argc, argv);
    if (cl.action != CommandAction::Play || !cl.exportOptions.enabled) {
        std::printf("%s\nusage: velmora_export_bench --export DIR [export options] CONFIG\n",
                    cl.error.c_str());
        return 1;
    }
    cl.exportOptions.dropFrames = true;
    return runPlayer(cl);
}
