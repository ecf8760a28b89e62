// Reading the pictures of a video file with FFmpeg's libraries, one frame at a time by its
// presentation time: the frame shown at t is the last one whose time is at or before t. Reading
// forward decodes on from where the reader is; reading back, or far ahead, seeks to the key frame
// before t first. What the reader holds does not grow with the file: one decoder, one packet and
// two decoded frames.
//
// Does not: decode sound (a video channel is silent), loop (the caller wraps t into the
// duration), log, or touch GL. One reader is used by one thread at a time.
// Ownership: openVideoReader returns a reader the caller frees with closeVideoReader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// Videos larger than this on either side are refused.
constexpr int32_t kMaxVideoSide = 4096;

struct VideoReader;

struct VideoInfo {
    int32_t width = 0;
    int32_t height = 0;
    double duration = 0.0; // seconds; 0 when neither the stream nor the file says
};

// Opens the first video stream of the file. Null, with `error`, when it cannot be read, has no
// video stream, or is larger than kMaxVideoSide.
VideoReader* openVideoReader(const std::string& path, VideoInfo& info, std::string& error);

// The frame shown at `seconds` (from the first frame's time) as 8-bit RGBA in `rgba`
// (width x height x 4, resized only when its size differs), the file's bottom row first, or its
// top row first with `topRowFirst`. Before the first frame, the first frame; past the last, the
// last. False when no frame can be decoded at all.
bool readVideoFrame(VideoReader* reader, double seconds, bool topRowFirst,
                    std::vector<uint8_t>& rgba);

void closeVideoReader(VideoReader*& reader);

} // namespace velmora
