// libFuzzer entry point for the music check: any bytes as a music file must be judged without a
// crash, an overread or a walk past the file's end. The check reads a file, so each input is
// written to one scratch file first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/music_check.h"

namespace {

std::string scratchPath;

void removeScratch() {
    std::remove(scratchPath.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratchPath.empty()) {
        const char* dir = std::getenv("TMPDIR");
        scratchPath = std::string(dir && *dir ? dir : "/tmp") + "/velmora-music-fuzz-" +
                      std::to_string(::getpid());
        std::atexit(removeScratch);
    }
    FILE* file = std::fopen(scratchPath.c_str(), "wb");
    if (file == nullptr) return 0;
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) == 0 && written) velmora::checkMusicFile(scratchPath);
    return 0;
}
