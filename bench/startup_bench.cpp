// Time to the first frame of a show and where it goes: the player's export run, bounded to one
// frame that is read back and dropped, then one line of the load's timing counters. Takes the
// player's export command line after it (any --frames is replaced by 1):
//
//     velmora_startup_bench --export DIR --size 320x180 shows/demo/config.json
//
// The line, in milliseconds: total (the player's start to the end of the first frame), compile
// (main thread compiling and linking), decode (main thread decoding pictures itself, and waiting
// for a worker's), rest (everything else on the main thread), first-frame (the draw and read-back
// of the frame, within rest), music (taking the "#music" channel's music: waiting for its decode
// on a worker, within rest), workers (decoding pictures on worker threads, overlapping the others).
#include <cstdio>

#include "app/command_line.h"
#include "app/player.h"
#include "platform/clock.h"
#include "platform/load_times.h"

int main(int argc, char** argv) {
    using namespace velmora;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    CommandLine cl = parseCommandLine(argc, argv);
    if (cl.action != CommandAction::Play || !cl.exportOptions.enabled) {
        std::printf("%s\nusage: velmora_startup_bench --export DIR [export options] CONFIG\n",
                    cl.error.c_str());
        return 1;
    }
    cl.exportOptions.dropFrames = true;
    cl.exportOptions.frames = 1;
    const int code = runPlayer(cl);
    const LoadTimes& t = loadTimes();
    if (code != 0 || t.loopTicks == 0 || t.endTicks == 0) {
        std::printf("[STARTUP] the show did not reach its first frame\n");
        return 1;
    }
    const double total = clockSeconds(t.startTicks, t.endTicks) * 1000.0;
    const double compile = t.compileSeconds * 1000.0;
    const double decode = (t.decodeSeconds + t.decodeWaitSeconds) * 1000.0;
    std::printf("[STARTUP] total=%.1f compile=%.1f decode=%.1f rest=%.1f first-frame=%.1f "
                "music=%.1f decode-self=%.1f decode-wait=%.1f workers=%.1f linked=%d shared=%d "
                "pictures=%d\n",
                total, compile, decode, total - compile - decode,
                clockSeconds(t.loopTicks, t.endTicks) * 1000.0, t.musicSeconds * 1000.0,
                t.decodeSeconds * 1000.0, t.decodeWaitSeconds * 1000.0,
                t.workerDecodeSeconds * 1000.0, t.programsLinked, t.programsShared,
                t.picturesDecoded);
    return 0;
}
