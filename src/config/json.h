// A forgiving JSON reader. Every structured file and every effect's params object is held as a
// tree of JsonValue. The parser never fails and never throws: malformed input yields a partial
// tree and readers fall back to their defaults through the accessors below, so a value of the
// wrong kind behaves exactly like a missing one.
//
// Does not: decode \u escapes (each becomes '?'), accept comments, or report errors.
// Ownership: a parsed tree is owned by whoever called the parser; lookups return references into
// it, or to one shared, never-modified null.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum class JsonType : int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct JsonMember;

struct JsonValue {
    JsonType type = JsonType::Null;
    bool boolValue = false;
    double number = 0.0;
    std::string string;
    std::vector<JsonValue> array;
    std::vector<JsonMember> object; // ordered; duplicate keys kept, lookups find the first
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// Containers nested deeper than this read as Null, which ends the enclosing containers there,
// so hostile input cannot exhaust the stack.
constexpr int kJsonMaxDepth = 512;

// Parses one value at the cursor (a NUL-terminated byte string) and advances the cursor past it.
JsonValue parseJsonValue(const char*& cursor);
// Parses a whole document: the first complete value of the text; the rest is ignored.
JsonValue parseJson(const std::string& text);

// How far the forgiving reading of a document gets (parseJson below). `complete` when it takes the
// whole text; otherwise `cutOff` tells a text that ends inside a string, object or array (a file
// caught half-written) from one the reading stops in, and line and column (1-based, characters) say
// where: the end of the text, or the spot the reading stopped at.
struct JsonReadEnd {
    bool complete = true;
    bool cutOff = false;
    int32_t line = 1;
    int32_t column = 1;
};
// parseJson that also says how far its reading got, from the one pass.
JsonValue parseJson(const std::string& text, JsonReadEnd& end);

const JsonValue& jsonNull();
const JsonValue& jsonGet(const JsonValue& value, const char* key);
bool jsonHas(const JsonValue& value, const char* key);
const JsonValue& jsonAt(const JsonValue& value, int32_t index);
std::string jsonString(const JsonValue& value, const char* fallback);
double jsonNumber(const JsonValue& value, double fallback);
float jsonFloat(const JsonValue& value, float fallback);
int32_t jsonInt(const JsonValue& value, int32_t fallback);
bool jsonBool(const JsonValue& value, bool fallback);

} // namespace velmora
