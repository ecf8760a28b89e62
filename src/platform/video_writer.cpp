/*
 * Writes H.264 or VP9 video, with optional AAC or Opus audio, through a file descriptor the caller
 * opened, and can also pass already-encoded packets from another file straight through. openVideo
 * and openVideoCopy build a writer in the same order: allocateOutput makes the container context
 * and packet, the codec setup adds streams, openOutput attaches an I/O context that writes to the
 * descriptor, and writeHeader starts the file. Every encoded packet, video or audio, goes through
 * encode into the one shared packet and then to av_interleaved_write_frame. Audio waits in
 * pendingAudio until a whole encoder frame is there. finishVideo drains everything and syncs the
 * file, and closeVideo frees it all and resets the counters for a later open.
 */
#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace velmora {

namespace {

// Metadata key that allocateOutput writes and openVideoSource reads back, so both sides agree on
// one name.
const char* const kPartTagKey = "velmora_part";

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Sets error to the step name plus the library's text, and returns false so callers can write
// `return fail(...)` in one line.
bool fail(std::string& error, const std::string& what, int code) {
    error = what + ": " + avErrorText(code);
    return false;
}

// Returns the extension with its dot, lower-cased, or an empty string when there is no dot after
// the last slash. Example: "/a.b/Clip.MP4" gives ".mp4", while "/a.b/clip" gives "" because its
// only dot comes before the slash.
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// FFmpeg 7 made the buffer of a write callback const.
#if LIBAVFORMAT_VERSION_MAJOR < 61
using WrittenBytes = uint8_t*;
#else
using WrittenBytes = const uint8_t*;
#endif

// AVIO write callback. opaque points at the writer's descriptor. It returns the byte count on
// success, or the errno from writeDescriptor as an AVERROR, which the I/O context records in its
// error field.
int writeToFile(void* opaque, WrittenBytes bytes, int size) {
    const int fd = *static_cast<const int*>(opaque);
    const int error = writeDescriptor(fd, bytes, static_cast<size_t>(size));
    return error == 0 ? size : AVERROR(error);
}

// AVIO seek callback. AVSEEK_SIZE only asks for the file size. AVSEEK_FORCE is masked off, so
// seekDescriptor gets a plain SEEK_SET, SEEK_CUR or SEEK_END. Failures come back as
// AVERROR(errno).
int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<const int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        const int64_t size = descriptorSize(fd);
        return size >= 0 ? size : AVERROR(errno);
    }
    const int64_t at = seekDescriptor(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// Frees the I/O context (after writing out what it buffers) and closes the file; false when
// either reported an error.
bool closeOutput(VideoWriter& w) {
    bool ok = true;
    if (w.output != nullptr) {
        // Flushes first, so buffered bytes reach the descriptor and any write failure is in
        // output->error before it is read.
        avio_flush(w.output);
        ok = w.output->error == 0;
        // avio_context_free does not free the buffer handed to avio_alloc_context, so it is freed
        // here first.
        av_freep(&w.output->buffer);
        avio_context_free(&w.output);
        // The format context still points at this I/O context; clearing pb leaves it no dangling
        // pointer.
        if (w.format != nullptr) w.format->pb = nullptr;
    }
    if (w.descriptor >= 0) {
        // Close is tried even after a failed flush, and ok stays false if either step failed.
        // Setting descriptor to -1 makes a second call do nothing.
        ok = closeDescriptor(w.descriptor) && ok;
        w.descriptor = -1;
    }
    return ok;
}

// Wraps the descriptor in a 64 KiB writable I/O context that has no read callback. The opaque
// pointer is &w.descriptor, so the writer must not move while it is open. When allocation fails,
// no context owns the buffer, so it is freed here.
bool openOutput(VideoWriter& w, std::string& error) {
    constexpr int kBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer != nullptr)
        w.output = avio_alloc_context(buffer, kBufferBytes, 1, &w.descriptor, nullptr, writeToFile,
                                      seekInFile);
    if (w.output == nullptr) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    w.format->pb = w.output;
    // CUSTOM_IO tells libavformat that the caller owns pb, so the library neither opens nor closes
    // a file itself.
    w.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

// Gives the muxer short names for avformat_alloc_output_context2; Mkv maps to "matroska" and None
// gives an empty string.
const char* containerName(VideoFormat format) {
    switch (format) {
    case VideoFormat::Mp4:
        return "mp4";
    case VideoFormat::Mov:
        return "mov";
    case VideoFormat::Mkv:
        return "matroska";
    case VideoFormat::Webm:
        return "webm";
    case VideoFormat::None:
        break;
    }
    return "";
}

// Sends `frame` (nullptr: drain) and writes every packet the encoder returns.
bool encode(VideoWriter& w, AVCodecContext* codec, AVStream* stream, const AVFrame* frame,
            std::string& error) {
    // Sends the frame, then receives packets until EAGAIN (the encoder wants more input) or EOF
    // (fully drained after a nullptr send). Packets come out in the codec's time base and are
    // rescaled to the stream's, which the muxer may change while writing the header.
    int rc = avcodec_send_frame(codec, frame);
    if (rc < 0) return fail(error, "encoder refused a frame", rc);
    for (;;) {
        rc = avcodec_receive_packet(codec, w.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) return fail(error, "encoder failed", rc);
        av_packet_rescale_ts(w.packet, codec->time_base, stream->time_base);
        w.packet->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves w.packet blank for the next receive.
        rc = av_interleaved_write_frame(w.format, w.packet);
        if (rc < 0) return fail(error, "cannot write", rc);
    }
}

bool openVideoCodec(VideoWriter& w, const VideoSettings& s, std::string& error) {
    // WebM gets libvpx-vp9 and every other format gets libx264. Encoders are looked up by name, so
    // an FFmpeg build without these libraries stops here with a message naming the missing one.
    const bool vp9 = s.format == VideoFormat::Webm;
    const AVCodec* codec = avcodec_find_encoder_by_name(vp9 ? "libvpx-vp9" : "libx264");
    if (codec == nullptr) {
        error = vp9 ? "no VP9 encoder (libvpx) in this FFmpeg"
                    : "no H.264 encoder (libx264) "
                      "in this FFmpeg";
        return false;
    }
    // The stream belongs to the format context, while the codec context is the writer's own and is
    // freed in closeVideo.
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(codec);
    if (w.videoStream == nullptr || w.video == nullptr) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* c = w.video;
    c->width = s.width;
    c->height = s.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per frame: with a 1/fps time base and videoPts counting frames, frame 120 at 60 fps
    // is at 2 s.
    c->time_base = AVRational{1, s.fps};
    c->framerate = AVRational{s.fps, 1};
    // BT.709 in limited range, tagged so players convert back the way it was converted.
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // Containers with this flag keep codec headers in extradata, so the encoder is told to put
    // them there before it is opened.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (vp9) {
        // Constant quality: no bit rate target. The real-time speed settings with row threads
        // keep VP9 near the render rate; the CRF still sets the quality, at a larger file.
        c->bit_rate = 0;
        av_opt_set_int(c->priv_data, "crf", s.crf, 0);
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
    } else {
        av_opt_set_double(c->priv_data, "crf", s.crf, 0);
        // The CRF sets the quality; a faster preset only costs file size, and keeps the
        // encoder from holding the renderer up.
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
    }
    // Parameters are copied to the stream only after avcodec_open2, so the extradata the encoder
    // fills in reaches the muxer.
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return fail(error, "cannot open the video encoder", rc);
    rc = avcodec_parameters_from_context(w.videoStream->codecpar, c);
    if (rc < 0) return fail(error, "cannot set up the video stream", rc);
    w.videoStream->time_base = c->time_base;
    w.videoStream->avg_frame_rate = c->framerate;

    // One picture in the encoder's format, reused for every frame that writeVideoFrame converts.
    w.picture = av_frame_alloc();
    if (w.picture == nullptr) {
        error = "out of memory";
        return false;
    }
    w.picture->format = c->pix_fmt;
    w.picture->width = s.width;
    w.picture->height = s.height;
    rc = av_frame_get_buffer(w.picture, 0);
    if (rc < 0) return fail(error, "cannot allocate a picture", rc);
    // Input and output sizes match, so the scaler only converts RGB24 to YUV420P.
    w.scaler =
        sws_getContext(s.width, s.height, AV_PIX_FMT_RGB24, s.width, s.height, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (w.scaler == nullptr) {
        error = "cannot set up the colour conversion";
        return false;
    }
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // RGB input is full range (1) and YUV output is limited range (0), with BT.709 on both sides
    // to match the tags set above. Brightness is 0, and contrast and saturation are 1.0 in 16.16
    // fixed point.
    sws_setColorspaceDetails(w.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    return true;
}

bool openAudioCodec(VideoWriter& w, const VideoSettings& s, std::string& error) {
    // The audio codec follows the video one: Opus for WebM, FFmpeg's aac for the rest.
    const bool opus = s.format == VideoFormat::Webm;
    const AVCodec* codec = avcodec_find_encoder_by_name(opus ? "libopus" : "aac");
    if (codec == nullptr) {
        error = opus ? "no Opus encoder (libopus) in this FFmpeg" : "no AAC encoder in this FFmpeg";
        return false;
    }
    w.audioStream = avformat_new_stream(w.format, nullptr);
    w.audio = avcodec_alloc_context3(codec);
    if (w.audioStream == nullptr || w.audio == nullptr) {
        error = "out of memory";
        return false;
    }
    AVCodecContext* c = w.audio;
    c->sample_rate = kVideoAudioRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    // Planar float when the encoder takes it (AAC), else interleaved (Opus).
    c->sample_fmt = AV_SAMPLE_FMT_FLT;
    // sample_fmts is ended by NONE, and a null list keeps interleaved float. encodeAudioFrame
    // branches on the format chosen here.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == AV_SAMPLE_FMT_FLTP) c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    }
    c->bit_rate = opus ? 160000 : 192000;
    // A time base of 1/48000, so audioPts counts samples per channel.
    c->time_base = AVRational{1, kVideoAudioRate};
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) return fail(error, "cannot open the audio encoder", rc);
    rc = avcodec_parameters_from_context(w.audioStream->codecpar, c);
    if (rc < 0) return fail(error, "cannot set up the audio stream", rc);
    w.audioStream->time_base = c->time_base;

    w.sound = av_frame_alloc();
    if (w.sound == nullptr) {
        error = "out of memory";
        return false;
    }
    w.sound->format = c->sample_fmt;
    w.sound->sample_rate = c->sample_rate;
    // frame_size is the count of samples per channel the encoder needs per frame; 0 means any
    // count, and 1024 is used then. audioFrameSize uses the same fallback, so queued frames fit
    // this buffer.
    w.sound->nb_samples = c->frame_size > 0 ? c->frame_size : 1024;
    av_channel_layout_copy(&w.sound->ch_layout, &c->ch_layout);
    rc = av_frame_get_buffer(w.sound, 0);
    if (rc < 0) return fail(error, "cannot allocate audio frames", rc);
    // Room for one second of interleaved stereo: 48000 × 2 floats.
    w.pendingAudio.reserve(static_cast<size_t>(kVideoAudioRate) * 2);
    return true;
}

// Encodes `frames` samples from the front of the pending queue as one encoder frame.
bool encodeAudioFrame(VideoWriter& w, int frames, std::string& error) {
    // The encoder may still hold a reference to the last frame's buffers; make_writable copies
    // them out first, so refilling does not change a frame it is still using.
    int rc = av_frame_make_writable(w.sound);
    if (rc < 0) return fail(error, "cannot reuse an audio frame", rc);
    // frames must not exceed the size the buffer was allocated with: a whole frame, or the shorter
    // remainder from finishVideo.
    w.sound->nb_samples = frames;
    const float* from = w.pendingAudio.data();
    // pendingAudio is interleaved L R L R, so planar output is split into two planes. Example:
    // {l0,r0,l1,r1} gives left {l0,l1} and right {r0,r1}.
    if (w.audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
        float* left = reinterpret_cast<float*>(w.sound->data[0]);
        float* right = reinterpret_cast<float*>(w.sound->data[1]);
        for (int i = 0; i < frames; ++i) {
            left[i] = from[2 * i];
            right[i] = from[2 * i + 1];
        }
    } else {
        std::memcpy(w.sound->data[0], from, sizeof(float) * 2 * static_cast<size_t>(frames));
    }
    // pts counts samples: after three frames of 1024, the next pts is 3072.
    w.sound->pts = w.audioPts;
    w.audioPts += frames;
    // Only the consumed samples leave the queue; the rest wait for the next call.
    w.pendingAudio.erase(w.pendingAudio.begin(), w.pendingAudio.begin() + 2 * frames);
    return encode(w, w.audio, w.audioStream, w.sound, error);
}

int audioFrameSize(const VideoWriter& w) {
    return w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
}

// The output context and the packet of an opened file; closes the writer when either fails.
bool allocateOutput(VideoWriter& w, const VideoSettings& s, std::string& error) {
    // Silences library logging for the whole process, not only this writer.
    av_log_set_level(AV_LOG_QUIET);
    // The name is only read back, to move the index to the front; "file:" keeps any colon in
    // it from naming a protocol.
    const std::string url = "file:" + s.path;
    int rc =
        avformat_alloc_output_context2(&w.format, nullptr, containerName(s.format), url.c_str());
    if (rc < 0 || w.format == nullptr) {
        fail(error, "unsupported container", rc);
        closeVideo(w);
        return false;
    }
    // Kept for writeVideoFrame, which needs them to find the rows.
    w.width = s.width;
    w.height = s.height;
    w.packet = av_packet_alloc();
    if (w.packet == nullptr) {
        error = "out of memory";
        closeVideo(w);
        return false;
    }
    // Stored in the container's metadata; writeHeader adds what MP4 and QuickTime need for it to
    // be written.
    if (!s.partTag.empty()) av_dict_set(&w.format->metadata, kPartTagKey, s.partTag.c_str(), 0);
    return true;
}

// The header, with the part record when there is one; closes the writer when it fails.
bool writeHeader(VideoWriter& w, const VideoSettings& s, std::string& error) {
    AVDictionary* options = nullptr;
    // The index up front, so a video site or browser can play while downloading; MP4 keeps
    // a key of its own only when told to.
    if (s.format == VideoFormat::Mp4 || s.format == VideoFormat::Mov)
        av_dict_set(&options, "movflags",
                    s.partTag.empty() ? "+faststart" : "+faststart+use_metadata_tags", 0);
    // The options dictionary is freed whatever the outcome, along with any entries the muxer left
    // unused.
    const int rc = avformat_write_header(w.format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        fail(error, "cannot write the header", rc);
        closeVideo(w);
        return false;
    }
    // Set only here, so finishVideo refuses a writer whose header was never written.
    w.opened = true;
    return true;
}

// Opens `path` for reading and finds its first video stream.
bool openSourceFile(VideoSource& v, const std::string& path, std::string& error) {
    // Leaves v partly filled on failure; openVideoSource closes it.
    av_log_set_level(AV_LOG_QUIET);
    const std::string url = "file:" + path;
    int rc = avformat_open_input(&v.format, url.c_str(), nullptr, nullptr);
    if (rc < 0) return fail(error, "cannot open", rc);
    rc = avformat_find_stream_info(v.format, nullptr);
    if (rc < 0) return fail(error, "cannot read", rc);
    // Gives a stream index, or a negative error when there is no video stream.
    v.stream = av_find_best_stream(v.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v.stream < 0) {
        error = "no video stream";
        return false;
    }
    v.packet = av_packet_alloc();
    if (v.packet == nullptr) {
        error = "out of memory";
        return false;
    }
    return true;
}

} // namespace

