// Renders cut into parts: what a part video records about itself, the checks that parts make
// one range of one render, and --join, which puts them together into one video without
// re-encoding the pictures and with the music laid under the whole range once.
//
// A part record is a line of "key=value" fields kept in the video's metadata:
// "fps=10;first=50;start=5;size=64x48;show=/full/path/config.json". `first` is the index of the
// part's first frame in a render from the show's start (-1 when its start is off that render's
// frame grid), `start` the show time the part began at, where its music was cued.
//
// Does not: render, or read the show beyond its music settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace velmora {

struct PartRecord {
    std::string path; // the part's file, as given
    std::string show; // the show's config.json, full path
    int32_t fps = 0;
    int64_t first = -1;
    float start = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    // Read from the file itself.
    std::string codec;
    int64_t frames = 0;
    int32_t rateNum = 0;
    int32_t rateDen = 1;
    std::vector<uint8_t> extradata; // the codec's set-up, which must match to join
};

// The index in a render from showStart of the frame after `start`, when start lies on that
// render's frame grid at fps (within a thousandth of a frame); -1 when it does not.
int64_t exportFirstFrame(float start, float showStart, int32_t fps);

// The record's text for the video's metadata.
std::string partTagText(const std::string& show, int32_t fps, int64_t first, float start,
                        int32_t width, int32_t height);

// Fills the record's fields from its text; false when a field is missing or malformed.
bool readPartTag(const std::string& text, PartRecord& out);

// Orders the parts by first frame and checks that they are consecutive ranges of one show at one
// size, frame rate and codec. False with the reason (naming the first gap, overlap or mismatch)
// in `error`.
bool checkJoinParts(std::vector<PartRecord>& parts, std::string& error);

// --join OUT PART... [CONFIG]: the exit code. Prints "[JOIN]" lines, or one "[ERROR] --join: "
// line and writes nothing.
int runJoin(const CommandLine& commandLine);

} // namespace velmora
