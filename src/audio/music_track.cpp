#include "audio/music_track.h"

#include <algorithm>
#include <cmath>

namespace velmora {

MusicTrack makeMusicTrack(const DecodedMusic* music, float volume, float startOffset, int32_t fps) {
    MusicTrack track;
    track.music = music;
    // SDL_mixer scales by an integer level out of 128; the same steps keep the levels equal.
    track.gain = static_cast<float>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 128.0f)) / 128.0f;
    track.startOffset = std::max(startOffset, 0.0f);
    track.fps = fps > 0 ? fps : 1;
    return track;
}

void cueMusicTrack(MusicTrack& track, float t) {
    track.playing = false;
    if (track.music == nullptr || track.music->sampleRate <= 0) return;
    const double position = std::max(static_cast<double>(track.startOffset) + t, 0.0);
    if (!std::isfinite(position)) return; // a cue at infinity stops the music: a pause
    const int64_t at = std::llround(position * track.music->sampleRate);
    const int64_t length = static_cast<int64_t>(track.music->samples.size() / 2);
    if (at >= length) return;
    track.cursor = at;
    track.playing = true;
}

int64_t frameSampleStart(int64_t frame, int32_t fps, int32_t rate) {
    return frame * rate / fps;
}

void nextMusicBlock(MusicTrack& track, int32_t rate, std::vector<float>& out) {
    const int64_t count = frameSampleStart(track.frame + 1, track.fps, rate) -
                          frameSampleStart(track.frame, track.fps, rate);
    ++track.frame;
    out.assign(static_cast<size_t>(count) * 2, 0.0f);
    if (!track.playing) return;
    const std::vector<float>& samples = track.music->samples;
    const int64_t length = static_cast<int64_t>(samples.size() / 2);
    const int64_t take = std::min(count, length - track.cursor);
    const float* from = samples.data() + track.cursor * 2;
    for (int64_t i = 0; i < take * 2; ++i) out[static_cast<size_t>(i)] = from[i] * track.gain;
    track.cursor += take;
    // Music that ends stops, as the player's stream does at its end.
    if (track.cursor >= length) track.playing = false;
}

} // namespace velmora
