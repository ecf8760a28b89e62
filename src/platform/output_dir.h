// The places the player writes to the file system: the folder that export mode fills with
// frames, the video file of a video export with its temporary name, and the folder a new
// starter show is copied into. Everything else the player does is reading.
#pragma once

#include <string>

namespace velmora {

// Creates dir and its missing parents; true when dir then exists as a directory the process can
// write into.
bool prepareOutputDirectory(const std::string& dir);

// Why a video cannot be written to `path`: empty when it can. "exists" alone when the file is
// there and `overwrite` is off (the caller words that refusal); otherwise a reason.
std::string videoTargetProblem(const std::string& path, bool overwrite);

// The temporary name a video is written under: a hidden file next to `path`, unique to this
// process, so a stopped or failed export never leaves a half-written file under the real name.
std::string temporaryVideoPath(const std::string& path);

// Renames `from` to `to`, replacing `to` only when `overwrite`. False, with a reason, otherwise.
bool moveVideoIntoPlace(const std::string& from, const std::string& to, bool overwrite,
                        std::string& error);

// Deletes a file when it exists; nothing else.
void removeFileIfPresent(const std::string& path);

// Copies the regular files and folders under `from` into `to` (created when missing), keeping
// their relative paths; anything else (links to nowhere, devices) is left out. False on the first
// folder or file that cannot be made, with its path in `failedPath`.
bool copyDirectoryTree(const std::string& from, const std::string& to, std::string& failedPath);

} // namespace velmora
