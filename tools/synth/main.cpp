// Renders the demo show's theme and writes it as Ogg Vorbis (and optionally as WAV).
// Usage: velmora-synth <out.ogg> [--wav <out.wav>] [--quality <-0.1..1.0>]
// The render is deterministic: the same build writes the same file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio_file.h"
#include "render.h"
#include "score.h"

namespace {

constexpr float kDefaultQuality = 0.5f;

void printUsage() {
    printf("usage: velmora-synth <out.ogg> [--wav <out.wav>] [--quality <-0.1..1.0>]\n");
}

// The grid the visuals follow: tempo and where each section starts and ends, in seconds.
void printGrid() {
    const double secondsPerBar = synth::kSecondsPerStep * synth::kStepsPerBar;
    printf("synth: %.0f BPM, 4/4, %d bars of %.3f s, %.3f s in all\n", synth::kBeatsPerMinute,
           synth::kBars, secondsPerBar,
           static_cast<double>(synth::songFrames()) / synth::kSampleRate);
    for (const synth::Section& s : synth::songSections()) {
        printf("synth:   %-6s bars %2d-%2d  %6.3f s - %6.3f s\n", s.name, s.firstBar,
               s.firstBar + s.barCount - 1, s.firstBar * secondsPerBar,
               (s.firstBar + s.barCount) * secondsPerBar);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string oggPath;
    std::string wavPath;
    float quality = kDefaultQuality;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--wav" && i + 1 < argc) {
            wavPath = argv[++i];
        } else if (arg == "--quality" && i + 1 < argc) {
            char* end = nullptr;
            quality = std::strtof(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(quality >= -0.1f && quality <= 1.0f)) {
                printUsage();
                return 1;
            }
        } else if (!arg.empty() && arg[0] != '-' && oggPath.empty()) {
            oggPath = arg;
        } else {
            printUsage();
            return 1;
        }
    }
    if (oggPath.empty()) {
        printUsage();
        return 1;
    }

    printGrid();
    const synth::StereoBuffer audio = synth::renderSong(synth::composeSong());
    if (!synth::writeOggVorbis(oggPath, audio, quality, "Velmora Theme")) {
        printf("synth: cannot write %s\n", oggPath.c_str());
        return 1;
    }
    printf("synth: wrote %s (quality %.2f)\n", oggPath.c_str(), quality);
    if (!wavPath.empty()) {
        if (!synth::writeWav(wavPath, audio)) {
            printf("synth: cannot write %s\n", wavPath.c_str());
            return 1;
        }
        printf("synth: wrote %s\n", wavPath.c_str());
    }
    return 0;
}
