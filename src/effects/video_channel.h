// A video file as a channel: its picture at the entry's own time, looping over the video's
// length, decoded on a worker thread of its own. In play the frame loop asks for a time and
// uploads whatever frame the worker finished last, never waiting on the decoder; in export it
// waits for the exact frame of each time, so an export is the same on every run. Memory stays
// bounded whatever the file's length: one decoder and three frames.
//
// Does not: play the video's sound, or read the file on the frame loop's thread.
// Ownership: openVideoChannel returns a channel the caller frees with closeVideoChannel, which
// stops its worker and deletes its texture.
#pragma once

#include <cstdint>
#include <string>

#include "gpu/gl_api.h"

namespace velmora {

struct VideoChannel;

// True for a path whose extension is one of a video channel's: .mp4, .webm, .mkv, .mov (any
// letter case).
bool isVideoPath(const std::string& path);

// Opens the file, decodes its first frame into a new RGBA8 texture (`topRowFirst`: the file's
// top row at t = 0; `mipmaps`: levels made with every frame) and starts the worker. Null with
// `problem` when the file cannot be used.
VideoChannel* openVideoChannel(const std::string& path, bool topRowFirst, bool mipmaps,
                               int32_t& width, int32_t& height, std::string& problem);

// The texture, brought to the frame at `seconds` of the entry's time (wrapped into the video's
// length; negative times show the first frame). `exact`: wait for that frame; otherwise ask
// for it and show the newest frame the worker has finished.
GLuint updateVideoChannel(VideoChannel* channel, double seconds, bool exact);

void closeVideoChannel(VideoChannel*& channel);

} // namespace velmora
