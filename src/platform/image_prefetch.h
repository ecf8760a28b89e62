// Decoding pictures ahead, on worker threads: a load names every picture it is going to need, in
// the order it needs them; workers decode them while the main thread goes on (creating the
// context, compiling shaders), and the loader takes each result where it needs it, waiting only
// when a worker is still on that picture. A picture no worker has begun yet is decoded by the
// taker itself. Results stay until the prefetch finishes, so a picture taken twice (a font atlas
// of several text effects) is decoded once.
//
// Does not: touch GL, log, or choose the pictures (the player does). Results are exactly those of
// decodeImageFile.
// Threads: a bounded pool (one worker fewer than the machine's cores, at least one, at most
// four); decoded pictures not yet taken are held up to a budget, beyond which workers wait.
// Every function is called from the main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/image_io.h"

namespace velmora {

// Starts decoding `paths` (duplicates and empty paths are skipped). Ends a prefetch still running.
void startImagePrefetch(const std::vector<std::string>& paths);

// The picture at `path`: from the prefetch when it names the path, else decodeImageFile now.
DecodedImage decodePicture(const std::string& path);

// Drops pictures not begun, waits for the running ones, joins the workers and frees every
// result. Safe to call when nothing runs.
void finishImagePrefetch();

} // namespace velmora
