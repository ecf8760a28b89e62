/*
 * Decodes one video stream with FFmpeg and gives, for a requested time, the latest frame due by
 * then as RGBA at the size the stream opened with. A reader holds two frames: shown, the one last
 * returned, and ahead, decoded next but not yet due. readVideoFrame moves ahead into shown while
 * its time has come, decoding as needed. It seeks back to a key frame for an earlier time or one
 * more than two seconds on. openVideoReader builds the reader, and closeVideoReader frees it and
 * nulls the pointer.
 */
#include "platform/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace velmora {

struct VideoReader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* shown = nullptr; // the frame last returned, or none yet
    AVFrame* ahead = nullptr; // decoded past `shown`, not yet due
    // The index of the decoded stream within the container.
    int stream = -1;
    int32_t width = 0; // what every frame is scaled to, whatever size the stream changes to
    int32_t height = 0;
    // Seconds per timestamp unit.
    double timeBase = 0.0;
    // The stream's first timestamp, taken as time 0.
    int64_t startPts = 0;
    bool hasShown = false;
    bool hasAhead = false;
    bool ended = false; // the decoder has given its last frame
};

namespace {

double frameSeconds(const VideoReader& r, const AVFrame* frame) {
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) pts = frame->pts;
    // A frame without any timestamp counts as time 0.
    if (pts == AV_NOPTS_VALUE) return 0.0;
    // With startPts 1000 and timeBase 1/1000, pts 3500 gives 2.5 seconds.
    return static_cast<double>(pts - r.startPts) * r.timeBase;
}

// The next decoded frame into `ahead`; false at the end of the stream.
bool decodeAhead(VideoReader& r) {
    while (!r.ended) {
        // The decoder may still hold frames, so receive comes first. EAGAIN means it needs another
        // packet.
        const int got = avcodec_receive_frame(r.codec, r.ahead);
        if (got >= 0) return true;
        if (got == AVERROR_EOF) {
            r.ended = true;
            return false;
        }
        // Any other decode error ends the stream early.
        if (got != AVERROR(EAGAIN)) {
            r.ended = true;
            return false;
        }
        const int read = av_read_frame(r.format, r.packet);
        if (read < 0) {
            // At the end of the file or on a read error, a null packet drains the decoder. The
            // loop then receives its remaining frames until AVERROR_EOF.
            avcodec_send_packet(r.codec, nullptr); // drains what the decoder still holds
            continue;
        }
        // Packets of other streams are dropped.
        if (r.packet->stream_index == r.stream) avcodec_send_packet(r.codec, r.packet);
        av_packet_unref(r.packet);
    }
    return false;
}

