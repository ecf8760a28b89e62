// The one place the player writes to the file system: the folder that export mode fills with
// frames, and the folder a new starter show is copied into. Everything else the player does is
// reading.
#pragma once

#include <string>

namespace velmora {

// Creates dir and its missing parents; true when dir then exists as a directory the process can
// write into.
bool prepareOutputDirectory(const std::string& dir);

// Copies the regular files and folders under `from` into `to` (created when missing), keeping
// their relative paths; anything else (links to nowhere, devices) is left out. False on the first
// folder or file that cannot be made, with its path in `failedPath`.
bool copyDirectoryTree(const std::string& from, const std::string& to, std::string& failedPath);

} // namespace velmora
