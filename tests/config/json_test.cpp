/*
 * Tests the forgiving JSON reader and its accessors. parseJsonValue reads one value from a cursor
 * that it advances. parseJson reads a whole text and can report through JsonReadEnd whether that
 * text was complete or cut off, and where reading ended. Nesting is capped at kJsonMaxDepth.
 * Lookups return one shared Null on any miss, and the typed getters return a default for any other
 * kind. dump flattens a tree so that a table row can state a whole expected result.
 */
#include "config/json.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A compact canonical form of a tree, so a table row can state a whole expected result.
std::string dump(const JsonValue& v) {
    // Numbers go through %g, so 1e400 prints as inf. Strings are not escaped, so control
    // characters appear raw. Members keep their stored order, duplicates included.
    switch (v.type) {
    case JsonType::Null:
        return "null";
    case JsonType::Bool:
        return v.boolValue ? "true" : "false";
    case JsonType::Number: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.number);
        return buf;
    }
    case JsonType::String:
        return "\"" + v.string + "\"";
    case JsonType::Array: {
        std::string out = "[";
        for (size_t i = 0; i < v.array.size(); ++i) out += (i ? "," : "") + dump(v.array[i]);
        return out + "]";
    }
    case JsonType::Object: {
        std::string out = "{";
        for (size_t i = 0; i < v.object.size(); ++i) {
            out += (i ? "," : "") + ("\"" + v.object[i].key + "\":") + dump(v.object[i].value);
        }
        return out + "}";
    }
    }
    return "?";
}

struct ParseCase {
    const char* input;
    const char* tree; // dump() of the result
    const char* rest; // what the cursor is left on
};

TEST(JsonParse, ForgivingGrammarTable) {
    const ParseCase cases[] = {
        {"", "0", ""},
        {"  \t\r\n 7 ", "7", " "},
        {"{}", "{}", ""},
        {"[ ]", "[]", ""},
        {"{\"k\":[true,false,null,\"s\"]}", "{\"k\":[true,false,null,\"s\"]}", ""},
        // Duplicate keys are all kept, in order.
        {"{\"a\":1,\"a\":2}", "{\"a\":1,\"a\":2}", ""},
        // Trailing commas read one more empty member or element.
        {"{\"a\":1,}", "{\"a\":1,\"\":0}", ""},
        {"[1,2,]", "[1,2,0]", ""},
        {"{\"a\" 1}", "{\"a\":1}", ""},
        {"{a:1}", "{\"\":0}", "a:1}"},
        {"[1 2]", "[1]", "2]"},
        {"[1, // note\n 2]", "[1,0]", "// note\n 2]"},
        // Truncated documents keep what was read and never run past the end.
        {"{", "{}", ""},
        {"{\"a\":", "{\"a\":0}", ""},
        {"[1,", "[1]", ""},
        {"[[[", "[[[]]]", ""},
        {"\"abc", "\"abc\"", ""},
        {"\"ab\\", "\"ab\"", ""},
        {"\"\\u12", "\"?\"", ""},
        // Escapes.
        {"\"\\u00e9x\"", "\"?x\"", ""},
        {"\"a\\tb\"", "\"a\tb\"", ""},
        {"\"\\x41\"", "\"x41\"", ""},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\"", "\"\"\\/\b\f\n\r\"", ""},
        {"\"caf\xC3\xA9\"", "\"caf\xC3\xA9\"", ""},
        // Literals match as prefixes; anything else goes to the number reader.
        {"truex", "true", "x"},
        {"false,", "false", ","},
        {"nul", "0", "nul"},
        {"01.5", "1.5", ""},
        {"+3", "3", ""},
        {".5e1", "5", ""},
        {"0x10", "16", ""},
        {"-", "0", "-"},
        {"}", "0", "}"},
        {"1e400", "inf", ""},
        {"-inf", "-inf", ""},
        {"nan", "nan", ""},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const char* cursor = c.input;
        // The cursor is left just past what was read; the rest column states where that is.
        JsonValue v = parseJsonValue(cursor);
        EXPECT_EQ(dump(v), c.tree);
        EXPECT_STREQ(cursor, c.rest);
    }
}

// parseJson stops after the first value, and the text after it is ignored.
TEST(JsonParse, WholeDocumentIgnoresTrailingText) {
    JsonValue v = parseJson("{\"a\":1} garbage {");
    EXPECT_EQ(dump(v), "{\"a\":1}");
}

