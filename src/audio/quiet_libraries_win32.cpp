#include "audio/quiet_libraries.h"

#include <SDL.h>

namespace velmora {

namespace {

void discardSdlLog(void*, int, SDL_LogPriority, const char*) {}

} // namespace

// SDL_mixer's decoders here are its built-in ones, which print nothing of their own.
void quietAudioLibraries() {
    SDL_LogSetOutputFunction(discardSdlLog, nullptr);
}

} // namespace velmora
