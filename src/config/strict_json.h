// A strict JSON reader for the preflight check. Where the forgiving reader (config/json.h) reads
// what it can and lets the rest take defaults, this one stops at the first spot that is not JSON
// (a trailing comma, a missing colon, a comment, an unquoted key, a stray character) and says
// where it is. It builds the same JsonValue tree as the forgiving reader, plus a parallel tree of
// positions, so checks can point at the line and column of any key or value.
//
// Does not: decode \u escapes differently from the forgiving reader (each becomes '?'), or
// complain about duplicate keys (the check does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/json.h"

namespace velmora {

// 1-based line and column; the column counts characters (UTF-8 sequences count once).
struct JsonPos {
    int32_t line = 1;
    int32_t column = 1;
};

// Mirrors a JsonValue: `at` is where the value begins; for an object, keyAt[i] is where the
// key of member i begins and items[i] are the positions inside its value; for an array, items[i]
// are those of element i.
struct JsonPositions {
    JsonPos at;
    std::vector<JsonPos> keyAt;
    std::vector<JsonPositions> items;
};

struct StrictJson {
    bool ok = false;
    JsonValue root;
    JsonPositions positions;
    JsonPos errorAt; // when !ok: where reading stopped
    std::string error;
};

StrictJson parseStrictJson(const std::string& text);

} // namespace velmora
