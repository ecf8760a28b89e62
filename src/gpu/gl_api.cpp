#include "gpu/gl_api.h"

namespace velmora {

GlApi gl;

namespace {

template <typename Fn> bool fetchEntry(Fn& slot, const char* name, GlProcLoader loader) {
    void* address = loader(name);
    if (address == nullptr) return false;
    slot = reinterpret_cast<Fn>(address);
    return true;
}

} // namespace

bool loadGlApi(GlApi& api, GlProcLoader loader) {
    api = GlApi{};
    // && stops at the first missing entry point, so every later one stays null.
#define VELMORA_GL_FETCH_ENTRY(type, name) &&fetchEntry(api.name, #name, loader)
    return true VELMORA_GL_ENTRY_POINTS(VELMORA_GL_FETCH_ENTRY);
#undef VELMORA_GL_FETCH_ENTRY
}

bool loadGlFunctions(GlProcLoader loader) {
    return loadGlApi(gl, loader);
}

} // namespace velmora
