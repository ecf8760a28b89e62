// Whether the show's music may be opened at all, decided from its header before any audio
// library reads it: a header that says 0 channels or a rate of 0 Hz crashes SDL_mixer's loader,
// and one that says 1 Hz makes every decoder resample a small file into gigabytes.
//
// What it does: reads what the container says (channels, sample rate, length) twice, the way
// SDL_mixer's own WAV/AIFF reader walks a RIFF or FORM file and the way FFmpeg's demuxers see
// any file, and judges each reading against the limits below. The player, the video export, the
// "#music" channel and --check all ask checkMusicFile, so they refuse the same files.
//
// What it does not do: decode, or refuse a file it cannot read: a file that is no music at all
// is left to the decoders, which report it in their own words (a MIDI file, which FFmpeg does
// not read, still plays through SDL_mixer).
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

constexpr int64_t kMaxMusicChannels = 8; // 7.1, the most SDL's audio conversion takes
constexpr int64_t kMinMusicRate = 4000;
constexpr int64_t kMaxMusicRate = 384000;
constexpr double kMaxMusicSeconds = 3600.0;
// Samples of all channels together: an hour of 48 kHz stereo, what the decode for a video holds.
constexpr double kMaxMusicSamples = 3600.0 * 48000.0 * 2.0;

// One reading of a header; a negative value is one the header does not tell.
struct MusicFacts {
    int64_t channels = -1;
    int64_t sampleRate = -1;
    double seconds = -1.0;
};

// Why music with these facts is refused, in a few words without a tag ("the header says 0
// channels"); empty when it may play. Unknown values pass.
std::string musicRefusal(const MusicFacts& facts);

// Why the music file at `path` is refused, from both readings of its header and the structure
// SDL_mixer's WAV/AIFF reader relies on; empty when it may be opened. Reads at most the chunk
// headers of a RIFF or FORM file and what FFmpeg reads to find its streams.
std::string checkMusicFile(const std::string& path);

} // namespace velmora
