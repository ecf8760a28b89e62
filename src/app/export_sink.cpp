/*
 * Sends each exported frame to the output chosen when the sink is opened: nowhere, one PNG per
 * frame in a folder, or a video encoded into a temporary file with the decoded music written
 * alongside frame by frame. openExportSink fills the video settings, the music track and the
 * temporary file. consumeExportFrame takes the frames one by one and in order. finishExportSink
 * either moves the temporary video to its name, keeps it under a partial name, or removes it, and
 * records which in fate; abandonExportSink just closes and removes it.
 */
#include "app/export_sink.h"

#include "app/frame_export.h"
#include "platform/image_io.h"
#include "platform/output_dir.h"
#include "platform/stop_request.h"

namespace velmora {

namespace {

std::string videoError(const std::string& reason) {
    return "Cannot encode video: " + reason;
}

} // namespace

bool openExportSink(ExportSink& sink, const ExportOptions& options, int32_t width, int32_t height,
                    const ExportMusic& music, std::string& error, std::string& warning) {
    // dropFrames takes precedence over a video path, and an empty video path means PNG frames.
    sink.output = options.dropFrames      ? ExportOutput::Dropped
                  : options.video.empty() ? ExportOutput::Frames
                                          : ExportOutput::Video;
    sink.dir = options.dir;
    VideoSettings& s = sink.settings;
    s.width = width;
    s.height = height;
    // Width and height are set for every output because consumeExportFrame checks each frame's
    // size against them, PNGs included.
    if (sink.output != ExportOutput::Video) return true;

    sink.videoPath = options.video;
    sink.overwrite = options.overwrite;
    sink.fate = VideoFate::Pending;
    s.format = videoFormatForPath(options.video);
    s.fps = options.fps;
    // A negative crf means none was given, so the format's default is used.
    s.crf = options.crf >= 0 ? options.crf : defaultCrf(s.format);
    std::string reason;
    if (!music.path.empty()) {
        // A decode cut short by a stop request is no warning: the run ends before its first frame.
        if (decodeMusic(music.path, kVideoAudioRate, sink.music, reason, stopRequested))
            s.audio = true;
        else if (!stopRequested())
            warning = "Video without music: " + reason;
    }
    // The track is built even without decoded music; consumeExportFrame uses it only when
    // settings.audio is set.
    sink.track = makeMusicTrack(sink.music.samples.empty() ? nullptr : &sink.music, music.volume,
                                music.startOffset, options.fps);
    // Room for one frame of audio: rate / fps + 1 samples, two values each, matching the size() /
    // 2 count passed to writeVideoAudio.
    sink.block.reserve(static_cast<size_t>(kVideoAudioRate / options.fps + 1) * 2);
    TemporaryFile file;
    if (!createTemporaryVideo(options.video, file, reason)) {
        error = videoError(reason);
        return false;
    }
    s.path = file.path;
    s.descriptor = file.descriptor;
    if (!openVideo(sink.writer, s, reason)) {
        // The temporary file was already created, so it is removed here rather than left behind
        // when the writer cannot open.
        removeFileIfPresent(s.path);
        error = videoError(reason);
        return false;
    }
    return true;
}

bool consumeExportFrame(ExportSink& sink, const ExportFrame& frame, std::string& error) {
    if (sink.output == ExportOutput::Dropped) return true;
    // A frame whose read-back failed arrives empty and is never written as a picture.
    const size_t bytes = static_cast<size_t>(sink.settings.width) * sink.settings.height * 3;
    if (frame.pixels.size() != bytes) {
        error = "Cannot read frame " + std::to_string(frame.index) + " back";
        return false;
    }
    if (sink.output == ExportOutput::Frames) {
        exportFramePath(sink.dir, frame.index, sink.framePath);
        if (writePngFile(sink.png, sink.framePath, sink.settings.width, sink.settings.height, 3,
                         frame.pixels.data(), RowOrder::BottomFirst))
            return true;
        error = "Cannot write frame: " + sink.framePath;
        return false;
    }
    std::string reason;
    if (sink.settings.audio) {
        // The cue re-positions the track before this frame's block is taken, so the audio restarts
        // on the same frame as the picture.
        if (frame.musicCue) cueMusicTrack(sink.track, frame.cueTime);
        // Each frame writes its audio block before its picture.
        nextMusicBlock(sink.track, kVideoAudioRate, sink.block);
        if (!writeVideoAudio(sink.writer, sink.block.data(),
                             static_cast<int64_t>(sink.block.size() / 2), reason)) {
            error = videoError(reason);
            return false;
        }
    }
    if (!writeVideoFrame(sink.writer, frame.pixels.data(), reason)) {
        error = videoError(reason);
        return false;
    }
    return true;
}

bool finishExportSink(ExportSink& sink, bool interrupted, std::string& error) {
    releasePngWriter(sink.png);
    if (sink.output != ExportOutput::Video) return true;
    std::string reason;
    const std::string& temporary = sink.settings.path;
    // Set first so every early return leaves NothingKept; only the success paths below overwrite
    // it.
    sink.fate = VideoFate::NothingKept;
    // A video without a single frame is no result, whatever else the file would hold.
    if (sink.writer.videoPts == 0) {
        closeVideo(sink.writer);
        removeFileIfPresent(temporary);
        // An interrupted run with nothing written is not an error.
        if (interrupted) return true;
        error = "No frame to write; " + sink.videoPath + " left as it was";
        return false;
    }
    bool ok = finishVideo(sink.writer, reason);
    closeVideo(sink.writer);
    // For an interrupted run the target name is left alone. When the partial file cannot be kept,
    // it is removed and the call still succeeds, with keepProblem holding why.
    if (ok && interrupted) {
        if (keepPartialVideo(temporary, sink.videoPath, sink.keptPath, sink.keepProblem))
            sink.fate = VideoFate::PartialKept;
        else
            removeFileIfPresent(temporary);
        return true;
    }
    // Reached by finished runs, or by interrupted ones whose finishVideo failed; the move is
    // attempted only when finishing worked.
    ok = ok && moveVideoIntoPlace(temporary, sink.videoPath, sink.overwrite, reason);
    if (!ok) {
        removeFileIfPresent(temporary);
        error = videoError(reason);
        return false;
    }
    sink.fate = VideoFate::Written;
    return true;
}

void abandonExportSink(ExportSink& sink) {
    // The PNG writer is released for every output, before the early return for non-video sinks.
    releasePngWriter(sink.png);
    if (sink.output != ExportOutput::Video) return;
    closeVideo(sink.writer);
    removeFileIfPresent(sink.settings.path);
}

} // namespace velmora
