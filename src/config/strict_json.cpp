/*
 * Checks and parses JSON strictly, recording where every value and key begins and the first error
 * with its line and column. One Reader walks the text by index, and advance keeps a 1-based line
 * and character column in step with every consumed byte. value dispatches on the first character
 * to object, array, string, number or literal, and containers recurse through value one level
 * deeper. Each method returns false at the first failure and every caller returns at once, so the
 * stored message describes the innermost problem. parseStrictJson skips a UTF-8 byte-order mark,
 * reads one value and allows only whitespace after it.
 */
#include "config/strict_json.h"

#include <cctype>
#include <cstdlib>

#include "platform/number_text.h"

namespace velmora {

namespace {

struct Reader {
    explicit Reader(const std::string& source) : text(source) {}

    // Held by reference: the source string must outlive the Reader.
    const std::string& text;
    size_t at = 0;
    // The position of the byte at `at`, kept only by advance, so every forward move that should
    // count must go through it.
    JsonPos pos;
    std::string error;
    JsonPos errorAt;

    bool atEnd() const { return at >= text.size(); }
    // Past the end peek yields NUL, which no branch of the grammar accepts, so callers can peek
    // without checking atEnd first.
    char peek() const { return atEnd() ? '\0' : text[at]; }

    // Must not be called at the end; callers advance only after peek showed an expected character.
    // Columns count characters: a two-byte UTF-8 letter adds one.
    void advance() {
        const unsigned char c = static_cast<unsigned char>(text[at++]);
        if (c == '\n') {
            ++pos.line;
            pos.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            // A UTF-8 continuation byte belongs to the character before it.
            ++pos.column;
        }
    }

    // Keeps only the first message and its position and always returns false, so callers can
    // return its result directly.
    bool fail(const std::string& message) {
        if (error.empty()) {
            error = message;
            errorAt = pos;
        }
        return false;
    }

    void skipSpace() {
        while (!atEnd()) {
            const char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
            advance();
        }
    }

    // A comment is a common slip in a hand-written file: name it rather than the bad character.
    bool failHere(const char* expected) {
        // Example: at "// note" the error names comments instead of reporting "unexpected '/'".
        if (peek() == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*'))
            return fail("comments are not allowed in JSON");
        if (atEnd()) return fail(std::string("unexpected end of file; expected ") + expected);
        return fail(std::string("unexpected '") + describe(peek()) + "'; expected " + expected);
    }

    static std::string describe(char c) {
        // Bytes below 0x20 are named rather than printed; any other byte is printed on its own.
        if (static_cast<unsigned char>(c) < 0x20) return "control character";
        return std::string(1, c);
    }

    bool literal(const char* word, JsonValue& out, JsonType type, bool value) {
        size_t n = 0;
        while (word[n] != '\0') ++n;
        // value picks the literal by its first letter, so a misspelling such as "nul" fails here
        // at the 'n' with "unexpected 'n'; expected a value". A remaining text shorter than the
        // word never compares equal.
        if (text.compare(at, n, word) != 0) return failHere("a value");
        for (size_t i = 0; i < n; ++i) advance();
        out.type = type;
        out.boolValue = value;
        return true;
    }

    bool string(std::string& out) {
        if (peek() != '"') return failHere("'\"'");
        advance();
        for (;;) {
            if (atEnd()) return fail("unterminated string");
            const char c = peek();
            if (c == '"') {
                advance();
                return true;
            }
            // Raw control bytes, a literal newline included, are rejected inside strings.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                out.push_back(c);
                advance();
                continue;
            }
            advance();
            const char e = peek();
            static const char kEscapes[] = "\"\\/bfnrt";
            static const char kMeaning[] = "\"\\/\b\f\n\r\t";
            bool known = false;
            // The table stops at its NUL, so a backslash at the very end (where peek gives NUL)
            // matches nothing and falls through to the invalid-escape error.
            for (int i = 0; kEscapes[i] != '\0'; ++i) {
                if (e == kEscapes[i]) {
                    out.push_back(kMeaning[i]);
                    known = true;
                }
            }
            if (known) {
                advance();
                continue;
            }
            if (e != 'u') return fail("invalid escape in string");
            advance();
            for (int i = 0; i < 4; ++i) {
                if (!std::isxdigit(static_cast<unsigned char>(peek())))
                    return fail("\\u needs four hexadecimal digits");
                advance();
            }
            // The escape is checked but not decoded; it becomes one '?'.
            out.push_back('?');
        }
    }

