// The places the player writes to the file system: the folder that export mode fills with
// frames, and the video file of a video export with its temporary name. Everything else the
// player does is reading.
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

} // namespace velmora