// The match is exact after lower-casing, so ".MP4" works but ".m4v" gives None.
VideoFormat videoFormatForPath(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == ".mp4") return VideoFormat::Mp4;
    if (ext == ".mov") return VideoFormat::Mov;
    if (ext == ".mkv") return VideoFormat::Mkv;
    if (ext == ".webm") return VideoFormat::Webm;
    return VideoFormat::None;
}

const char* supportedVideoExtensions() {
    return ".mp4, .mov, .mkv or .webm";
}

int32_t maxCrf(VideoFormat format) {
    return format == VideoFormat::Webm ? 63 : 51;
}

int32_t defaultCrf(VideoFormat format) {
    // VP9's scale runs higher than H.264's; 24 looks about as clean as H.264 at 18.
    return format == VideoFormat::Webm ? 24 : 18;
}

// Closes any earlier file, then takes the descriptor before checking anything, so closeVideo on a
// failed check closes it too. Sizes must be positive and even because yuv420p halves the chroma in
// both directions, so 1920x1081 is refused. Each later failing step leaves the writer closed.
bool openVideo(VideoWriter& w, const VideoSettings& s, std::string& error) {
    closeVideo(w);
    w.descriptor = s.descriptor;
    if (s.width <= 0 || s.height <= 0 || s.width % 2 != 0 || s.height % 2 != 0) {
        error = "size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                " is not even in both directions, as yuv420p needs";
        closeVideo(w);
        return false;
    }
    if (s.fps <= 0) {
        error = "frame rate must be positive";
        closeVideo(w);
        return false;
    }
    if (w.descriptor < 0) {
        error = "no file to write to";
        return false;
    }
    if (!allocateOutput(w, s, error)) return false;
    if (!openVideoCodec(w, s, error) || (s.audio && !openAudioCodec(w, s, error)) ||
        !openOutput(w, error)) {
        closeVideo(w);
        return false;
    }
    return writeHeader(w, s, error);
}