    bool number(JsonValue& out) {
        const size_t begin = at;
        if (peek() == '-') advance();
        // A leading zero takes no more digits: in "01" the number ends after the 0, and the '1'
        // then fails in the caller, for example as "expected ',' or ']'".
        if (peek() == '0') {
            advance();
        } else if (peek() >= '1' && peek() <= '9') {
            while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
        } else {
            return fail("invalid number");
        }
        if (peek() == '.') {
            advance();
            // A fraction or exponent needs at least one digit, so "1." and "1e" are invalid.
            if (!std::isdigit(static_cast<unsigned char>(peek()))) return fail("invalid number");
            while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-') advance();
            if (!std::isdigit(static_cast<unsigned char>(peek()))) return fail("invalid number");
            while (std::isdigit(static_cast<unsigned char>(peek()))) advance();
        }
        out.type = JsonType::Number;
        // Only the checked span is converted, from its own NUL-terminated copy, so the conversion
        // cannot run into what follows.
        out.number = readNumber(text.substr(begin, at - begin).c_str()).value;
        return true;
    }

    bool value(JsonValue& out, JsonPositions& where, int depth) {
        skipSpace();
        where.at = pos;
        const char c = peek();
        if (c == '{' || c == '[') {
            // depth counts the containers around this value. The top-level container is at 0, so a
            // container that would open at 512 fails.
            if (depth >= kJsonMaxDepth) return fail("nesting deeper than 512 levels");
            return c == '{' ? object(out, where, depth) : array(out, where, depth);
        }
        if (c == '"') {
            out.type = JsonType::String;
            return string(out.string);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        if (c == 't') return literal("true", out, JsonType::Bool, true);
        if (c == 'f') return literal("false", out, JsonType::Bool, false);
        if (c == 'n') return literal("null", out, JsonType::Null, false);
        return failHere("a value");
    }

    bool object(JsonValue& out, JsonPositions& where, int depth) {
        out.type = JsonType::Object;
        advance();
        skipSpace();
        if (peek() == '}') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') {
                // An empty object has already returned above, so a '}' here can only follow a
                // comma.
                if (peek() == '}' && !out.object.empty()) return fail("trailing comma before '}'");
                if (std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_')
                    return fail("object keys must be quoted strings");
                return failHere("a quoted key");
            }
            where.keyAt.push_back(pos);
            // keyAt, object and items grow together, so index i of each refers to the same member,
            // even when parsing stops inside it.
            out.object.emplace_back();
            where.items.emplace_back();
            if (!string(out.object.back().key)) return false;
            skipSpace();
            if (peek() != ':') return failHere("':' after the key");
            advance();
            if (!value(out.object.back().value, where.items.back(), depth + 1)) return false;
            skipSpace();
            if (peek() == ',') {
                advance();
                continue;
            }
            if (peek() == '}') {
                advance();
                return true;
            }
            return failHere("',' or '}'");
        }
    }

    bool array(JsonValue& out, JsonPositions& where, int depth) {
        out.type = JsonType::Array;
        advance();
        skipSpace();
        if (peek() == ']') {
            advance();
            return true;
        }
        for (;;) {
            skipSpace();
            // Reached with ']' only after a comma, since an empty array has already returned
            // above.
            if (peek() == ']') return fail("trailing comma before ']'");
            out.array.emplace_back();
            where.items.emplace_back();
            if (!value(out.array.back(), where.items.back(), depth + 1)) return false;
            skipSpace();
            if (peek() == ',') {
                advance();
                continue;
            }
            if (peek() == ']') {
                advance();
                return true;
            }
            return failHere("',' or ']'");
        }
    }
};

} // namespace

StrictJson parseStrictJson(const std::string& text) {
    StrictJson result;
    Reader reader(text);
    // A byte-order mark is not JSON, but editors on Windows write one; it is not worth an error.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) reader.at = 3;
    bool ok = reader.value(result.root, result.positions, 0);
    if (ok) {
        reader.skipSpace();
        // Only whitespace may follow the value; anything else fails with "expected the end of the
        // file".
        if (!reader.atEnd()) ok = reader.failHere("the end of the file");
    }
    result.ok = ok;
    // error and errorAt are copied only on failure; on success they keep what StrictJson starts
    // with.
    if (!ok) {
        result.error = reader.error;
        result.errorAt = reader.errorAt;
    }
    return result;
}

} // namespace velmora
