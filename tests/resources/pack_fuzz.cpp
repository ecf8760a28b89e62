// libFuzzer entry point for the shader pack reader: any bytes must parse without a crash, an
// overread or an allocation larger than the input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/shader_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    velmora::ShaderPack pack;
    velmora::readPackBytes(bytes, pack);
    return 0;
}
