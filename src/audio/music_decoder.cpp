/*
 * Decodes a music file in full to interleaved stereo float samples at a requested rate.
 * decodeMusic first runs checkMusicFile, then opens the file with FFmpeg, picks the best audio
 * stream, opens its decoder and builds a resampler to stereo float. Each packet of that stream
 * goes through decodePacket, which hands every decoded frame to appendConverted. At the end the
 * decoder is drained with a null packet, then the resampler with a null frame. DecodeState owns
 * every FFmpeg object, so each early return frees them, and each failure after the first reset
 * leaves `out` empty.
 */
#include "audio/music_decoder.h"

#include "audio/music_check.h"

#include <algorithm>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace velmora {

namespace {

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Everything one decode holds, released in one place whatever path leaves decodeMusic.
struct DecodeState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~DecodeState() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Converts `frame` (or, with nullptr, what the resampler still holds) and appends it.
bool appendConverted(DecodeState& state, const AVFrame* frame, int32_t rate, DecodedMusic& out,
                     std::string& error) {
    const int in = frame ? frame->nb_samples : 0;
    // An upper bound on the output frames for `in` new input frames plus what the resampler still
    // buffers; with a null frame `in` is 0 and only the buffered tail counts.
    const int capacity = swr_get_out_samples(state.resampler, in);
    if (capacity < 0) {
        error = "resampler failed: " + avErrorText(capacity);
        return false;
    }
    if (capacity == 0) return true;
    const size_t used = out.samples.size();
    // used / 2 is the stereo frames held so far; the cap is an hour of frames at the output rate,
    // e.g. 3600 * 48000 = 172,800,000 frames at 48 kHz, checked before growing so memory stays
    // bounded.
    if (used / 2 + static_cast<size_t>(capacity) >
        static_cast<size_t>(kMaxMusicSeconds) * static_cast<size_t>(rate)) {
        error = "music longer than an hour";
        return false;
    }
    // Grows by the bound first, since swr_convert writes straight into the vector, then shrinks to
    // the frames actually made; packed float output is one plane, so one pointer serves.
    out.samples.resize(used + static_cast<size_t>(capacity) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data() + used);
    const int made =
        swr_convert(state.resampler, &dst, capacity,
                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
    if (made < 0) {
        out.samples.resize(used);
        error = "resampler failed: " + avErrorText(made);
        return false;
    }
    out.samples.resize(used + static_cast<size_t>(made) * 2);
    return true;
}

// Feeds one packet (nullptr: end of stream) and converts every frame the decoder returns.
// A packet the decoder rejects is skipped, as a player would.
bool decodePacket(DecodeState& state, const AVPacket* packet, int32_t rate, DecodedMusic& out,
                  std::string& error) {
    // A packet the decoder refuses is skipped; with the null flush packet a refusal still falls
    // through to receive, which then reports end of stream.
    if (avcodec_send_packet(state.codec, packet) < 0 && packet) return true;
    while (true) {
        // EAGAIN: wants the next packet; EOF: drained; anything else: a damaged frame, skipped.
        if (avcodec_receive_frame(state.codec, state.frame) < 0) return true;
        const bool ok = appendConverted(state, state.frame, rate, out, error);
        // Unref before the next receive so the frame can be reused.
        av_frame_unref(state.frame);
        if (!ok) return false;
    }
}

// Room for the whole music as the container announces its length (plus a second for resampler
// and padding slack), so growing the samples never copies them: without it, copies and page
// faults cost more than decoding. A wrong or missing length only loses that saving.
void reserveAnnouncedLength(const AVFormatContext* format, const AVStream* stream, int32_t rate,
                            DecodedMusic& out) {
    double seconds = 0.0;
    if (stream->duration > 0)
        seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration > 0)
        seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    // The negated test also rejects NaN from a bad time base.
    if (!(seconds > 0.0)) return;
    seconds = std::min(seconds + 1.0, kMaxMusicSeconds);
    try {
        // E.g. 180 s announced at 48 kHz reserves (181 * 48000) * 2 = 17,376,000 floats.
        out.samples.reserve(static_cast<size_t>(seconds * rate) * 2);
    } catch (const std::bad_alloc&) {
        // Grown as it decodes instead.
    }
}

} // namespace

