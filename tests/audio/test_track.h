// The music the audio tests play: 16-bit stereo PCM at 44.1 kHz (the output format, so samples
// reach a capture unchanged) whose level steps up every second: second k holds +(k + 1) * 1000
// on the left and its negative on the right. A captured run of one level tells which second of
// the track was playing.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace velmora::test {

constexpr int kTrackRate = 44100;

inline int16_t trackLevel(int second) {
    return static_cast<int16_t>((second + 1) * 1000);
}

inline void putLe16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}

inline void putLe32(std::string& out, uint32_t v) {
    putLe16(out, static_cast<uint16_t>(v & 0xffff));
    putLe16(out, static_cast<uint16_t>(v >> 16));
}

// A 16-bit PCM WAV file at kTrackRate around these samples (interleaved when stereo).
inline std::string pcmWav(const std::string& pcm, int channels = 2) {
    std::string wav = "RIFF";
    putLe32(wav, static_cast<uint32_t>(36 + pcm.size()));
    wav += "WAVEfmt ";
    putLe32(wav, 16);
    putLe16(wav, 1); // PCM
    putLe16(wav, static_cast<uint16_t>(channels));
    putLe32(wav, kTrackRate);
    putLe32(wav, static_cast<uint32_t>(kTrackRate * 2 * channels));
    putLe16(wav, static_cast<uint16_t>(2 * channels));
    putLe16(wav, 16);
    wav += "data";
    putLe32(wav, static_cast<uint32_t>(pcm.size()));
    return wav + pcm;
}

// A WAV file of the track, `seconds` long. Its two channels cancel out when mixed down to mono.
inline std::string testTrackWav(int seconds) {
    std::string pcm;
    pcm.reserve(static_cast<size_t>(kTrackRate) * seconds * 4);
    for (int i = 0; i < kTrackRate * seconds; ++i) {
        const int16_t level = trackLevel(i / kTrackRate);
        putLe16(pcm, static_cast<uint16_t>(level));
        putLe16(pcm, static_cast<uint16_t>(-level));
    }
    return pcmWav(pcm);
}

// A sine of `hz` at `amplitude`, the same on both channels, `seconds` long.
inline std::string sineWav(int seconds, double hz, double amplitude) {
    std::string pcm;
    pcm.reserve(static_cast<size_t>(kTrackRate) * seconds * 4);
    for (int i = 0; i < kTrackRate * seconds; ++i) {
        const auto v = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * i / kTrackRate)));
        putLe16(pcm, static_cast<uint16_t>(v));
        putLe16(pcm, static_cast<uint16_t>(v));
    }
    return pcmWav(pcm);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace velmora::test
