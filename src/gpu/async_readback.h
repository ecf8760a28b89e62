// Reading frames back without waiting for them: each frame is copied into one of a few pixel
// buffer objects, and a frame's pixels are fetched only once later frames have been issued, by
// which time the copy is done and the CPU no longer stalls on the GPU.
//
// Usage: per frame, `issueReadback` (after drawing, before presenting); when it returns true a
// frame issued `depth - 1` frames earlier is ready: `takeReadback` copies it out. At the end,
// `takeReadback` until it returns false drains the rest. Frames come out in the order issued.
//
// Owns its buffers from `createReadbackRing` until `releaseReadbackRing`, which must run with
// the context current. Pixels come out as 8-bit RGB rows bottom first, as GL reads them: the
// writers take them in that order, so no pass over the frame is spent flipping it.
#pragma once

#include <cstdint>
#include <vector>

#include "gpu/gl_api.h"

namespace velmora {

constexpr int32_t kMaxReadbackDepth = 3;

struct ReadbackRing {
    GLuint buffers[kMaxReadbackDepth] = {};
    int32_t depth = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t first = 0;   // slot of the oldest frame in flight
    int32_t pending = 0; // frames in flight
};

// `depth` buffers (1 to kMaxReadbackDepth) of width x height RGB pixels. False when none could be
// made.
bool createReadbackRing(ReadbackRing& ring, int32_t width, int32_t height, int32_t depth);

// Starts copying the framebuffer bound for reading into the next buffer. True when the ring is
// now full, so the oldest frame should be taken before the next issue.
bool issueReadback(ReadbackRing& ring);

// Copies the oldest frame in flight into `out` (resized to width x height x 3) and frees its
// buffer. False when no frame is in flight or the buffer cannot be mapped.
bool takeReadback(ReadbackRing& ring, std::vector<uint8_t>& out);

void releaseReadbackRing(ReadbackRing& ring);

} // namespace velmora
