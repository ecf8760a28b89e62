// The show's music: one file streamed through SDL_mixer on SDL's audio output.
//
// What it does: opens the default output device (44.1 kHz, stereo) and the music stream,
// reports the stream's length, and on request stops, positions (timeline time + start offset)
// and plays it. Every failure prints its "[AUDIO]" line and leaves the player closed, so the
// show goes on silently. Positions are precise to a few samples: Ogg Vorbis, FLAC and MP3
// stream from the file; a WAV or AIFF file is held in memory as samples (decoded by FFmpeg, so a
// stop request ends a long load), because SDL_mixer positions a WAV stream to whole seconds only.
//
// What it does not do: drive or read back any clock (the visual clock runs on frame time and
// the music is only positioned at start, seeks and loop wraps), reopen after close, or play
// more than one file.
//
// SDL: open() starts SDL's audio subsystem itself (SDL_InitSubSystem(SDL_INIT_AUDIO), balanced
// by close() or by the failed open), independently of the window's video subsystem. It also
// keeps SDL and the decoders off standard error (see quiet_libraries.h).
//
// Ownership: the record owns the device and the stream from a successful open() until close().
// It is a plain record: copying it does not duplicate the stream, so keep exactly one.
// All calls on the main thread; SDL_mixer mixes on SDL's audio thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/music_decoder.h"

// SDL_mixer's music and sample objects; its header stays out of ours.
struct _Mix_Music;
struct Mix_Chunk;

namespace velmora {

// Codes printed as "(err=%lu)" in the device and stream failure lines. The numbers are
// stable: scripts and bug reports may rely on them. The back end's own wording follows on the
// next "[AUDIO]" line.
enum class AudioError : unsigned long {
    None = 0,
    NoAudioDriver = 1, // SDL's audio subsystem found no usable driver
    DeviceOpen = 2,    // the output device cannot be opened at 44.1 kHz stereo
    FileOpen = 3,      // the music file cannot be opened for reading
    FileFormat = 4,    // no decoder accepts the file (unknown format or corrupt data)
};

// Sends the music to SDL's silent "dummy" output unless SDL_AUDIODRIVER names a driver. For a
// run that renders faster or slower than real time (frame export): the music is opened and
// positioned as usual, but nobody should hear it out of step. Call before open().
void preferSilentAudioOutput();

// Whether a music file opens and decodes, on SDL's silent output, without printing anything. On
// failure `reason` holds the back end's words. For the preflight check, after checkMusicFile
// accepted the file; a player need not be open.
bool probeMusicFile(const std::string& path, std::string& reason);

struct AudioPlayer {
    int32_t state = 0;                // 1 once a stream is open
    bool ready = false;               // device and stream open (set together with state)
    float startOffset = 0.0f;         // seconds, clamped to >= 0
    float volume = 1.0f;              // clamped to [0, 1]
    float duration = 0.0f;            // seconds; 0 when the stream cannot tell its length
    bool deviceOpen = false;          // SDL audio subsystem and mixer device are open
    _Mix_Music* stream = nullptr;     // the music streamed from its file, or
    Mix_Chunk* samples = nullptr;     // plays `pcm`, a WAV file's samples
    Mix_Chunk* samplesFrom = nullptr; // view of `samples` from the last position played
    std::vector<int16_t> pcm;         // the samples in the device's format, stereo

    // Checks the music (checkMusicFile), opens the device, then the stream; nothing is played.
    // Music the check refuses is never handed to SDL_mixer: one "[AUDIO] Music refused" line.
    // On another failure prints the device or stream line followed by the back end's reason,
    // releases what it opened and returns false. Call once, on a closed player. `stop` ends the
    // load of a WAV file's samples early; the file then streams.
    bool open(const std::string& path, float volume, float startOffset, StopCheck stop = nullptr);

    // Stops, positions the music at max(startOffset + t, 0) seconds and plays it. False when
    // the player is not ready, the position is at or past the end of the music, or the
    // decoder refuses it; the music then stays stopped, and a later call may succeed.
    bool playFrom(float t);

    // Stops the music where it is (a pause); playFrom starts it again. Nothing when not ready.
    void stop();

    // Stops and frees the stream, closes the device and returns the record to its closed
    // state. Does nothing when the player is not ready, so it is safe to call twice.
    void close();
};

} // namespace velmora
