#include "audio/quiet_libraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>

namespace velmora {

namespace {

void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

// Signature of ALSA's snd_lib_error_handler_t, declared here so the ALSA headers are not needed.
void discardAlsaError(const char*, int, const char*, int, const char*, ...) {}
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// SDL loads libasound itself, so reach the already loaded copy only.
void silenceAlsa() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) {
        set(discardAlsaError);
    }
    dlclose(lib);
}

} // namespace

void quietAudioLibraries() {
    SDL_LogSetOutputFunction(discardSdlLog, nullptr);
    silenceAlsa();
}

} // namespace velmora

// SDL_mixer creates its MP3 decoders with libmpg123's defaults, which print notes on damaged
// frames, and offers no way to pass MPG123_QUIET. This definition takes the place of
// libmpg123's for the whole program (the dynamic linker finds the executable's symbols first),
// creates the decoder through the library's own function and makes it quiet. libmpg123 is
// reached through the copy SDL_mixer loaded, so the program does not link it.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
    using NewDecoder = mpg123_handle* (*)(const char*, int*);
    using SetParam = int (*)(mpg123_handle*, enum mpg123_parms, long, double);
    static const auto libraryNew = reinterpret_cast<NewDecoder>(dlsym(RTLD_NEXT, "mpg123_new"));
    static const auto setParam = reinterpret_cast<SetParam>(dlsym(RTLD_NEXT, "mpg123_param"));
    if (!libraryNew) {
        if (error) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = libraryNew(decoder, error);
    if (handle && setParam) setParam(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}
