// Reading a video file back with FFmpeg's libraries, the way a player would: its codecs, every
// decoded picture as 8-bit RGB and its soundtrack as stereo float. For checking what the
// player's video export wrote, without an ffmpeg program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

struct VideoProbe {
    std::string error; // empty when the file was read
    std::string videoCodec;
    std::string audioCodec; // empty without an audio stream
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0.0;
    double duration = 0.0;                    // of the video stream, from the container
    double audioDuration = 0.0;               // of the decoded soundtrack
    std::vector<std::vector<uint8_t>> frames; // RGB, top row first, in presentation order
    std::vector<float> audio;                 // interleaved stereo at audioRate
    int32_t audioRate = 0;
};

VideoProbe probeVideo(const std::string& path);

} // namespace velmora::test
