/*
 * Joins rendered part videos into one file by copying their packets, without re-encoding. Each
 * part's record and stream description are read and checked first. The output stream is then set
 * up from the first part. Every part's packets are copied in order, with timestamps shifted by
 * that part's first frame minus the first part's first frame. Before each picture, the show's
 * music is decoded once and written frame by frame. Everything is written to a temporary file that
 * is moved onto the target only when every step succeeded, and removed otherwise.
 */
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/render_parts.h"
#include "audio/music_decoder.h"
#include "audio/music_track.h"
#include "config/player_config.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/output_dir.h"
#include "platform/stop_request.h"
#include "platform/video_writer.h"
#include "resources/locator.h"

namespace velmora {

namespace {

// Prints the reason and returns exit status 1, so every failure in runJoin ends with one line that
// says nothing was written.
int joinFailed(const std::string& reason) {
    std::printf("[ERROR] --join: %s; nothing written\n", reason.c_str());
    return 1;
}

// Reads the record and the stream description of every part, in the order given.
bool readParts(const std::vector<std::string>& paths, std::vector<PartRecord>& parts,
               std::string& error) {
    VideoSource source;
    for (const std::string& path : paths) {
        PartRecord part;
        // The error is prefixed with the part's path so the message names the file that failed;
        // the same source is reused for every path.
        if (!openVideoSource(source, path, error)) {
            error = path + ": " + error;
            return false;
        }
        // The tag is parsed only when present. It is judged only after the source is closed, so a
        // part without a record is still closed before the function fails.
        const bool tagged = !source.tag.empty() && readPartTag(source.tag, part);
        part.path = path;
        part.codec = source.codec;
        part.frames = source.frames;
        part.rateNum = source.rateNum;
        part.rateDen = source.rateDen;
        part.extradata = source.extradata;
        // The pictures' own size, whatever the record says.
        part.width = source.width;
        part.height = source.height;
        closeVideoSource(source);
        if (!tagged) {
            error = path + " is not a part of a render (it has no part record)";
            return false;
        }
        parts.push_back(std::move(part));
    }
    return true;
}

// The music of the show as a single video of the range lays it: cued at the first part's start.
bool prepareMusic(const std::string& configPath, const PartRecord& first, DecodedMusic& music,
                  MusicTrack& track) {
    // The volume is clamped to 0..1 and a negative start offset is raised to 0.
    const PlayerConfig config = loadConfig(configPath);
    bool decoded = false;
    if (!config.audioPath.empty()) {
        std::string reason;
        const std::string path = resolvePathCase(config.audioPath);
        // The decode runs only when the resolved file exists. A missing file replaces the reason
        // with a not-found message, and no warning is printed when a stop request cut the decode
        // short.
        decoded =
            fileExists(path) && decodeMusic(path, kVideoAudioRate, music, reason, stopRequested);
        if (!fileExists(path)) reason = "file not found: " + config.audioPath;
        if (!decoded && !stopRequested())
            std::printf("[WARN] Video without music: %s\n", reason.c_str());
    }
    // Without decoded music the track gets a null source; the returned flag, not the track,
    // decides whether any audio is written at all.
    track = makeMusicTrack(decoded ? &music : nullptr, std::clamp(config.volume, 0.0f, 1.0f),
                           std::max(config.startOffset, 0.0f), first.fps);
    // Cueing at the first part's start lines the music up with the show time where the first part
    // began, as one render of the whole range would.
    cueMusicTrack(track, first.start);
    return decoded;
}

// State shared by copyParts and writeMusicUpTo: the writer, the part currently open, the music
// track and one block buffer reused for every frame.
struct JoinRun {
    VideoWriter writer;
    VideoSource source;
    MusicTrack track;
    // Two floats per sample frame, as the size / 2 count passed to writeVideoAudio shows.
    std::vector<float> block;
    int64_t audioFrames = 0; // frames whose music is written
    bool audio = false;
};

// The music of every frame before `frames`.
bool writeMusicUpTo(JoinRun& run, int64_t frames, std::string& error) {
    // Each pass writes one video frame's block of music, so audioFrames counts video frames, not
    // samples. With audio off the loop does nothing and succeeds.
    for (; run.audio && run.audioFrames < frames; ++run.audioFrames) {
        nextMusicBlock(run.track, kVideoAudioRate, run.block);
        if (!writeVideoAudio(run.writer, run.block.data(),
                             static_cast<int64_t>(run.block.size() / 2), error))
            return false;
    }
    return true;
}

// Copies every part's pictures after each other, the music of each frame before it.
bool copyParts(JoinRun& run, const std::vector<PartRecord>& parts, std::string& error) {
    // Each part's packets are offset by part.first - base. Parts starting at frames 300 and 420
    // get offsets 0 and 120, so the second part follows the first in the joined timeline.
    const int64_t base = parts.front().first;
    for (const PartRecord& part : parts) {
        if (!openVideoSource(run.source, part.path, error)) {
            error = part.path + ": " + error;
            return false;
        }
        // A false return means either the end of the part or a read error; the error string,
        // checked after the loop, tells the two apart.
        while (readVideoPacket(run.source, error)) {
            if (stopRequested()) {
                error = "stopped by " + std::string(stopSignalName(stopSignal()));
                return false;
            }
            // Music for every frame up to and including the one about to be written goes out
            // before its packet, so the audio never trails the pictures.
            if (!writeMusicUpTo(run, run.writer.videoPts + 1, error) ||
                !writeCopiedPacket(run.writer, run.source, part.first - base, error))
                return false;
        }
        if (!error.empty()) {
            error = part.path + ": " + error;
            return false;
        }
        closeVideoSource(run.source);
    }
    // Tops the music up to the end of the last part. Parts at 300 (120 frames) and 420 (120
    // frames) give 420 + 120 - 300 = 240 frames of music.
    return writeMusicUpTo(run, parts.back().first + parts.back().frames - base, error);
}

} // namespace

int runJoin(const CommandLine& cl) {
    const JoinOptions& join = cl.join;
    const uint64_t began = clockTicks();
    std::vector<PartRecord> parts;
    std::string error;
    // Nothing is created on disk until both readParts and checkJoinParts succeed.
    if (!readParts(join.parts, parts, error) || !checkJoinParts(parts, error))
        return joinFailed(error);
    const PartRecord& first = parts.front();
    const VideoFormat format = videoFormatForPath(join.output);
    // Only vp9 parts may go into a WebM target; any other codec is refused before a file exists.
    if (first.codec != "vp9" && format == VideoFormat::Webm)
        return joinFailed(join.output + " cannot hold " + first.codec +
                          " video; use .mp4, .mov or .mkv like the parts");
    // Without an explicit config, the show path recorded in the first part is used.
    const std::string configPath = join.config.empty() ? first.show : join.config;
    if (!fileExists(configPath))
        return joinFailed("the show " + configPath +
                          " is not found (give its config.json after the parts)");
    // Frames from the first part's first frame to the end of the last part. For parts at 300 and
    // 420 of 120 frames each this gives 240, printed as frames 300-539.
    const int64_t frames = parts.back().first + parts.back().frames - first.first;
    std::printf("[JOIN] %d part(s): frames %lld-%lld of %s at %d fps, %dx%d %s\n",
                static_cast<int>(parts.size()), static_cast<long long>(first.first),
                static_cast<long long>(first.first + frames - 1), first.show.c_str(), first.fps,
                first.width, first.height, first.codec.c_str());

    JoinRun run;
    DecodedMusic music;
    run.audio = prepareMusic(configPath, first, music, run.track);
    // Room for one frame's block: kVideoAudioRate / fps + 1 sample frames, two floats each, sized
    // once before copying.
    run.block.reserve(static_cast<size_t>(kVideoAudioRate / first.fps + 1) * 2);
    // The stream is set up from the first part, read before the file is made.
    if (!openVideoSource(run.source, first.path, error))
        return joinFailed(first.path + ": " + error);
    TemporaryFile file;
    if (!createTemporaryVideo(join.output, file, error)) return joinFailed(error);
    VideoSettings settings;
    settings.path = file.path;
    settings.descriptor = file.descriptor;
    settings.format = format;
    settings.width = first.width;
    settings.height = first.height;
    settings.fps = first.fps;
    settings.audio = run.audio;
    // The joined file carries a part record that starts where the first part did.
    settings.partTag =
        partTagText(first.show, first.fps, first.first, first.start, first.width, first.height);
    bool ok = openVideoCopy(run.writer, settings, run.source, error);
    // The first part is closed whatever openVideoCopy returned; copyParts opens every part again,
    // the first included.
    closeVideoSource(run.source);
    ok = ok && copyParts(run, parts, error) && finishVideo(run.writer, error);
    closeVideo(run.writer);
    // Closes a part that copyParts left open when it failed partway.
    closeVideoSource(run.source);
    // The temporary file is moved onto the target only after the whole copy and finishVideo
    // succeeded; join.overwrite is passed to the move.
    ok = ok && moveVideoIntoPlace(file.path, join.output, join.overwrite, error);
    if (!ok) {
        removeFileIfPresent(file.path);
        if (stopRequested()) {
            std::printf("[JOIN] Stopped by %s: %s left as it was\n", stopSignalName(stopSignal()),
                        join.output.c_str());
            // Exit status 128 plus the signal number, the shell convention for a run ended by a
            // signal.
            return 128 + stopSignal();
        }
        return joinFailed(error);
    }
    std::printf("[JOIN] %lld frames written to %s (%.3fs of show from %.3fs, %s) in %.2fs\n",
                static_cast<long long>(frames), join.output.c_str(),
                static_cast<double>(frames) / first.fps, static_cast<double>(first.start),
                run.audio ? "music laid once" : "no music", clockSeconds(began, clockTicks()));
    return 0;
}

} // namespace velmora
