// Music files whose headers lie: zero or absurd channel counts and rates, lengths far beyond the
// data, chunks that SDL_mixer's reader trusts, and bytes that are no music at all. Each case
// names the words its refusal must hold, or none when the check must let the file through to
// the decoders (which then fail in their own words).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_track.h"

namespace velmora::test {

inline void putBe16(std::string& out, uint16_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xff);
}

inline void putBe32(std::string& out, uint32_t v) {
    putBe16(out, static_cast<uint16_t>(v >> 16));
    putBe16(out, static_cast<uint16_t>(v & 0xffff));
}

// A "fmt " chunk of 16-bit PCM (or 16 + 24 bytes of WAVE_FORMAT_EXTENSIBLE).
inline std::string fmtChunk(uint32_t channels, uint32_t rate, bool extensible = false) {
    std::string c = "fmt ";
    putLe32(c, extensible ? 40 : 16);
    putLe16(c, extensible ? 0xFFFE : 1);
    putLe16(c, static_cast<uint16_t>(channels));
    putLe32(c, rate);
    putLe32(c, rate * channels * 2);
    putLe16(c, static_cast<uint16_t>(channels * 2));
    putLe16(c, 16);
    if (extensible) {
        putLe16(c, 22);
        putLe16(c, 16);
        putLe32(c, 3);
        putLe16(c, 1); // PCM sub-format
        c += std::string(14, '\0');
    }
    return c;
}

// A "data" chunk holding `bytes` zero bytes that says it holds `declared` (default: the same).
inline std::string dataChunk(uint32_t bytes, int64_t declared = -1) {
    std::string c = "data";
    putLe32(c, static_cast<uint32_t>(declared < 0 ? bytes : declared));
    return c + std::string(bytes, '\0');
}

inline std::string riff(const std::string& chunks) {
    std::string w = "RIFF";
    putLe32(w, static_cast<uint32_t>(4 + chunks.size()));
    return w + "WAVE" + chunks;
}

// 16-bit PCM with the given channels and rate and `bytes` of silence.
inline std::string wavHeaderSays(uint32_t channels, uint32_t rate, uint32_t bytes = 4000) {
    return riff(fmtChunk(channels, rate) + dataChunk(bytes));
}

// An AIFF file; `exponent` is the biased exponent of the 80-bit rate (0x400E for 44100 Hz).
inline std::string aiff(uint16_t channels, uint32_t frames, uint16_t exponent = 0x400E,
                        uint16_t mantissaTop = 0xAC44) {
    std::string comm = "COMM";
    putBe32(comm, 18);
    putBe16(comm, channels);
    putBe32(comm, frames);
    putBe16(comm, 16);
    putBe16(comm, exponent);
    putBe16(comm, mantissaTop);
    comm += std::string(6, '\0');
    const uint32_t bytes = 2000;
    std::string ssnd = "SSND";
    putBe32(ssnd, 8 + bytes);
    putBe32(ssnd, 0);
    putBe32(ssnd, 0);
    ssnd += std::string(bytes, '\0');
    std::string f = "FORM";
    putBe32(f, static_cast<uint32_t>(4 + comm.size() + ssnd.size()));
    return f + "AIFF" + comm + ssnd;
}

inline std::string listChunk(const std::string& body) {
    std::string c = "LIST";
    putLe32(c, static_cast<uint32_t>(body.size()));
    return c + body;
}

// The same file with its COMM chunk claiming 2 bytes: SDL_mixer still reads all 18.
inline std::string shortComm(std::string form) {
    form[19] = 2;
    return form;
}

struct HostileMusic {
    const char* what;
    const char* fileName;
    std::string bytes;
    const char* refusal; // words the refusal holds; empty: the check lets it through
};

inline std::vector<HostileMusic> hostileMusic() {
    std::string smpl = "smpl";
    putLe32(smpl, 36);
    smpl += std::string(28, '\0');
    putLe32(smpl, 1000000); // loops the chunk does not hold
    putLe32(smpl, 0);
    std::string unterminatedTag = "INFOINAM";
    putLe32(unterminatedTag, 4);
    unterminatedTag += "abcd";
    return {
        {"no channels", "music.wav", wavHeaderSays(0, 44100), "the header says 0 channels"},
        {"no rate", "music.wav", wavHeaderSays(2, 0), "a sample rate of 0 Hz"},
        {"a rate of 1 Hz", "music.wav", wavHeaderSays(1, 1, 20000), "a sample rate of 1 Hz"},
        {"a rate of 4 GHz", "music.wav", wavHeaderSays(2, 4000000000u),
         "a sample rate of 4000000000 Hz"},
        {"256 channels, none in SDL_mixer's byte", "music.wav", wavHeaderSays(256, 44100),
         "256 channels, more than 8"},
        {"65535 channels", "music.wav", wavHeaderSays(65535, 44100), "65535 channels"},
        {"no channels, extensible format", "music.wav",
         riff(fmtChunk(0, 44100, true) + dataChunk(4000)), "0 channels"},
        {"a length of 6 hours in a small file", "music.wav",
         riff(fmtChunk(2, 44100) + dataChunk(4000, 0xFFFFFFF0u)), "longer than an hour"},
        {"ten minutes of 384 kHz in 8 channels", "music.wav",
         riff(fmtChunk(8, 384000) + dataChunk(4000, 384000u * 16 * 60 * 10)), "million samples"},
        {"a second format chunk after the data", "music.wav",
         riff(fmtChunk(2, 44100) + dataChunk(4000) + fmtChunk(0, 44100)), "0 channels"},
        {"sampler loops past the chunk", "music.wav",
         riff(fmtChunk(2, 44100) + smpl + dataChunk(4000)), "smpl chunk"},
        {"a LIST chunk of 2 bytes", "music.wav",
         riff(fmtChunk(2, 44100) + listChunk("IN") + dataChunk(4000)), "LIST chunk of 2 bytes"},
        {"a LIST tag without its end", "music.wav",
         riff(fmtChunk(2, 44100) + dataChunk(4000) + listChunk(unterminatedTag)), "LIST tag"},
        {"AIFF without channels", "music.aiff", aiff(0, 1000), "0 channels"},
        {"AIFF at a rate under 1 Hz", "music.aiff", aiff(2, 1000, 0x3FFE, 0x8000),
         "a sample rate of 1 Hz"},
        {"AIFF of 27 hours", "music.aiff", aiff(2, 0xFFFFFFF0u), "longer than an hour"},
        {"a truncated header", "music.wav", testTrackWav(1).substr(0, 30),
         "a chunk that runs past the end of the file"},
        {"a LIST chunk that claims 2 GB", "music.wav",
         riff(fmtChunk(2, 44100) + "LIST" + std::string("\x12\0\0\x7e", 4) + "INFOINAM"),
         "a chunk that runs past the end of the file"},
        {"AIFF whose format chunk says 2 bytes", "music.aiff", shortComm(aiff(0, 1000)),
         "0 channels"},
        {"AIFF cut inside its format", "music.aiff", aiff(2, 1000).substr(0, 30),
         "a chunk that runs past the end of the file"},
        {"text named .wav", "music.wav", "these are not samples", ""},
        {"text named .ogg", "music.ogg", "these are not samples either", ""},
        {"text named .mp3", "music.mp3", std::string(3000, 'x'), ""},
    };
}

} // namespace velmora::test
