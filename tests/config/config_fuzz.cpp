// Feeds arbitrary bytes to the JSON parser and the configuration reader. Run with a corpus such
// as tests/fixtures/config-sample-show; the reader's log lines go to stdout (-close_fd_mask=1).
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/json.h"
#include "config/player_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    velmora::JsonValue root = velmora::parseJson(text);
    velmora::JsonValue copy = root;
    velmora::configFromJson(copy, "/velmora-fuzz-show");
    return 0;
}
