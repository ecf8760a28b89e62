/*
 * Decodes a video on a thread of its own and hands frames to the frame loop through three byte
 * buffers. openVideoChannel decodes frame 0 on the caller's thread into `upload`, builds the
 * texture from it and only then starts runWorker. updateVideoChannel posts a wanted time with a
 * new serial number, then swaps in whatever `ready` holds; in exact mode it first waits on `done`
 * until the newest serial is answered. The worker decodes into its own buffer and swaps it into
 * `ready` under the mutex. closeVideoChannel sets `stop`, joins the worker, then frees the reader
 * and the texture.
 */
#include "effects/video_channel.h"

#include <cctype>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "gpu/texture.h"
#include "platform/video_reader.h"

namespace velmora {

struct VideoChannel {
    VideoReader* reader = nullptr; // the worker's alone once it runs
    double duration = 0.0;
    bool topRowFirst = false;
    bool mipmaps = false;
    GLuint texture = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Every requested time is 0 or more, so the initial -1 cannot match one; open sets it to 0
    // because frame 0 is already in the texture.
    double lastAsked = -1.0;
    std::vector<uint8_t> upload; // the frame loop's: the frame last taken

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake; // a new request, or stop
    std::condition_variable done; // a request answered
    double wanted = 0.0;
    uint64_t requested = 0; // serial of the newest request
    // Exact mode waits until this equals `requested`, meaning the worker has handled the newest
    // request.
    uint64_t answered = 0;  // serial of the request `ready` answers
    bool fresh = false;     // `ready` holds a frame not taken yet
    bool stop = false;
    std::vector<uint8_t> ready;
    std::thread worker;
};

namespace {

// Takes the newest request, skipping any the frame loop has already moved past.
void runWorker(VideoChannel* channel) {
    // `decoded`, `ready` and `upload` rotate by swapping, so after the first swaps no frame buffer
    // is allocated again.
    std::vector<uint8_t> decoded;
    uint64_t serial = 0;
    for (;;) {
        double seconds = 0.0;
        {
            std::unique_lock<std::mutex> lock(channel->mutex);
            // `serial` starts at 0, equal to `requested` at start, so the worker sleeps until the
            // first new request.
            channel->wake.wait(lock, [&] { return channel->stop || channel->requested != serial; });
            if (channel->stop) return;
            // Only the newest serial is taken; requests posted while a decode ran are skipped.
            serial = channel->requested;
            seconds = channel->wanted;
        }
        // Decoding runs without the lock, so the frame loop can post requests and take frames
        // meanwhile.
        const bool got = readVideoFrame(channel->reader, seconds, channel->topRowFirst, decoded);
        {
            std::lock_guard<std::mutex> lock(channel->mutex);
            // A frame of another size is dropped, since glTexSubImage2D uploads exactly width x
            // height pixels. `answered` still advances, so an exact waiter is released.
            if (got && decoded.size() == channel->upload.size()) {
                channel->ready.swap(decoded);
                channel->fresh = true;
            }
            channel->answered = serial;
        }
        channel->done.notify_all();
    }
}

void uploadFrame(const VideoChannel& channel) {
    glBindTexture(GL_TEXTURE_2D, channel.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, channel.width, channel.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, channel.upload.data());
    if (channel.mipmaps) gl.glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

// A dot followed by a slash belongs to a folder name: "clips.v2/readme" gives false, "a/b.MP4"
// gives true, and "file." has an empty extension and gives false.
bool isVideoPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "mp4" || extension == "webm" || extension == "mkv" || extension == "mov";
}

VideoChannel* openVideoChannel(const std::string& path, bool topRowFirst, bool mipmaps,
                               int32_t& width, int32_t& height, std::string& problem) {
    VideoInfo info;
    VideoReader* reader = openVideoReader(path, info, problem);
    if (reader == nullptr) return nullptr;
    VideoChannel* channel = new VideoChannel;
    channel->reader = reader;
    channel->duration = info.duration;
    channel->topRowFirst = topRowFirst;
    channel->mipmaps = mipmaps;
    channel->width = info.width;
    channel->height = info.height;
    // Frame 0 is decoded synchronously, so a file that opens but cannot decode is rejected here;
    // the worker has not started yet, so closeVideoChannel skips the join.
    if (!readVideoFrame(reader, 0.0, topRowFirst, channel->upload)) {
        problem = "holds no frame that can be decoded";
        closeVideoChannel(channel);
        return nullptr;
    }
    // The other two frames the worker and the frame loop pass around, made once.
    channel->ready.resize(channel->upload.size());
    channel->texture =
        createRgbaTexture(channel->upload.data(), info.width, info.height, GL_LINEAR);
    // createRgbaTexture builds level 0 only, so a mipmapped channel uploads once more here to
    // build its levels.
    if (mipmaps) uploadFrame(*channel);
    channel->lastAsked = 0.0;
    // The worker starts last; from here on only the worker may touch `reader`.
    channel->worker = std::thread(runWorker, channel);
    width = info.width;
    height = info.height;
    return channel;
}

GLuint updateVideoChannel(VideoChannel* channel, double seconds, bool exact) {
    // NaN, infinities and negative times all become 0, the first frame.
    double t = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    // With a 10 s video, 23.5 s becomes 3.5 s; a duration of 0 leaves the time unwrapped.
    if (channel->duration > 0.0) t = std::fmod(t, channel->duration);
    // A frame drawn again (paused, or a second pass) asks for nothing new.
    if (t != channel->lastAsked) {
        channel->lastAsked = t;
        {
            std::lock_guard<std::mutex> lock(channel->mutex);
            channel->wanted = t;
            ++channel->requested;
        }
        channel->wake.notify_one();
    }
    bool take = false;
    {
        std::unique_lock<std::mutex> lock(channel->mutex);
        // If no new serial was posted, answered may already equal requested and the wait returns
        // at once.
        if (exact)
            channel->done.wait(lock, [&] { return channel->answered == channel->requested; });
        if (channel->fresh) {
            // The swap gives the frame loop the new frame and leaves the old buffer in `ready` for
            // the worker to swap out again.
            channel->upload.swap(channel->ready);
            channel->fresh = false;
            take = true;
        }
    }
    // The GL upload runs outside the lock, on the frame loop's thread, which owns the context.
    if (take) uploadFrame(*channel);
    return channel->texture;
}

void closeVideoChannel(VideoChannel*& channel) {
    if (channel == nullptr) return;
    // The worker is joined before the reader is closed, because the worker may still be decoding
    // with it.
    if (channel->worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(channel->mutex);
            channel->stop = true;
        }
        channel->wake.notify_one();
        channel->worker.join();
    }
    closeVideoReader(channel->reader);
    releaseTexture(channel->texture);
    delete channel;
    channel = nullptr;
}

} // namespace velmora
