// The two triangles covering clip space that every full-screen pass draws: six vertices of
// (x, y, u, v), position at attribute 0 and texture coordinate at attribute 1.
// The shared quad is built once by start-up and released at shutdown; passes draw it with
// drawFullscreenQuad().
#pragma once

#include "gpu/vertex_store.h"

namespace velmora {

using FullscreenQuad = VertexStore;

// The one quad shared by every pass of the program.
FullscreenQuad& sharedFullscreenQuad();

// Uploads the six vertices (96 bytes, static) and describes both attributes; the vertex array is
// left unbound. Returns false when GL gave no names (nothing is kept then).
bool createFullscreenQuad(FullscreenQuad& quad);

// Deletes what exists and zeroes the record; safe on an empty one.
void releaseFullscreenQuad(FullscreenQuad& quad);

// Binds the quad's vertex array, draws its six vertices as triangles, unbinds it again.
void drawFullscreenQuad(const FullscreenQuad& quad);
// The same with the shared quad.
void drawFullscreenQuad();

} // namespace velmora
