/*
 * Decodes the music on a background thread before it is needed and hands it over later, mixed down
 * to mono. One function-static MusicPrefetch holds the only pending decode, keyed by path and
 * sample rate. startMusicPrefetch ends any earlier decode and launches a new one; takeMusic takes
 * a result whose key matches, otherwise it waits out the pending decode and decodes synchronously.
 * finishMusicPrefetch waits for and discards whatever is pending, so each call leaves at most one
 * decode running.
 */
#include "audio/music_prefetch.h"

#include <future>
#include <system_error>
#include <utility>

#include "audio/music_analysis.h"

namespace velmora {

namespace {

struct DecodeResult {
    bool ok = false;
    DecodedMusic music;
    std::string error;
};

struct MusicPrefetch {
    std::string path;
    int32_t sampleRate = 0;
    std::future<DecodeResult> result; // valid while a decode runs or waits to be taken
};

// The future's destructor waits for its thread, so a decode still running at exit is joined.
MusicPrefetch& prefetch() {
    static MusicPrefetch state;
    return state;
}

bool decodeMono(const std::string& path, int32_t sampleRate, DecodedMusic& out, std::string& error,
                StopCheck stop) {
    if (!decodeMusic(path, sampleRate, out, error, stop)) return false;
    mixDownToMono(out.samples);
    return true;
}

DecodeResult decode(const std::string& path, int32_t sampleRate, StopCheck stop) {
    DecodeResult result;
    result.ok = decodeMono(path, sampleRate, result.music, result.error, stop);
    return result;
}

} // namespace

void startMusicPrefetch(const std::string& path, int32_t sampleRate, StopCheck stop) {
    finishMusicPrefetch();
    MusicPrefetch& p = prefetch();
    try {
        // If no thread can be started the key stays empty, so takeMusic never matches and decodes
        // itself.
        p.result = std::async(std::launch::async, decode, path, sampleRate, stop);
    } catch (const std::system_error&) {
        return; // no thread to spare: the taker decodes
    }
    p.path = path;
    p.sampleRate = sampleRate;
}

bool takeMusic(const std::string& path, int32_t sampleRate, DecodedMusic& out, std::string& error,
               StopCheck stop) {
    MusicPrefetch& p = prefetch();
    if (p.result.valid() && p.path == path && p.sampleRate == sampleRate) {
        // Blocks until the decode ends; get leaves the future invalid, and finishMusicPrefetch
        // then clears the key.
        DecodeResult result = p.result.get();
        finishMusicPrefetch();
        out = std::move(result.music);
        error = std::move(result.error);
        return result.ok;
    }
    // A decode for another path or rate is waited for, not cancelled, before this one starts.
    finishMusicPrefetch();
    return decodeMono(path, sampleRate, out, error, stop);
}

void finishMusicPrefetch() {
    MusicPrefetch& p = prefetch();
    if (p.result.valid()) p.result.wait();
    p.result = std::future<DecodeResult>{};
    p.path.clear();
    p.sampleRate = 0;
}

} // namespace velmora
