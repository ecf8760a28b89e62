#include "platform/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool mayBelongToNumber(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '+' || c == '-' || c == '(' || c == ')' || c == '_';
}

// The end of the characters a number could take from `p`: from_chars must not read past the
// terminating NUL, and a long text after the number must not cost anything.
const char* scanEnd(const char* p) {
    while (mayBelongToNumber(*p)) ++p;
    return p;
}

} // namespace

NumberText readNumber(const char* text) {
    NumberText out;
    if (text == nullptr) return out;
    const char* p = text;
    while (isSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // from_chars takes a minus sign itself; a second sign is no number.
    if (*p == '-' || *p == '+') return out;

    const char* last = scanEnd(p);
    double magnitude = 0.0;
    std::from_chars_result result{p, std::errc::invalid_argument};
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                     (isHexDigit(p[2]) || (p[2] == '.' && isHexDigit(p[3])));
    if (hex) {
        result = std::from_chars(p + 2, last, magnitude, std::chars_format::hex);
    } else {
        result = std::from_chars(p, last, magnitude, std::chars_format::general);
    }
    if (result.ec == std::errc::invalid_argument) return out;
    if (result.ec == std::errc::result_out_of_range) {
        out.outOfRange = true;
        // Too large or too small: strtod's HUGE_VAL or zero. Only a negative exponent makes a
        // number too small.
        const char* e = p;
        const auto isExponent = [hex](char c) {
            return hex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
        };
        while (e < result.ptr && !isExponent(*e)) ++e;
        const bool smallExponent = e < result.ptr && e[1] == '-';
        magnitude = smallExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (!hex && magnitude != 0.0 && std::fabs(magnitude) < DBL_MIN) {
        // A decimal this small is never held exactly (a subnormal's exact decimal form runs to
        // hundreds of digits), and strtod reports the lost digits as a range error.
        out.outOfRange = true;
    }
    out.value = negative ? -magnitude : magnitude;
    out.length = static_cast<int>(result.ptr - text);
    return out;
}

} // namespace velmora
