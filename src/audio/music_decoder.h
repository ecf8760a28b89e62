// The show's music decoded in full to samples, for writing it into a video file.
//
// What it does: opens any file FFmpeg's demuxers and decoders accept (WAV, Ogg Vorbis, Opus,
// FLAC, MP3, ...), decodes its first audio stream and converts it to interleaved stereo 32-bit
// float at the requested rate (mono is spread to both sides, more channels are downmixed).
//
// What it does not do: apply the show's volume or start offset (the caller places the samples),
// play anything, or keep the file open after it returns. Music that checkMusicFile refuses is
// never decoded, and music found longer than an hour while decoding is dropped, so time and memory
// stay bounded (an hour at 48 kHz is about 1.4 GB of samples).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct DecodedMusic {
    int32_t sampleRate = 0;
    std::vector<float> samples; // interleaved stereo: left, right, left, right, ...
    // The file's own channels. Mono lands on both sides 3 dB under its level (FFmpeg's mix
    // keeps its power).
    int32_t sourceChannels = 0;
};

// Asked between packets: true ends the decode at once (a stop request). Callable from any thread.
using StopCheck = bool (*)();

// Replaces `out` with the decoded music. False with a one-line reason in `error` (no tag, no
// line feed) when the file is refused, cannot be opened, holds no audio, cannot be decoded, is
// too long, or when `stop` asks to end (then `error` is "stopped" and `out` empty).
bool decodeMusic(const std::string& path, int32_t sampleRate, DecodedMusic& out, std::string& error,
                 StopCheck stop = nullptr);

} // namespace velmora
