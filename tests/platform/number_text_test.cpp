// The number reader every text format goes through: the C library's strtod grammar in the "C"
// locale, with the same result on every system (some C libraries read neither hexadecimal nor
// inf and nan).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/number_text.h"

namespace velmora {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NumberText, ReadsTheStrtodGrammar) {
    struct Case {
        const char* text;
        double value;
        int length;
        bool outOfRange;
    };
    const Case cases[] = {
        // Decimals, correctly rounded.
        {"0.1", 0.1, 3, false},
        {"-1.5e3x", -1500.0, 6, false},
        {"  +2.5,", 2.5, 6, false},
        {"\t\n.5", 0.5, 4, false},
        {"7.", 7.0, 2, false},
        {"1e", 1.0, 1, false},
        {"1e+", 1.0, 1, false},
        {"1.5E+2", 150.0, 6, false},
        {"01.5", 1.5, 4, false},
        {"2.2250738585072014e-308", 2.2250738585072014e-308, 23, false},
        {"1.7976931348623157e308", 1.7976931348623157e308, 22, false},
        {"9007199254740993", 9007199254740992.0, 16, false},
        // Hexadecimal, with and without a binary exponent.
        {"0x10", 16.0, 4, false},
        {"-0X1p3", -8.0, 6, false},
        {"0x1.8p1", 3.0, 7, false},
        {"0x.8", 0.5, 4, false},
        {"0xg", 0.0, 1, false},
        {"0x", 0.0, 1, false},
        // Infinity and not-a-number, any letter case.
        {"inf", kInf, 3, false},
        {"-Infinity", -kInf, 9, false},
        {"infinite", kInf, 3, false},
        // Out of range: infinity when too large, zero or a subnormal when too small.
        {"1e400", kInf, 5, true},
        {"-1e400", -kInf, 6, true},
        {"1e-400", 0.0, 6, true},
        {"4.9e-324", 4.9e-324, 8, true},
        {"2.2250738585072011e-308", 2.2250738585072011e-308, 23, true},
        {"0x1p-1074", 4.9e-324, 9, false},
        // No number at all.
        {"", 0.0, 0, false},
        {"-", 0.0, 0, false},
        {".", 0.0, 0, false},
        {"+-1", 0.0, 0, false},
        {"--1", 0.0, 0, false},
        {"x1", 0.0, 0, false},
        {"in", 0.0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberText n = readNumber(c.text);
        EXPECT_EQ(n.value, c.value);
        EXPECT_EQ(std::signbit(n.value), std::signbit(c.value));
        EXPECT_EQ(n.length, c.length);
        EXPECT_EQ(n.outOfRange, c.outOfRange);
    }
}

TEST(NumberText, ReadsNotANumberWithItsSign) {
    struct Case {
        const char* text;
        int length;
        bool negative;
    };
    const Case cases[] = {
        {"nan", 3, false},         {"NaN,", 3, false}, {"-nan", 4, true},
        {"nan(0x7ff)", 10, false}, {"nan(", 3, false}, {"nanx", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NumberText n = readNumber(c.text);
        EXPECT_TRUE(std::isnan(n.value));
        EXPECT_EQ(std::signbit(n.value), c.negative);
        EXPECT_EQ(n.length, c.length);
    }
}

} // namespace
} // namespace velmora
