/*
 * Checks the strict JSON reader three ways. Malformed text must fail with a message and the
 * 1-based line and column of the first character that breaks the grammar. Valid text must yield
 * the value tree plus a parallel tree of source positions. Very deep nesting must fail with a
 * depth error. Each case calls parseStrictJson on its own and reads ok, error, errorAt, root and
 * positions from the returned StrictJson.
 */
#include "config/strict_json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(StrictJson, ReportsTheFirstSpotThatIsNotJson) {
    struct Case {
        const char* text;
        int line;
        int column;
        const char* error;
    };
    // Errors point where the reader gave up, not always at the cause. In {"a": 1,} the closing
    // brace at column 9 is flagged, not the comma at 8. An unterminated string is reported one
    // column past its last character.
    const Case cases[] = {
        {"{\"a\": 1,}", 1, 9, "trailing comma before '}'"},
        {"[1, 2,\n ]", 2, 2, "trailing comma before ']'"},
        {"{\"a\" 1}", 1, 6, "unexpected '1'; expected ':' after the key"},
        {"{\n  // note\n  \"a\": 1\n}", 2, 3, "comments are not allowed in JSON"},
        {"{\"a\": 1 /* x */}", 1, 9, "comments are not allowed in JSON"},
        {"{a: 1}", 1, 2, "object keys must be quoted strings"},
        {"{\"a\": tru}", 1, 7, "unexpected 't'; expected a value"},
        {"{\"a\": 01}", 1, 8, "unexpected '1'; expected ',' or '}'"},
        {"{\"a\": 1.}", 1, 9, "invalid number"},
        {"{\"a\": \"x}", 1, 10, "unterminated string"},
        {"{\"a\": \"\\q\"}", 1, 9, "invalid escape in string"},
        {"{\"a\": 1} x", 1, 10, "unexpected 'x'; expected the end of the file"},
        {"{\"a\": [1, 2}", 1, 12, "unexpected '}'; expected ',' or ']'"},
        {"{\"a\":", 1, 6, "unexpected end of file; expected a value"},
        {"", 1, 1, "unexpected end of file; expected a value"},
        // Columns count characters, not bytes: "é" is two bytes.
        {"{\"é\": 1,}", 1, 9, "trailing comma before '}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StrictJson doc = parseStrictJson(c.text);
        EXPECT_FALSE(doc.ok);
        EXPECT_EQ(doc.error, c.error);
        EXPECT_EQ(doc.errorAt.line, c.line);
        EXPECT_EQ(doc.errorAt.column, c.column);
    }
}

TEST(StrictJson, ReadsValidFilesWithThePlacesOfKeysAndValues) {
    const StrictJson doc = parseStrictJson("\xEF\xBB\xBF{\n  \"a\": [1, -2.5e1, true],\n"
                                           "  \"b\": {\"c\": \"x\\ny\\u00e9\", \"d\": null}\n}\n");
    ASSERT_TRUE(doc.ok) << doc.error;
    const JsonValue& a = jsonGet(doc.root, "a");
    ASSERT_EQ(a.array.size(), 3u);
    EXPECT_DOUBLE_EQ(a.array[1].number, -25.0);
    EXPECT_TRUE(a.array[2].boolValue);
    // \u escapes read as '?', as in the forgiving reader.
    EXPECT_EQ(jsonString(jsonGet(jsonGet(doc.root, "b"), "c"), ""), "x\ny?");
    EXPECT_EQ(jsonGet(jsonGet(doc.root, "b"), "d").type, JsonType::Null);

    ASSERT_EQ(doc.positions.keyAt.size(), 2u);
    EXPECT_EQ(doc.positions.keyAt[1].line, 3);
    EXPECT_EQ(doc.positions.keyAt[1].column, 3);
    const JsonPositions& b = doc.positions.items[1];
    EXPECT_EQ(b.at.column, 8);
    EXPECT_EQ(b.keyAt[1].column, 28);
    EXPECT_EQ(doc.positions.items[0].items[2].at.column, 20);
}

// The depth limit trips before the reader reaches the end of the input, so the error is about
// nesting rather than an unexpected end of file.
TEST(StrictJson, DeepNestingStopsInsteadOfExhaustingTheStack) {
    const std::string deep(100000, '[');
    const StrictJson doc = parseStrictJson(deep);
    EXPECT_FALSE(doc.ok);
    EXPECT_EQ(doc.error, "nesting deeper than 512 levels");
}

} // namespace
} // namespace velmora
