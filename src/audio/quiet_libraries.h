// Keeps the audio libraries off standard error: the player's every message is a tagged line
// on standard output, and SDL, ALSA and libmpg123 would otherwise print their own diagnostics
// (SDL's disk-driver notice, ALSA's "cannot find card", libmpg123's "Illegal Audio-MPEG-Header"
// notes on a damaged MP3).
//
// What it does: installs a silent SDL log sink (process-wide: nothing of ours logs through
// SDL); on POSIX systems also a silent ALSA error handler, and makes every libmpg123 decoder
// quiet as it is created (quiet_libraries_posix.cpp). On Windows SDL_mixer decodes with its
// built-in decoders, which print nothing (quiet_libraries_win32.cpp).
// What it does not do: touch the file descriptors, or hide anything the libraries report
// through their return values (SDL_GetError keeps every reason).
#pragma once

namespace velmora {

// Call after SDL's audio subsystem is up (SDL loads ALSA while it starts) and before the
// output device and the music are opened.
void quietAudioLibraries();

} // namespace velmora
