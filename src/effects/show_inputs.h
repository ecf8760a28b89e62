// What every effect's shader is given about the frame beyond its own clock: the frame step and
// rate, the calendar date, the music's sample rate and position, and the "#music" texture.
// One record for the whole process, written by the main loop before each frame is drawn and
// read by every pass of that frame (composite children and transitions included).
//
// Does not: analyse the music (the player does, into the texture) or keep any history.
// Ownership: the "#music" and "#keyboard" textures belong to this record; instances that bind it
// only borrow the name. releaseShowInputs deletes it at exit.
#pragma once

#include <cstdint>

#include "gpu/gl_api.h"

namespace velmora {

// The "#music" channel: 512 x 2 single-channel texels, row 0 the spectrum, row 1 the waveform.
constexpr int32_t kMusicTextureWidth = 512;
constexpr int32_t kMusicTextureHeight = 2;
// The "#keyboard" channel: 256 x 3 single-channel texels, the column a key's browser key code,
// row 0 held, row 1 pressed on this frame, row 2 toggled by each press (255 for yes).
constexpr int32_t kKeyboardTextureWidth = 256;
constexpr int32_t kKeyboardTextureHeight = 3;

struct ShowInputs {
    float timeDelta = 0.0f;       // iTimeDelta: this frame's step in seconds
    float frameRate = 0.0f;       // iFrameRate: 1 / timeDelta, 0 before the first step
    float date[4] = {0, 0, 0, 0}; // iDate: year, month - 1, day, seconds of the day
    float sampleRate = 44100.0f;  // iSampleRate: the music's rate
    float musicTime = 0.0f;       // the music position of this frame, in seconds
    GLuint musicTexture = 0;      // made on first request, silent until the player fills it
    GLuint keyboardTexture = 0;   // made on first request, no key down until the player fills it
    // Paused: the entries' clocks stand still and no buffer pass runs, so a frame drawn again
    // is the same picture and resuming continues from the same state.
    bool frozen = false;
    // Export: video channels wait for the exact frame of each time, so every run is the same.
    bool exactFrames = false;
    float mouse[4] = {0, 0, 0, 0}; // iMouse of the pointer, in the shader-toy convention
};

ShowInputs& showInputs();

// The "#music" texture, made on the first call (silence: spectrum 0, waveform 0.5). 0 when GL
// gave no name.
GLuint requestMusicTexture();

// The "#keyboard" texture, made on the first call with every texel 0. 0 when GL gave no name.
GLuint requestKeyboardTexture();

// Deletes the "#music" and "#keyboard" textures and returns the record to its defaults.
void releaseShowInputs();

} // namespace velmora
