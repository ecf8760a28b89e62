/*
 * Builds, draws and frees a vertex array paired with one buffer. createVertexStore records the
 * float attribute layout in the array once, drawVertexStore binds that array for a triangle draw,
 * and drawStreamedVertices refills the buffer before drawing.
 */
#include "gpu/vertex_store.h"

namespace velmora {

bool createVertexStore(VertexStore& store, const void* data, size_t bytes, GLenum usage,
                       GLsizei stride, std::initializer_list<FloatAttribute> attributes) {
    gl.glGenVertexArrays(1, &store.vertexArray);
    gl.glGenBuffers(1, &store.buffer);
    // GL leaves 0 for a name it could not make. The release deletes whichever name was made and
    // zeroes the record.
    if (store.vertexArray == 0 || store.buffer == 0) {
        releaseVertexStore(store);
        return false;
    }
    // The array is bound before the buffer so that the attribute pointers below are recorded in
    // it, each tied to this buffer.
    gl.glBindVertexArray(store.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, store.buffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
    for (const FloatAttribute& a : attributes) {
        gl.glEnableVertexAttribArray(a.index);
        gl.glVertexAttribPointer(a.index, a.components, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(a.offset));
    }
    gl.glBindVertexArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void drawVertexStore(const VertexStore& store, GLsizei count) {
    gl.glBindVertexArray(store.vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, count);
    gl.glBindVertexArray(0);
}

void drawStreamedVertices(const VertexStore& store, const void* data, size_t bytes, GLsizei count) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, store.buffer);
    // Reallocating the store under the same buffer name keeps the array's attribute pointers
    // valid.
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
    drawVertexStore(store, count);
}

void releaseVertexStore(VertexStore& store) {
    if (store.vertexArray != 0) gl.glDeleteVertexArrays(1, &store.vertexArray);
    if (store.buffer != 0) gl.glDeleteBuffers(1, &store.buffer);
    store = VertexStore{};
}

} // namespace velmora
