// The one place the player writes to the file system: the folder that export mode fills with
// frames. Everything else the player does is reading.
#pragma once

#include <string>

namespace velmora {

// Creates dir and its missing parents; true when dir then exists as a directory the process can
// write into.
bool prepareOutputDirectory(const std::string& dir);

} // namespace velmora
