#include "config/json.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/number_text.h"

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Internal helpers

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipSpace(const char*& cursor) {
    while (isJsonSpace(*cursor)) ++cursor;
}

// A literal matches as a prefix; comparing byte by byte stops at the terminating NUL.
bool startsWith(const char* cursor, const char* literal) {
    return std::strncmp(cursor, literal, std::strlen(literal)) == 0;
}

std::string parseString(const char*& cursor) {
    std::string out;
    if (*cursor != '"') return out;
    ++cursor;
    while (*cursor != '\0' && *cursor != '"') {
        char c = *cursor++;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash right before the end of input escapes nothing.
        char e = *cursor;
        if (e == '\0') break;
        ++cursor;
        switch (e) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u':
            // Code points are not decoded: the escape and its four digits become one '?'.
            out.push_back('?');
            for (int i = 0; i < 4 && *cursor != '\0'; ++i) ++cursor;
            break;
        default:
            out.push_back(e);
            break;
        }
    }
    if (*cursor == '"') ++cursor;
    return out;
}

JsonValue parseValue(const char*& cursor, int depth);

JsonValue parseObject(const char*& cursor, int depth) {
    JsonValue value;
    value.type = JsonType::Object;
    ++cursor;
    skipSpace(cursor);
    if (*cursor == '}') {
        ++cursor;
        return value;
    }
    while (*cursor != '\0') {
        skipSpace(cursor);
        JsonMember member;
        member.key = parseString(cursor);
        skipSpace(cursor);
        if (*cursor == ':') ++cursor;
        skipSpace(cursor);
        member.value = parseValue(cursor, depth + 1);
        value.object.push_back(std::move(member));
        skipSpace(cursor);
        if (*cursor != ',') break;
        ++cursor;
    }
    if (*cursor == '}') ++cursor;
    return value;
}

JsonValue parseArray(const char*& cursor, int depth) {
    JsonValue value;
    value.type = JsonType::Array;
    ++cursor;
    skipSpace(cursor);
    if (*cursor == ']') {
        ++cursor;
        return value;
    }
    while (*cursor != '\0') {
        skipSpace(cursor);
        value.array.push_back(parseValue(cursor, depth + 1));
        skipSpace(cursor);
        if (*cursor == ']') {
            ++cursor;
            return value;
        }
        if (*cursor != ',') break;
        ++cursor;
        if (*cursor == '\0') break;
    }
    return value;
}

// depth counts the containers around the value. A container that would open beyond the limit
// reads as Null without consuming its bracket, so every enclosing container stops there exactly
// as at any other unexpected byte, and recursion (parsing, copying, destroying) stays bounded.
JsonValue parseValue(const char*& cursor, int depth) {
    skipSpace(cursor);
    JsonValue value;
    switch (*cursor) {
    case '{':
        if (depth >= kJsonMaxDepth) return value;
        return parseObject(cursor, depth);
    case '[':
        if (depth >= kJsonMaxDepth) return value;
        return parseArray(cursor, depth);
    case '"':
        value.type = JsonType::String;
        value.string = parseString(cursor);
        return value;
    default:
        break;
    }
    if (startsWith(cursor, "true")) {
        value.type = JsonType::Bool;
        value.boolValue = true;
        cursor += 4;
        return value;
    }
    if (startsWith(cursor, "false")) {
        value.type = JsonType::Bool;
        cursor += 5;
        return value;
    }
    if (startsWith(cursor, "null")) {
        cursor += 4;
        return value;
    }
    // Numbers always use a point as the decimal separator, whatever locale the process runs in.
    const NumberText number = readNumber(cursor);
    value.type = JsonType::Number;
    if (number.length > 0) {
        value.number = number.value;
        cursor += number.length;
    }
    return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

JsonValue parseJsonValue(const char*& cursor) {
    return parseValue(cursor, 0);
}

JsonValue parseJson(const std::string& text) {
    const char* cursor = text.c_str();
    return parseJsonValue(cursor);
}

JsonValue parseJson(const std::string& text, JsonReadEnd& end) {
    // Brackets are counted outside strings only; the count alone decides "cut off", so a stray
    // closing bracket reads as a stop, not as the end of a container.
    int64_t open = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            --open;
        }
    }
    const char* cursor = text.c_str();
    JsonValue root = parseJsonValue(cursor);
    skipSpace(cursor);
    size_t stop = static_cast<size_t>(cursor - text.c_str());

    end = JsonReadEnd{};
    end.cutOff = inString || open > 0;
    end.complete = !end.cutOff && stop == text.size();
    if (end.complete) return root;
    if (end.cutOff) stop = text.size();
    for (size_t i = 0; i < stop; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++end.line;
            end.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++end.column;
        }
    }
    return root;
}

// ---------------------------------------------------------------------------------------------
// Accessors

const JsonValue& jsonNull() {
    static const JsonValue null;
    return null;
}

const JsonValue& jsonGet(const JsonValue& value, const char* key) {
    for (const JsonMember& member : value.object) {
        if (member.key == key) return member.value;
    }
    return jsonNull();
}

bool jsonHas(const JsonValue& value, const char* key) {
    for (const JsonMember& member : value.object) {
        if (member.key == key) return true;
    }
    return false;
}

const JsonValue& jsonAt(const JsonValue& value, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= value.array.size()) return jsonNull();
    return value.array[static_cast<size_t>(index)];
}

std::string jsonString(const JsonValue& value, const char* fallback) {
    if (value.type == JsonType::String) return value.string;
    return fallback;
}

double jsonNumber(const JsonValue& value, double fallback) {
    return value.type == JsonType::Number ? value.number : fallback;
}

float jsonFloat(const JsonValue& value, float fallback) {
    if (value.type != JsonType::Number) return fallback;
    // Beyond float range the value saturates to infinity instead of converting out of range.
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (value.number > maxFloat) return std::numeric_limits<float>::infinity();
    if (value.number < -maxFloat) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value.number);
}

int32_t jsonInt(const JsonValue& value, int32_t fallback) {
    if (value.type != JsonType::Number) return fallback;
    // Not a number counts as missing; anything beyond 32 bits (infinities included) saturates.
    double n = value.number;
    if (std::isnan(n)) return fallback;
    if (n >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (n <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

bool jsonBool(const JsonValue& value, bool fallback) {
    return value.type == JsonType::Bool ? value.boolValue : fallback;
}

} // namespace velmora