// Line and column are 1-based and counted in characters. {"a": "é", "b": [ has 17 characters, so
// it ends at column 18 even though é takes two bytes. A cut-off text reports one past its last
// character, while a stray "}", a comment or a "]" with no value is reported at that character,
// with neither flag set.
TEST(JsonReadEnd, TellsAWholeTextFromACutOffOneAndFromOneTheReadingStopsIn) {
    const struct {
        const char* text;
        bool complete;
        bool cutOff;
        int line;
        int column;
    } cases[] = {
        {"{\"a\": [1, 2], \"b\": \"x\"}\n", true, false, 1, 1},
        {"[1, 2,]", true, false, 1, 1},             // a trailing comma is part of the dialect
        {"{\"a\": \"{[\\\"\"}", true, false, 1, 1}, // brackets and quotes inside a string
        {"{\"entries\": [\n  {\"id\": \"a\"},\n  {\"id\"", false, true, 3, 8},
        {"{\"a\": \"unterminated", false, true, 1, 20},
        {"{\"a\": \"é\", \"b\": [", false, true, 1, 18}, // columns count characters
        {"{\"a\": 1} }", false, false, 1, 10},
        {"{\"a\": 1 // note\n}", false, false, 1, 9},
        {"{\"a\": 1, \"b\": ] }", false, false, 1, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonReadEnd end;
        parseJson(c.text, end);
        EXPECT_EQ(end.complete, c.complete);
        EXPECT_EQ(end.cutOff, c.cutOff);
        if (!c.complete) {
            EXPECT_EQ(end.line, c.line);
            EXPECT_EQ(end.column, c.column);
        }
    }
    // Deep nesting stops the reading where the depth limit cuts it, in linear time.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    JsonReadEnd end;
    parseJson(deep, end);
    EXPECT_FALSE(end.complete);
    EXPECT_FALSE(end.cutOff);
    EXPECT_EQ(end.column, kJsonMaxDepth + 1);
}

// Counts the containers from v down its first elements or members, without recursion.
int nestingDepth(const JsonValue& v, JsonType* innermostChild) {
    int depth = 0;
    const JsonValue* node = &v;
    while (true) {
        const JsonValue* child = nullptr;
        if (node->type == JsonType::Array) {
            if (node->array.size() != 1) break;
            child = &node->array[0];
        } else if (node->type == JsonType::Object) {
            if (node->object.size() != 1) break;
            child = &node->object[0].value;
        } else {
            break;
        }
        ++depth;
        *innermostChild = child->type;
        node = child;
    }
    return depth;
}

TEST(JsonParse, NestingIsBoundedSoHostileInputCannotExhaustTheStack) {
    struct DepthCase {
        const char* name;
        std::string text;
        int expectedDepth;
        size_t expectedConsumed;
    };
    std::string brackets(100000, '[');
    std::string members;
    for (int i = 0; i < 100000; ++i) members += "{\"a\":";
    // Exactly at the limit a well-formed document is read whole; one level more is cut.
    std::string atLimit = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
    std::string overLimit =
        std::string(kJsonMaxDepth + 1, '[') + std::string(kJsonMaxDepth + 1, ']');
    // Arrays consume one character per level and objects five ({"a": is five characters), so both
    // stop after kJsonMaxDepth levels. At the limit the whole text is consumed, but the innermost
    // array is empty, so nestingDepth counts one level fewer.
    const DepthCase cases[] = {
        {"arrays", brackets, kJsonMaxDepth, static_cast<size_t>(kJsonMaxDepth)},
        {"objects", members, kJsonMaxDepth, static_cast<size_t>(kJsonMaxDepth) * 5},
        {"at limit", atLimit, kJsonMaxDepth - 1, atLimit.size()},
        {"over limit", overLimit, kJsonMaxDepth, static_cast<size_t>(kJsonMaxDepth)},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cursor = c.text.c_str();
        JsonValue v = parseJsonValue(cursor);
        EXPECT_EQ(static_cast<size_t>(cursor - c.text.c_str()), c.expectedConsumed);
        JsonType innermost = JsonType::Number;
        EXPECT_EQ(nestingDepth(v, &innermost), c.expectedDepth);
        // Copying and destroying the deepest tree must be as safe as parsing it.
        JsonValue copy = v;
        EXPECT_EQ(copy.type, v.type);
    }
    // The cut-off container reads as Null inside the deepest one that was opened.
    const char* cursor = brackets.c_str();
    JsonValue v = parseJsonValue(cursor);
    JsonType innermost = JsonType::Number;
    nestingDepth(v, &innermost);
    EXPECT_EQ(innermost, JsonType::Null);
}

// Of two "a" keys the first is found, giving 1. Every miss returns a reference to the one object
// jsonNull gives: a missing key, an index that is negative or out of range, or a lookup on the
// wrong kind of value. Chained lookups therefore need no checks in between.
TEST(JsonAccess, LookupsFailToTheSharedNull) {
    JsonValue doc = parseJson("{\"a\":1,\"a\":2,\"arr\":[10,20],\"A\":3}");
    EXPECT_EQ(jsonNumber(jsonGet(doc, "a"), -1), 1);
    EXPECT_TRUE(jsonHas(doc, "A"));
    EXPECT_FALSE(jsonHas(doc, "b"));
    EXPECT_EQ(&jsonGet(doc, "b"), &jsonNull());
    // Key comparison is exact: neither case nor a prefix matches.
    EXPECT_EQ(jsonNumber(jsonGet(doc, "A"), -1), 3);
    EXPECT_EQ(&jsonGet(doc, "ar"), &jsonNull());

    const JsonValue& arr = jsonGet(doc, "arr");
    EXPECT_EQ(jsonNumber(jsonAt(arr, 1), -1), 20);
    EXPECT_EQ(&jsonAt(arr, -1), &jsonNull());
    EXPECT_EQ(&jsonAt(arr, 2), &jsonNull());
    EXPECT_EQ(&jsonAt(doc, 0), &jsonNull());
    EXPECT_EQ(&jsonGet(arr, "a"), &jsonNull());
    EXPECT_EQ(&jsonGet(jsonAt(arr, 0), "a"), &jsonNull());
    EXPECT_EQ(&jsonGet(jsonGet(jsonGet(doc, "x"), "y"), "z"), &jsonNull());
    EXPECT_EQ(jsonNull().type, JsonType::Null);
}

// None of the getters converts between kinds: 1 is no bool, "5" is no number, true is no int, null
// is no float and 1 is no string.
TEST(JsonAccess, NoKindCountsAsAnother) {
    JsonValue doc = parseJson("{\"one\":1,\"five\":\"5\",\"t\":true,\"s\":\"x\",\"n\":null}");
    EXPECT_FALSE(jsonBool(jsonGet(doc, "one"), false));
    EXPECT_TRUE(jsonBool(jsonGet(doc, "t"), false));
    EXPECT_EQ(jsonNumber(jsonGet(doc, "five"), 7), 7);
    EXPECT_EQ(jsonInt(jsonGet(doc, "t"), 7), 7);
    EXPECT_EQ(jsonFloat(jsonGet(doc, "n"), 2.5f), 2.5f);
    EXPECT_EQ(jsonString(jsonGet(doc, "one"), "dflt"), "dflt");
    EXPECT_EQ(jsonString(jsonGet(doc, "s"), "dflt"), "x");
}

// Fractions truncate toward zero, and values past the int32 range, infinities included, clamp to
// its ends. nan or a string gives the default 42.
TEST(JsonAccess, IntTruncatesTowardZeroAndSaturates) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"2.7", 2},
        {"-1.5", -1},
        {"1920.9", 1920},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"1e10", 2147483647},
        {"-1e10", -2147483647 - 1},
        {"inf", 2147483647},
        {"-inf", -2147483647 - 1},
        {"nan", 42},
        {"\"3\"", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsonInt(parseJson(c.text), 42), c.expected);
    }
}

// Values past float's range become infinities of the same sign, and nan passes through rather than
// giving the default.
TEST(JsonAccess, FloatNarrowsAndSaturatesToInfinity) {
    EXPECT_EQ(jsonFloat(parseJson("0.25"), 0), 0.25f);
    EXPECT_EQ(jsonFloat(parseJson("1e300"), 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(jsonFloat(parseJson("-1e300"), 0), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(jsonFloat(parseJson("nan"), 0)));
}

} // namespace
} // namespace velmora
