// Feeds arbitrary bytes to the JSON parser and the measure of how far it reads, the configuration
// reader, and the strict reader and key checks of --check. Run with a corpus such as
// tests/fixtures/config-sample-show; the reader's log lines go to stdout (-close_fd_mask=1).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config_check.h"
#include "config/json.h"
#include "config/player_config.h"
#include "config/strict_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    velmora::JsonReadEnd end;
    velmora::JsonValue root = velmora::parseJson(text, end);
    velmora::JsonValue copy = root;
    velmora::configFromJson(copy, "/velmora-fuzz-show");
    const velmora::StrictJson doc = velmora::parseStrictJson(text);
    std::vector<velmora::Diagnostic> found;
    if (doc.ok) velmora::checkConfigDocument(doc, "config.json", found);
    return 0;
}