bool decodeMusic(const std::string& path, int32_t sampleRate, DecodedMusic& out, std::string& error,
                 StopCheck stop) {
    out = DecodedMusic{};
    // Output rates outside 8000..192000 Hz are refused before any file access.
    if (sampleRate < 8000 || sampleRate > 192000) {
        error = "unsupported sample rate " + std::to_string(sampleRate);
        return false;
    }
    const std::string refusal = checkMusicFile(path);
    if (!refusal.empty()) {
        error = "music refused: " + refusal;
        return false;
    }
    av_log_set_level(AV_LOG_QUIET);
    DecodeState state;
    int rc = avformat_open_input(&state.format, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "cannot open " + path + ": " + avErrorText(rc);
        return false;
    }
    rc = avformat_find_stream_info(state.format, nullptr);
    if (rc < 0) {
        error = "cannot read " + path + ": " + avErrorText(rc);
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(state.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) {
        error = "no audio stream in " + path;
        return false;
    }
    const AVStream* stream = state.format->streams[index];
    state.codec = avcodec_alloc_context3(decoder);
    if (!state.codec || avcodec_parameters_to_context(state.codec, stream->codecpar) < 0 ||
        (rc = avcodec_open2(state.codec, decoder, nullptr)) < 0) {
        error = "no decoder for the audio of " + path;
        return false;
    }
    // A layout with no order gets the default layout for its channel count so the resampler knows
    // how to downmix.
    if (state.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&state.codec->ch_layout, state.codec->ch_layout.nb_channels);
    if (state.codec->ch_layout.nb_channels <= 0 || state.codec->sample_rate <= 0) {
        error = "audio of " + path + " has no channels or no rate";
        return false;
    }

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    rc = swr_alloc_set_opts2(&state.resampler, &stereo, AV_SAMPLE_FMT_FLT, sampleRate,
                             &state.codec->ch_layout, state.codec->sample_fmt,
                             state.codec->sample_rate, 0, nullptr);
    if (rc < 0 || (rc = swr_init(state.resampler)) < 0) {
        error = "cannot convert the audio of " + path + ": " + avErrorText(rc);
        return false;
    }
    state.packet = av_packet_alloc();
    state.frame = av_frame_alloc();
    if (!state.packet || !state.frame) {
        error = "out of memory";
        return false;
    }

    out.sampleRate = sampleRate;
    out.sourceChannels = state.codec->ch_layout.nb_channels;
    reserveAnnouncedLength(state.format, stream, sampleRate, out);
    while ((rc = av_read_frame(state.format, state.packet)) >= 0) {
        // Polled once per packet; the packet is released and partial output dropped before
        // returning.
        if (stop != nullptr && stop()) {
            av_packet_unref(state.packet);
            out = DecodedMusic{};
            error = "stopped";
            return false;
        }
        // Packets of other streams are read and discarded.
        const bool ours = state.packet->stream_index == index;
        const bool ok = !ours || decodePacket(state, state.packet, sampleRate, out, error);
        av_packet_unref(state.packet);
        if (!ok) {
            out = DecodedMusic{};
            return false;
        }
    }
    // Order matters: the decoder's flushed frames pass through the resampler before its own
    // buffered tail is drained.
    if (!decodePacket(state, nullptr, sampleRate, out, error) ||
        !appendConverted(state, nullptr, sampleRate, out, error)) {
        out = DecodedMusic{};
        return false;
    }
    // A file that decodes without error yet yields no samples is still a failure.
    if (out.samples.empty()) {
        error = "no audio decoded from " + path;
        out = DecodedMusic{};
        return false;
    }
    return true;
}

} // namespace velmora
