/*
 * Implements the readback ring as a FIFO over its slots: `first` is the oldest frame in flight and
 * `pending` counts frames in flight. issueReadback writes slot (first + pending) % depth, and
 * takeReadback maps slot `first` and advances it. Each buffer holds width * height * 3 tightly
 * packed bytes: 1920 x 1080 takes 6220800.
 */
#include "gpu/async_readback.h"

#include <cstring>

#include "gpu/gl_api.h"

namespace velmora {

namespace {

// Multiplied in size_t so large sizes do not overflow int32_t.
size_t frameBytes(const ReadbackRing& ring) {
    return static_cast<size_t>(ring.width) * static_cast<size_t>(ring.height) * 3;
}

} // namespace

bool createReadbackRing(ReadbackRing& ring, int32_t width, int32_t height, int32_t depth) {
    // Releasing first lets a ring be created again at a new size without leaking its old buffers.
    releaseReadbackRing(ring);
    if (width <= 0 || height <= 0 || depth < 1 || depth > kMaxReadbackDepth) return false;
    ring.width = width;
    ring.height = height;
    gl.glGenBuffers(depth, ring.buffers);
    for (int32_t i = 0; i < depth; ++i) {
        if (ring.buffers[i] == 0) {
            releaseReadbackRing(ring);
            return false;
        }
        gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[i]);
        gl.glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(frameBytes(ring)), nullptr,
                        GL_STREAM_READ);
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ring.depth = depth;
    return true;
}

bool issueReadback(ReadbackRing& ring) {
    // With depth 3, first 1 and pending 2, the frame goes to slot 0. Callers take a frame while
    // `pending` is below depth before issuing again.
    const int32_t slot = (ring.first + ring.pending) % ring.depth;
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Alignment 1 removes row padding, so the data matches frameBytes; the caller's alignment is
    // restored afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[slot]);
    // With a pack buffer bound the last argument is an offset into it; the call returns at once.
    glReadPixels(0, 0, ring.width, ring.height, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    ++ring.pending;
    return ring.pending == ring.depth;
}

bool takeReadback(ReadbackRing& ring, std::vector<uint8_t>& out) {
    if (ring.pending == 0) return false;
    const int32_t slot = ring.first;
    // The slot is freed before mapping, so a failed map still drops that frame and the ring keeps
    // moving.
    ring.first = (ring.first + 1) % ring.depth;
    --ring.pending;
    const size_t bytes = frameBytes(ring);
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, ring.buffers[slot]);
    const auto* mapped = static_cast<const uint8_t*>(gl.glMapBufferRange(
        GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT));
    bool ok = mapped != nullptr;
    if (ok) {
        out.resize(bytes);
        std::memcpy(out.data(), mapped, bytes);
        // glUnmapBuffer returns false when the buffer's contents were lost, so the copied bytes
        // are reported as bad.
        ok = gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;
    }
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return ok;
}

void releaseReadbackRing(ReadbackRing& ring) {
    for (GLuint& buffer : ring.buffers) {
        if (buffer != 0) gl.glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    // Resets depth, size and counters, so a released ring issues nothing until it is created
    // again.
    ring = ReadbackRing{};
}

} // namespace velmora
