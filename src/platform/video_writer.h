// Writing a video file with FFmpeg's libraries: H.264 (yuv420p) with AAC audio in MP4, QuickTime
// or Matroska, VP9 with Opus in WebM. Frames arrive as 8-bit RGB, top row first; audio as
// interleaved stereo float at the rate given when opening.
//
// Usage: openVideo, then per frame writeVideoFrame and (with audio) writeVideoAudio with that
// frame's samples, then finishVideo; closeVideo always, to free what is held.
//
// The file is one the caller has opened (see createTemporaryVideo): the writer writes through
// its descriptor and never opens the name itself, so no part of a path is taken for one of
// FFmpeg's protocols. Only MP4 and QuickTime read the file back by name, as a plain file, to move
// the index to the front.
//
// Does not: choose the file name (the caller writes to a temporary name and renames), log, or
// touch GL. All calls of one writer on one thread; the writer stays where it is while open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace velmora {

enum class VideoFormat { None, Mp4, Mov, Mkv, Webm };

// The format the file name's extension asks for (letter case ignored); None when unsupported.
VideoFormat videoFormatForPath(const std::string& path);
// The extensions videoFormatForPath accepts, for messages: ".mp4, .mov, .mkv or .webm".
const char* supportedVideoExtensions();

// The CRF each video codec takes (0: best) and the one used when none is given.
int32_t maxCrf(VideoFormat format);
int32_t defaultCrf(VideoFormat format);

// The rate of the audio track, which Opus fixes at 48 kHz; AAC uses the same.
constexpr int32_t kVideoAudioRate = 48000;

struct VideoSettings {
    std::string path;    // the file `descriptor` is open on
    int descriptor = -1; // open for writing; openVideo takes it over, even when it fails
    VideoFormat format = VideoFormat::None;
    int32_t width = 0; // even: yuv420p halves the colour resolution
    int32_t height = 0;
    int32_t fps = 60;
    int32_t crf = 18;
    bool audio = false; // an audio track at kVideoAudioRate
    // What the video is (the player's part record), kept in the container's metadata under
    // "velmora_part"; empty: none.
    std::string partTag;
};

struct VideoWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    AVIOContext* output = nullptr; // writes to `descriptor`
    int descriptor = -1;
    int32_t width = 0;
    int32_t height = 0;
    int64_t videoPts = 0;
    int64_t audioPts = 0;
    std::vector<float> pendingAudio; // interleaved samples short of a whole encoder frame
    bool opened = false;             // the file exists and its header is written
};

// Creates the file and its streams. False with a reason in `error` (nothing kept open).
bool openVideo(VideoWriter& writer, const VideoSettings& settings, std::string& error);

// Converts and encodes one frame of width x height x 3 bytes, rows bottom first as GL reads them.
bool writeVideoFrame(VideoWriter& writer, const uint8_t* rgb, std::string& error);

// Queues `frames` stereo samples and encodes every whole encoder frame they complete.
bool writeVideoAudio(VideoWriter& writer, const float* samples, int64_t frames, std::string& error);

// Encodes what is still queued, drains the encoders, completes the file, flushes it to the disk
// and closes it.
bool finishVideo(VideoWriter& writer, std::string& error);

// Frees everything; the file stays as far as it was written. Safe to call twice.
void closeVideo(VideoWriter& writer);

// A video file read packet by packet without decoding, for joining videos: its first video
// stream and what describes it.
struct VideoSource {
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr; // the packet readVideoPacket read last
    int stream = -1;
    std::string tag;   // the container's "velmora_part"; empty when it has none
    std::string codec; // the codec's short name: "h264", "vp9"
    int32_t width = 0;
    int32_t height = 0;
    int32_t rateNum = 0; // frames per second as rateNum / rateDen
    int32_t rateDen = 1;
    int64_t frames = 0; // packets of the video stream
    std::vector<uint8_t> extradata;
};

// Opens the file (read by name, as a plain file) and counts its video packets. False with a
// reason in `error` (nothing kept open) when it cannot be read or has no video stream.
bool openVideoSource(VideoSource& source, const std::string& path, std::string& error);

// The next packet of the video stream into source.packet. False at the end (error empty) or
// when the file cannot be read further (error says why).
bool readVideoPacket(VideoSource& source, std::string& error);

// Frees everything; safe to call twice.
void closeVideoSource(VideoSource& source);

// As openVideo, but the video stream takes the packets of videos like `source` as they are,
// without an encoder; writeVideoFrame must not be called. Audio, when settings.audio, is encoded
// from writeVideoAudio as in openVideo.
bool openVideoCopy(VideoWriter& writer, const VideoSettings& settings, const VideoSource& source,
                   std::string& error);

// Writes source.packet to the copied stream, its times moved on by `frameOffset` frames.
bool writeCopiedPacket(VideoWriter& writer, VideoSource& source, int64_t frameOffset,
                       std::string& error);

} // namespace velmora
