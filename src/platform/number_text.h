// Reading a number from text the same way on every system: the C library's strtod grammar in
// the "C" locale (leading white space, a sign, decimal or 0x-hexadecimal digits with an optional
// exponent, inf, infinity, nan, nan(...)), correctly rounded. The C libraries differ here: some
// read neither hexadecimal nor inf and nan, and some follow the process's locale.
//
// Does not: allocate, or look at anything past the number.
#pragma once

namespace velmora {

struct NumberText {
    double value = 0.0;
    // How many characters the number took; 0 when the text does not start with one.
    int length = 0;
    // The magnitude is beyond a double's range (value is then +-infinity, or 0 or a subnormal
    // for a number too small), as strtod reports with ERANGE. A hexadecimal subnormal is exact
    // and in range.
    bool outOfRange = false;
};

NumberText readNumber(const char* text);

} // namespace velmora
