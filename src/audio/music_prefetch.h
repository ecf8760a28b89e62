// Decoding the show's music on a worker thread while start-up goes on (the context, the shader
// builds, the pictures), for the "#music" channel, which needs the whole music before the first
// frame. The player starts it as soon as the configuration says an effect reads the channel and
// takes the result where it prepares the channel, waiting only for what is left of the decode.
// The music comes as the channel keeps it: decoded, then mixed down to mono (mixDownToMono).
//
// Does not: log or analyse (the caller does). Results are exactly those of decodeMusic followed
// by mixDownToMono.
// Threads: one worker for one decode; every function is called from the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "audio/music_decoder.h"

namespace velmora {

// Starts decoding `path` at `sampleRate`, ending early when `stop` says so. Drops a decode
// started before (waiting for it to end). When no thread can be started, nothing runs and
// takeMusic decodes on the spot.
void startMusicPrefetch(const std::string& path, int32_t sampleRate, StopCheck stop);

// decodeMusic(path, sampleRate, out, error, stop) mixed down to mono, from the prefetch when it
// decodes exactly those, else now. Ends the prefetch either way.
bool takeMusic(const std::string& path, int32_t sampleRate, DecodedMusic& out, std::string& error,
               StopCheck stop);

// Waits for a decode still running and drops its result. Safe to call when nothing runs.
void finishMusicPrefetch();

} // namespace velmora
