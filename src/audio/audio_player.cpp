#include "audio/audio_player.h"

#include "audio/music_check.h"
#include "audio/music_decoder.h"
#include "audio/quiet_libraries.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
// About 23 ms at 44.1 kHz: short enough for a prompt seek, long enough not to underrun.
constexpr int kChunkSamples = 1024;
// The mixer channel that plays a WAV file's samples.
constexpr int kSampleChannel = 0;

// --- failure lines ----------------------------------------------------------------------

void printFailureReason(const char* reason) {
    std::printf("[AUDIO] %s\n", (reason && *reason) ? reason : "unknown error");
}

void printDeviceFailure(AudioError code, const char* reason) {
    std::printf("[AUDIO] BASS_Init failed (err=%lu)\n", static_cast<unsigned long>(code));
    printFailureReason(reason);
}

void printStreamFailure(const std::string& path, AudioError code, const char* reason) {
    std::printf("[AUDIO] BASS_StreamCreateFile failed: %s (err=%lu)\n", path.c_str(),
                static_cast<unsigned long>(code));
    printFailureReason(reason);
}

// --- device and music -------------------------------------------------------------------

// Output device at 44.1 kHz stereo; SDL converts whatever the file holds to it.
bool openDevice() {
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        printDeviceFailure(AudioError::NoAudioDriver, SDL_GetError());
        return false;
    }
    quietAudioLibraries();
    SDL_ClearError();
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkSamples, nullptr, 0) != 0) {
        printDeviceFailure(AudioError::DeviceOpen, Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void closeDevice() {
    Mix_CloseAudio();
    // Unloads the decoder libraries SDL_mixer loaded on demand.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Mix_LoadMUS reports an unreadable file and an undecodable one alike; testing readability
// first gives the two their own codes.
Mix_Music* openStream(const std::string& path) {
    SDL_ClearError();
    SDL_RWops* probe = SDL_RWFromFile(path.c_str(), "rb");
    if (!probe) {
        printStreamFailure(path, AudioError::FileOpen, SDL_GetError());
        return nullptr;
    }
    SDL_RWclose(probe);
    SDL_ClearError();
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) printStreamFailure(path, AudioError::FileFormat, Mix_GetError());
    return music;
}

// Whether SDL_mixer's WAV/AIFF reader takes the file: the magic numbers it looks for first.
bool readsAsWav(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    char head[12] = {};
    const size_t got = SDL_RWread(file, head, 1, sizeof head);
    SDL_RWclose(file);
    return got == sizeof head &&
           ((std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) ||
            std::memcmp(head, "FORM", 4) == 0);
}

// The whole music as the device's samples, 16-bit stereo at its rate. FFmpeg decodes it,
// packet by packet, so a stop request ends a long load at once; empty when the decode fails.
std::vector<int16_t> deviceSamples(const std::string& path, StopCheck stop) {
    DecodedMusic music;
    std::string error;
    if (!decodeMusic(path, kFrequency, music, error, stop)) return {};
    std::vector<int16_t> pcm(music.samples.size());
    // FFmpeg makes floats of 16-bit samples as s / 32768, so a 16-bit file comes back exact. Mono
    // plays on both sides at its own level, as SDL's conversion plays it, not 3 dB under.
    constexpr float kHalfSqrt2 = 0.70710678f; // FFmpeg's mono-to-stereo gain
    const float scale = music.sourceChannels == 1 ? 32768.0f / kHalfSqrt2 : 32768.0f;
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(
            std::clamp(std::lround(music.samples[i] * scale), long{-32768}, long{32767}));
    return pcm;
}

// Plays `samples` from `position` seconds on the sample channel, through a view that shares
// their memory. False when nothing is left to play from there.
bool playSamplesFrom(Mix_Chunk* samples, Mix_Chunk*& view, double position) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels)) return false;
    const Uint64 frameBytes = static_cast<Uint64>(SDL_AUDIO_BITSIZE(format)) / 8 * Uint64(channels);
    const Uint64 offset = Uint64(std::llround(position * frequency)) * frameBytes;
    if (offset >= samples->alen) return false;
    if (view) Mix_FreeChunk(view);
    view = Mix_QuickLoad_RAW(samples->abuf + offset, samples->alen - Uint32(offset));
    return view && Mix_PlayChannel(kSampleChannel, view, 0) == kSampleChannel;
}

} // namespace

