// A vertex array with the one buffer that feeds it: interleaved float attributes, drawn as
// triangles. The fixed full-screen quad and the text overlays' per-frame lists all use it.
// The record that holds a VertexStore owns both names and frees them with releaseVertexStore.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "gpu/gl_api.h"

namespace velmora {

struct VertexStore {
    GLuint vertexArray = 0;
    GLuint buffer = 0;
};

// One float attribute of the interleaved layout: `components` floats at `offset` bytes.
struct FloatAttribute {
    GLuint index = 0;
    GLint components = 0;
    size_t offset = 0;
};

// Creates both names, gives the buffer `bytes` of `data` (null leaves them undefined: a store
// for lists uploaded at draw time) and describes the attributes, `stride` bytes per vertex.
// Leaves nothing bound. False when GL gave no names; nothing is kept then.
bool createVertexStore(VertexStore& store, const void* data, size_t bytes, GLenum usage,
                       GLsizei stride, std::initializer_list<FloatAttribute> attributes);

// Draws the first `count` vertices of what the buffer holds.
void drawVertexStore(const VertexStore& store, GLsizei count);

// Replaces the buffer's contents with `bytes` of `data` (GL_DYNAMIC_DRAW), then draws `count`
// vertices from it.
void drawStreamedVertices(const VertexStore& store, const void* data, size_t bytes, GLsizei count);

// Deletes what exists and zeroes the record; safe on an empty one.
void releaseVertexStore(VertexStore& store);

} // namespace velmora
