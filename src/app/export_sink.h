// Where exported frames end up: PNG files in a folder, or one video file with the music laid
// under the frames. The export pipeline hands every frame, in order, to consumeExportFrame.
//
// A frame carries what the music did just before it was drawn (started or re-positioned at a
// timeline time), so the video's audio follows the player's music frame by frame.
//
// Does not: read pixels back, log, or decide when the export ends. Owns its PNG writer, its video
// writer, the decoded music and the temporary file until finishExportSink or abandonExportSink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "audio/music_decoder.h"
#include "audio/music_track.h"
#include "platform/png_writer.h"
#include "platform/video_writer.h"

namespace velmora {

struct ExportFrame {
    std::vector<uint8_t> pixels; // RGB, bottom row first as GL reads it
    int32_t index = 0;
    bool musicCue = false; // the music (re)started at `cueTime` before this frame
    float cueTime = 0.0f;
};

enum class ExportOutput { Frames, Video, Dropped };

// What became of a video when the sink was finished.
enum class VideoFate {
    Pending,     // not finished yet
    Written,     // complete, under its name
    PartialKept, // the run was stopped: the frames so far under a ".partial" name
    NothingKept, // no frame to keep, or the partial file could not be renamed
};

struct ExportSink {
    ExportOutput output = ExportOutput::Frames;
    std::string dir;
    std::string framePath;
    PngWriter png;          // keeps its buffers from frame to frame
    VideoSettings settings; // settings.path is the temporary file
    std::string videoPath;
    bool overwrite = false;
    VideoFate fate = VideoFate::Pending;
    std::string keptPath;    // PartialKept: where the frames are
    std::string keepProblem; // NothingKept after frames were written: why they are gone
    VideoWriter writer;
    DecodedMusic music;
    MusicTrack track;
    std::vector<float> block; // one frame of samples
};

// The music to lay under a video: its file, and the volume and start offset as the player took
// them. An empty path means no audio track.
struct ExportMusic {
    std::string path;
    float volume = 1.0f;
    float startOffset = 0.0f;
};

// PNG frames into options.dir, a video at options.video of width x height, or nothing at all
// (options.dropFrames). False with the
// whole error line's text (after "[ERROR] ") when the video cannot be started; `warning` gets
// a line's text when the music cannot be decoded and the video goes on without it.
bool openExportSink(ExportSink& sink, const ExportOptions& options, int32_t width, int32_t height,
                    const ExportMusic& music, std::string& error, std::string& warning);

// Writes one frame (and its share of the music). False with the error line's text.
bool consumeExportFrame(ExportSink& sink, const ExportFrame& frame, std::string& error);

// Completes the video. A run that got to its end moves it to its name; an interrupted one leaves
// that name as it was and keeps what was written under a name that says so (sink.fate tells
// which). A video without a frame is never kept. False with the error line's text when the video
// cannot be completed or moved to its name, or a run that was not interrupted has no frame; the
// temporary file is then removed.
bool finishExportSink(ExportSink& sink, bool interrupted, std::string& error);

// Drops an unfinished video and its temporary file.
void abandonExportSink(ExportSink& sink);

} // namespace velmora