bool writeVideoFrame(VideoWriter& w, const uint8_t* rgb, std::string& error) {
    int rc = av_frame_make_writable(w.picture);
    if (rc < 0) return fail(error, "cannot reuse a picture", rc);
    // Rows arrive bottom first: start at the top one and step backwards.
    const int rowBytes = w.width * 3;
    // With a negative stride, sws_scale walks from the last row in memory back to the first.
    // Example: a 4x2 frame has rowBytes 12, so it starts at rgb+12 and the next row is at rgb+0.
    const uint8_t* planes[1] = {rgb + static_cast<ptrdiff_t>(rowBytes) * (w.height - 1)};
    const int strides[1] = {-rowBytes};
    sws_scale(w.scaler, planes, strides, 0, w.height, w.picture->data, w.picture->linesize);
    // Frame numbers are used as pts, matching the 1/fps time base.
    w.picture->pts = w.videoPts++;
    return encode(w, w.video, w.videoStream, w.picture, error);
}

// A writer without audio takes and drops samples, so callers need not check. Samples are added
// first, then whole frames are cut from the front. Example: with size 1024, 800 queued and 800
// more arriving, one frame is encoded and 576 stay.
bool writeVideoAudio(VideoWriter& w, const float* samples, int64_t frames, std::string& error) {
    if (w.audio == nullptr) return true;
    w.pendingAudio.insert(w.pendingAudio.end(), samples, samples + 2 * frames);
    const int size = audioFrameSize(w);
    while (w.pendingAudio.size() >= static_cast<size_t>(size) * 2) {
        if (!encodeAudioFrame(w, size, error)) return false;
    }
    return true;
}