// --- public -----------------------------------------------------------------------------

void preferSilentAudioOutput() {
    const char* named = SDL_getenv(SDL_HINT_AUDIODRIVER);
    if (named != nullptr && named[0] != '\0') return;
    // Override: an empty SDL_AUDIODRIVER names no driver, yet would win over a weaker hint.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

bool probeMusicFile(const std::string& path, std::string& reason) {
    preferSilentAudioOutput();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    quietAudioLibraries();
    bool ok = false;
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkSamples, nullptr, 0) != 0) {
        reason = Mix_GetError();
    } else {
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ok = music != nullptr;
        if (music)
            Mix_FreeMusic(music);
        else
            reason = Mix_GetError();
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return ok;
}

bool AudioPlayer::open(const std::string& path, float volumeIn, float startOffsetIn,
                       StopCheck stop) {
    const std::string refusal = checkMusicFile(path);
    if (!refusal.empty()) {
        std::printf("[AUDIO] Music refused: %s (%s); the show plays silently\n", path.c_str(),
                    refusal.c_str());
        return false;
    }
    // Decoded before the device runs, which would otherwise play silence all along.
    std::vector<int16_t> held;
    if (readsAsWav(path)) held = deviceSamples(path, stop);
    if (!openDevice()) return false;
    Mix_Music* music = openStream(path);
    if (!music) {
        closeDevice();
        return false;
    }

    state = 1;
    ready = true;
    deviceOpen = true;
    volume = std::clamp(volumeIn, 0.0f, 1.0f);
    startOffset = std::max(startOffsetIn, 0.0f);
    // Negative when the decoder cannot tell the length.
    const double length = Mix_MusicDuration(music);
    duration = length > 0.0 ? static_cast<float>(length) : 0.0f;

    // A WAV file whose samples cannot be held still streams, positioned to whole seconds.
    if (Mix_GetMusicType(music) == MUS_WAV && !held.empty()) {
        pcm = std::move(held);
        samples = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()),
                                    static_cast<Uint32>(pcm.size() * sizeof(int16_t)));
    }
    if (samples) {
        Mix_FreeMusic(music);
    } else {
        pcm = std::vector<int16_t>{};
        stream = music;
    }

    const int level = static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    Mix_VolumeMusic(level);
    Mix_Volume(kSampleChannel, level);

    std::printf("[AUDIO] BASS ready: %s (vol=%.0f%%, startOffset=%.3fs, duration=%.3fs)\n",
                path.c_str(), volume * 100.0f, startOffset, duration);
    return true;
}

bool AudioPlayer::playFrom(float t) {
    if (!ready || state != 1 || !deviceOpen) return false;
    Mix_HaltMusic();
    Mix_HaltChannel(kSampleChannel);
    const double position = std::max(static_cast<double>(startOffset) + t, 0.0);
    // Decoders disagree past the end (some fail, MP3 plays silence); refuse it for all alike.
    if (duration > 0.0f && position >= duration) return false;
    if (samples) return playSamplesFrom(samples, samplesFrom, position);
    // Plays once from the position; fails, leaving the music stopped, when the decoder
    // refuses the position.
    return Mix_FadeInMusicPos(stream, 1, 0, position) == 0;
}

void AudioPlayer::stop() {
    if (!ready) return;
    Mix_HaltMusic();
    Mix_HaltChannel(kSampleChannel);
}

void AudioPlayer::close() {
    if (!ready || state != 1) return;
    Mix_HaltMusic();
    Mix_HaltChannel(kSampleChannel);
    if (stream) Mix_FreeMusic(stream);
    if (samplesFrom) Mix_FreeChunk(samplesFrom);
    if (samples) Mix_FreeChunk(samples);
    if (deviceOpen) closeDevice();
    *this = AudioPlayer{};
}

} // namespace velmora
