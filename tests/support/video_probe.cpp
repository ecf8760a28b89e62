/*
 * Opens a media file with libavformat and records the best video stream's codec, size, rate and
 * duration, and the codec of the last audio stream listed. Every video packet goes to the decoder,
 * each ready frame is drained into an RGB picture after every packet, and a final empty packet
 * flushes the rest. The soundtrack is decoded separately through decodeMusic at 48000 Hz. A Reader
 * owns the FFmpeg objects, so every early return frees them.
 */
#include "support/video_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "audio/music_decoder.h"

namespace velmora::test {

namespace {

// The destructor frees whichever objects were made; FFmpeg's free calls accept null members, so a
// probe that stops early frees only what it allocated.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Reader() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Converts a decoded picture to RGB with the colour matrix and range it is tagged with.
void keepPicture(Reader& r, VideoProbe& probe) {
    const AVFrame* f = r.frame;
    // The scaler is made once, from the first decoded picture's size and pixel format, and reused
    // for every later picture.
    if (r.scaler == nullptr) {
        r.scaler = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                  f->width, f->height, AV_PIX_FMT_RGB24,
                                  SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                  nullptr, nullptr);
        const int space = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        // Only a BT.709 tag selects the 709 matrix, and the source counts as full range only when
        // tagged JPEG range; the output is full-range RGB with brightness 0 and contrast and
        // saturation at 1 << 16, which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(r.scaler, sws_getCoefficients(space),
                                 f->color_range == AVCOL_RANGE_JPEG, sws_getCoefficients(space), 1,
                                 0, 1 << 16, 1 << 16);
    }
    // Packed RGB24 with no row padding: a 4 x 2 picture takes 4 * 2 * 3 = 24 bytes, and its rows
    // start 12 bytes apart.
    std::vector<uint8_t> rgb(static_cast<size_t>(f->width) * f->height * 3);
    uint8_t* planes[1] = {rgb.data()};
    const int strides[1] = {f->width * 3};
    sws_scale(r.scaler, f->data, f->linesize, 0, f->height, planes, strides);
    probe.frames.push_back(std::move(rgb));
}

void drain(Reader& r, VideoProbe& probe) {
    // The loop stops on any negative result, which the decoder returns when it needs another
    // packet or has ended.
    while (avcodec_receive_frame(r.codec, r.frame) >= 0) {
        keepPicture(r, probe);
        av_frame_unref(r.frame);
    }
}

} // namespace

VideoProbe probeVideo(const std::string& path) {
    VideoProbe probe;
    Reader r;
    if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(r.format, nullptr) < 0) {
        probe.error = "cannot open " + path;
        return probe;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0) {
        probe.error = "no video stream";
        return probe;
    }
    const AVStream* stream = r.format->streams[index];
    probe.videoCodec = avcodec_get_name(stream->codecpar->codec_id);
    probe.width = stream->codecpar->width;
    probe.height = stream->codecpar->height;
    probe.frameRate = av_q2d(stream->avg_frame_rate);
    // Stream duration counts time-base ticks, so 300 ticks at 1/30 s give 10 s; without it, the
    // container's duration is in AV_TIME_BASE units per second.
    probe.duration = stream->duration != AV_NOPTS_VALUE
                         ? stream->duration * av_q2d(stream->time_base)
                         : r.format->duration / double(AV_TIME_BASE);
    for (unsigned i = 0; i < r.format->nb_streams; ++i) {
        if (r.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            probe.audioCodec = avcodec_get_name(r.format->streams[i]->codecpar->codec_id);
    }

    r.codec = avcodec_alloc_context3(decoder);
    r.packet = av_packet_alloc();
    r.frame = av_frame_alloc();
    if (avcodec_parameters_to_context(r.codec, stream->codecpar) < 0 ||
        avcodec_open2(r.codec, decoder, nullptr) < 0) {
        probe.error = "cannot decode the video";
        return probe;
    }
    while (av_read_frame(r.format, r.packet) >= 0) {
        // Packets from other streams, and packets the decoder refuses, are only released.
        if (r.packet->stream_index == index && avcodec_send_packet(r.codec, r.packet) >= 0)
            drain(r, probe);
        av_packet_unref(r.packet);
    }
    // A null packet puts the decoder into draining, so the frames it still holds come out in the
    // drain that follows.
    avcodec_send_packet(r.codec, nullptr);
    drain(r, probe);

    if (!probe.audioCodec.empty()) {
        DecodedMusic music;
        std::string error;
        if (!decodeMusic(path, 48000, music, error)) {
            probe.error = "cannot decode the audio: " + error;
            return probe;
        }
        probe.audioRate = music.sampleRate;
        probe.audio = std::move(music.samples);
        // The samples are interleaved stereo, so half the count is the number of frames: 96000
        // floats at 48000 Hz give 1 second.
        probe.audioDuration = double(probe.audio.size() / 2) / probe.audioRate;
    }
    return probe;
}

} // namespace velmora::test
