// The places the player writes to the file system: the folder that export mode fills with
// frames, the video file of a video export with its temporary name, and the folder a new
// starter show is copied into. Everything else the player does is reading.
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Creates dir and its missing parents; true when dir then exists as a directory the process can
// write into.
bool prepareOutputDirectory(const std::string& dir);

// Why a video cannot be written to `path`: empty when it can. "exists" alone when the file is
// there and `overwrite` is off (the caller words that refusal); otherwise a reason.
std::string videoTargetProblem(const std::string& path, bool overwrite);

// A file made for this run alone.
struct TemporaryFile {
    std::string path;
    int descriptor = -1; // open for writing; whoever it is handed to closes it
};

// Creates `path` as a new empty file open for writing, exclusively: when anything is already
// there, a symbolic link included (it is never followed), nothing is opened. False with a reason.
bool createExclusiveFile(const std::string& path, TemporaryFile& out, std::string& error);

// Creates a hidden file next to `path` under a name no other run can guess
// (".NAME.RANDOM.part"), exclusively as createExclusiveFile does, so a stopped or failed export
// never leaves a half-written file under the real name and a link planted beforehand is never
// written through. False with a reason.
bool createTemporaryVideo(const std::string& path, TemporaryFile& out, std::string& error);

// Renames `from` to `to`, replacing `to` only when `overwrite`; without it an existing `to` is
// never replaced, even one that appears at the last moment. False, with a reason, otherwise.
bool moveVideoIntoPlace(const std::string& from, const std::string& to, bool overwrite,
                        std::string& error);

// Renames an incomplete video `from` to a free name beside `video` that says so: "NAME.partial.EXT"
// (then "NAME.partial-2.EXT" and on when taken), never replacing anything. The name in `kept`;
// false with a reason when none could be used.
bool keepPartialVideo(const std::string& from, const std::string& video, std::string& kept,
                      std::string& error);

// Deletes a file when it exists; nothing else.
void removeFileIfPresent(const std::string& path);

// Copies the regular files and folders under `from` into `to` (created when missing), keeping
// their relative paths; anything else (links to nowhere, devices) is left out. False on the first
// folder or file that cannot be made, with its path in `failedPath`; what the copy made is then
// removed again, so `to` is as it was (missing, or empty) and a second try starts clean.
bool copyDirectoryTree(const std::string& from, const std::string& to, std::string& failedPath);

// One file to write under a folder: its path relative to the folder ('/' separators, no "..")
// and its bytes.
struct FileToWrite {
    std::string path;
    std::string bytes;
};

// Writes every file under `to` (created when missing), with the folders their paths need. False
// on the first folder or file that cannot be made, with its path in `failedPath`; what was made is
// then removed again, as copyDirectoryTree does.
bool writeFileTree(const std::string& to, const std::vector<FileToWrite>& files,
                   std::string& failedPath);

} // namespace velmora