// Back to the key frame at or before `seconds`, with nothing decoded.
void seekTo(VideoReader& r, double seconds) {
    // 2.5 seconds at timeBase 1/90000 from startPts 0 gives target 225000.
    const int64_t target = r.startPts + static_cast<int64_t>(std::floor(seconds / r.timeBase));
    if (av_seek_frame(r.format, r.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(r.format, r.stream, r.startPts, AVSEEK_FLAG_BACKWARD);
    // Flushing keeps frames from before the seek out of the output.
    avcodec_flush_buffers(r.codec);
    av_frame_unref(r.shown);
    av_frame_unref(r.ahead);
    // With hasShown false, the next read takes the first decoded frame whatever its time, and
    // decodes on from there.
    r.hasShown = r.hasAhead = r.ended = false;
}

bool convert(VideoReader& r, bool topRowFirst, std::vector<uint8_t>& rgba) {
    const AVFrame* f = r.shown;
    // The cached context is rebuilt only when the source size or format changes, while the output
    // stays r.width x r.height.
    r.scaler = sws_getCachedContext(r.scaler, f->width, f->height,
                                    static_cast<AVPixelFormat>(f->format), r.width, r.height,
                                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (r.scaler == nullptr) return false;
    const size_t size = static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
    if (rgba.size() != size) rgba.resize(size);
    // For bottom-first rows the stride is negative and the plane starts at the last row. With
    // width 3 and height 2 the stride is 12, so source row 0 lands at byte 12.
    const int stride = r.width * 4;
    // GL's rows go bottom first: write the picture upwards from the last row.
    uint8_t* planes[1] = {topRowFirst ? rgba.data() : rgba.data() + size - stride};
    const int strides[1] = {topRowFirst ? stride : -stride};
    sws_scale(r.scaler, f->data, f->linesize, 0, f->height, planes, strides);
    return true;
}

} // namespace

VideoReader* openVideoReader(const std::string& path, VideoInfo& info, std::string& error) {
    // Silences FFmpeg's own logging for the whole process.
    av_log_set_level(AV_LOG_QUIET);
    VideoReader* r = new VideoReader;
    if (avformat_open_input(&r->format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(r->format, nullptr) < 0) {
        error = "cannot be read as a video";
        closeVideoReader(r);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    r->stream = av_find_best_stream(r->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (r->stream < 0 || decoder == nullptr) {
        error = "holds no video stream the player can decode";
        closeVideoReader(r);
        return nullptr;
    }
    const AVStream* stream = r->format->streams[r->stream];
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    if (info.width < 1 || info.height < 1 || info.width > kMaxVideoSide ||
        info.height > kMaxVideoSide) {
        error = "is " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                ", more than " + std::to_string(kMaxVideoSide) + " on a side";
        closeVideoReader(r);
        return nullptr;
    }
    r->width = info.width;
    r->height = info.height;
    r->timeBase = av_q2d(stream->time_base);
    // A missing or zero time base falls back to microseconds, so times stay finite.
    if (!(r->timeBase > 0.0)) r->timeBase = 1.0 / AV_TIME_BASE;
    r->startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // The stream's own duration comes first, then the container's in AV_TIME_BASE units, and 0
    // when neither is known.
    info.duration = stream->duration != AV_NOPTS_VALUE && stream->duration > 0
                        ? static_cast<double>(stream->duration) * r->timeBase
                    : r->format->duration > 0
                        ? static_cast<double>(r->format->duration) / AV_TIME_BASE
                        : 0.0;
    r->codec = avcodec_alloc_context3(decoder);
    r->packet = av_packet_alloc();
    r->shown = av_frame_alloc();
    r->ahead = av_frame_alloc();
    if (r->codec == nullptr || r->packet == nullptr || r->shown == nullptr || r->ahead == nullptr ||
        avcodec_parameters_to_context(r->codec, stream->codecpar) < 0 ||
        avcodec_open2(r->codec, decoder, nullptr) < 0) {
        error = "cannot be decoded";
        // closeVideoReader also takes a partly built reader, as FFmpeg's free calls accept null
        // pointers.
        closeVideoReader(r);
        return nullptr;
    }
    return r;
}

bool readVideoFrame(VideoReader* reader, double seconds, bool topRowFirst,
                    std::vector<uint8_t>& rgba) {
    VideoReader& r = *reader;
    // Back in time, or further ahead than decoding on would be worth: start from a key frame.
    if ((r.hasShown && seconds < frameSeconds(r, r.shown)) ||
        (r.hasShown && seconds > frameSeconds(r, r.shown) + 2.0))
        seekTo(r, seconds);
    // A frame not yet due stays in ahead for the next call. With shown at 1.00, ahead at 1.04 and
    // 1.02 asked, shown is kept.
    for (;;) {
        if (!r.hasAhead) r.hasAhead = decodeAhead(r);
        if (!r.hasAhead) break;
        if (r.hasShown && frameSeconds(r, r.ahead) > seconds) break;
        // Due (or the first frame of all): it becomes the frame shown.
        av_frame_unref(r.shown);
        av_frame_move_ref(r.shown, r.ahead);
        r.hasShown = true;
        r.hasAhead = false;
    }
    // False when the stream gave no frame at all or scaling failed.
    return r.hasShown && convert(r, topRowFirst, rgba);
}

void closeVideoReader(VideoReader*& reader) {
    // A null reader is ignored, so closing twice is harmless.
    if (reader == nullptr) return;
    av_frame_free(&reader->shown);
    av_frame_free(&reader->ahead);
    av_packet_free(&reader->packet);
    sws_freeContext(reader->scaler);
    avcodec_free_context(&reader->codec);
    avformat_close_input(&reader->format);
    delete reader;
    reader = nullptr;
}

} // namespace velmora
