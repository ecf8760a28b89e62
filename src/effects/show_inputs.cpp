/*
 * Holds the process-wide music and keyboard textures. Each is created on its first request and
 * then shared by every channel that reads it. releaseShowInputs deletes both and resets the
 * record, so the next request creates them again.
 */
#include "effects/show_inputs.h"

#include <cstring>

#include "gpu/texture.h"

namespace velmora {

ShowInputs& showInputs() {
    static ShowInputs inputs;
    return inputs;
}

GLuint requestMusicTexture() {
    ShowInputs& inputs = showInputs();
    if (inputs.musicTexture != 0) return inputs.musicTexture;
    uint8_t silence[kMusicTextureWidth * kMusicTextureHeight];
    // The first row is filled with zero and the second with 128, the middle of the byte range.
    std::memset(silence, 0, kMusicTextureWidth);
    std::memset(silence + kMusicTextureWidth, 128, kMusicTextureWidth);
    inputs.musicTexture = createR8Texture(silence, kMusicTextureWidth, kMusicTextureHeight);
    return inputs.musicTexture;
}

GLuint requestKeyboardTexture() {
    ShowInputs& inputs = showInputs();
    if (inputs.keyboardTexture != 0) return inputs.keyboardTexture;
    uint8_t none[kKeyboardTextureWidth * kKeyboardTextureHeight] = {};
    inputs.keyboardTexture = createR8Texture(none, kKeyboardTextureWidth, kKeyboardTextureHeight);
    return inputs.keyboardTexture;
}

void releaseShowInputs() {
    ShowInputs& inputs = showInputs();
    releaseTexture(inputs.musicTexture);
    releaseTexture(inputs.keyboardTexture);
    inputs = ShowInputs{};
}

} // namespace velmora