// The order matters: leftover audio, audio drain, video drain, trailer, flush, then sync and
// close. w.video is null for a copied stream, which has no encoder.
bool finishVideo(VideoWriter& w, std::string& error) {
    if (!w.opened) {
        error = "the file was not opened";
        return false;
    }
    if (w.audio != nullptr) {
        // The encoders take a short last frame, so the track ends with the last picture.
        const int rest = static_cast<int>(w.pendingAudio.size() / 2);
        if (rest > 0 && !encodeAudioFrame(w, rest, error)) return false;
        if (!encode(w, w.audio, w.audioStream, nullptr, error)) return false;
    }
    // Copied packets come whole; only an encoder has some held back.
    if (w.video != nullptr && !encode(w, w.video, w.videoStream, nullptr, error)) return false;
    const int rc = av_write_trailer(w.format);
    if (rc < 0) return fail(error, "cannot complete the file", rc);
    // The trailer may still write, and with faststart rewrite, the file; the flush then surfaces
    // any error the write callback recorded.
    avio_flush(w.output);
    if (w.output->error < 0) return fail(error, "cannot write the file", w.output->error);
    // On the disk before it is renamed over anything.
    if (!syncDescriptor(w.descriptor) || !closeOutput(w)) {
        error = std::string("cannot write the file: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Each free call takes null and clears its pointer, or is followed by a reset, so a second call
// does no harm. closeOutput runs first, while format still exists for it to clear pb.
void closeVideo(VideoWriter& w) {
    closeOutput(w);
    avformat_free_context(w.format);
    w.format = nullptr;
    avcodec_free_context(&w.video);
    avcodec_free_context(&w.audio);
    sws_freeContext(w.scaler);
    w.scaler = nullptr;
    av_frame_free(&w.picture);
    av_frame_free(&w.sound);
    av_packet_free(&w.packet);
    w.videoStream = nullptr;
    w.audioStream = nullptr;
    w.videoPts = 0;
    w.audioPts = 0;
    w.pendingAudio.clear();
    w.opened = false;
}

// Works in two passes. The first reads every video packet to count them, leaving error set if a
// read fails. The file is then reopened, so the caller reads from the start. A failed first open
// also leaves error set and skips the reopen.
bool openVideoSource(VideoSource& v, const std::string& path, std::string& error) {
    closeVideoSource(v);
    // Counted on a first pass, so the caller can check the parts before writing anything.
    int64_t frames = 0;
    if (openSourceFile(v, path, error)) {
        while (readVideoPacket(v, error)) ++frames;
    }
    closeVideoSource(v);
    if (!error.empty() || !openSourceFile(v, path, error)) {
        closeVideoSource(v);
        return false;
    }
    const AVStream* stream = v.format->streams[v.stream];
    const AVCodecParameters* par = stream->codecpar;
    v.frames = frames;
    v.codec = avcodec_get_name(par->codec_id);
    v.width = par->width;
    v.height = par->height;
    // avg_frame_rate may be 0/0 when the file does not state it; openVideoCopy then refuses
    // because rateNum is 0.
    v.rateNum = stream->avg_frame_rate.num;
    v.rateDen = stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate.den : 1;
    if (par->extradata != nullptr)
        v.extradata.assign(par->extradata, par->extradata + par->extradata_size);
    const AVDictionaryEntry* tag = av_dict_get(v.format->metadata, kPartTagKey, nullptr, 0);
    if (tag != nullptr) v.tag = tag->value;
    return true;
}

// Skips packets of other streams. The unref before each read drops the last packet's data, so
// source.packet holds only the newest one; at the end, error stays empty.
bool readVideoPacket(VideoSource& v, std::string& error) {
    error.clear();
    for (;;) {
        av_packet_unref(v.packet);
        const int rc = av_read_frame(v.format, v.packet);
        if (rc == AVERROR_EOF) return false;
        if (rc < 0) return fail(error, "cannot read", rc);
        if (v.packet->stream_index == v.stream) return true;
    }
}

void closeVideoSource(VideoSource& v) {
    // Both calls take null and clear their pointers, so a second close does nothing.
    av_packet_free(&v.packet);
    avformat_close_input(&v.format);
    v.stream = -1;
    v.tag.clear();
    v.codec.clear();
    v.extradata.clear();
    v.frames = 0;
}

// Like openVideo but with no video encoder: the stream's parameters are copied from the source,
// and writeCopiedPacket passes packets through. The time base is one tick per frame,
// rateDen/rateNum; at 30000/1001 fps, a tick is 1001/30000 s.
bool openVideoCopy(VideoWriter& w, const VideoSettings& s, const VideoSource& source,
                   std::string& error) {
    closeVideo(w);
    w.descriptor = s.descriptor;
    if (w.descriptor < 0) {
        error = "no file to write to";
        return false;
    }
    if (source.rateNum <= 0) {
        error = "the frame rate is unknown";
        closeVideo(w);
        return false;
    }
    if (!allocateOutput(w, s, error)) return false;
    w.videoStream = avformat_new_stream(w.format, nullptr);
    if (w.videoStream == nullptr) {
        error = "out of memory";
        closeVideo(w);
        return false;
    }
    const int rc = avcodec_parameters_copy(w.videoStream->codecpar,
                                           source.format->streams[source.stream]->codecpar);
    if (rc < 0) {
        fail(error, "cannot set up the video stream", rc);
        closeVideo(w);
        return false;
    }
    // The tag of the source's container may mean nothing in this one.
    w.videoStream->codecpar->codec_tag = 0;
    w.videoStream->time_base = AVRational{source.rateDen, source.rateNum};
    w.videoStream->avg_frame_rate = AVRational{source.rateNum, source.rateDen};
    if ((s.audio && !openAudioCodec(w, s, error)) || !openOutput(w, error)) {
        closeVideo(w);
        return false;
    }
    return writeHeader(w, s, error);
}

// Moves the packet on by frameOffset frames. The offset is converted from frame units into the
// input time base, added to pts and dts, and the result is rescaled to the output stream. Example:
// 300 frames at 30 fps with an input time base of 1/15360 adds 300 × 512 = 153600 ticks.
bool writeCopiedPacket(VideoWriter& w, VideoSource& source, int64_t frameOffset,
                       std::string& error) {
    AVPacket* p = source.packet;
    const AVStream* in = source.format->streams[source.stream];
    const int64_t shift =
        av_rescale_q(frameOffset, AVRational{source.rateDen, source.rateNum}, in->time_base);
    if (p->pts != AV_NOPTS_VALUE) p->pts += shift;
    if (p->dts != AV_NOPTS_VALUE) p->dts += shift;
    av_packet_rescale_ts(p, in->time_base, w.videoStream->time_base);
    p->stream_index = w.videoStream->index;
    // The byte position in the source file means nothing in the output.
    p->pos = -1;
    // The packet is used up: after the write it stays blank until readVideoPacket fills it again.
    const int rc = av_interleaved_write_frame(w.format, p);
    if (rc < 0) return fail(error, "cannot write", rc);
    // Here videoPts only counts copied packets; timing comes from each packet's own times.
    ++w.videoPts;
    return true;
}

} // namespace velmora
