// Bounds on a shader text before it reaches the driver. A driver's compiler inlines every call,
// so a long chain of small functions costs it memory far beyond the text's size (a megabyte of
// chained one-line functions can take all the memory of the machine); the text is refused
// instead, as browsers' shader translators refuse call stacks deeper than a few hundred.
//
// A light scan of the GLSL text: comments are skipped, "#line" directives followed, function
// definitions found at the top level and the calls inside their bodies taken by name (overloads
// share one name, macros are not expanded). Recursion is left to the driver to refuse.
//
// Does not: compile, talk to GL or print. Pure text functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The whole text handed to the driver for one stage: an effect's file with its shared code and
// the shader-toy wrapping.
constexpr size_t kMaxShaderTextBytes = 2 * 1024 * 1024;
// Functions on the longest chain of calls, the outermost one counted: a function that calls no
// other is 1 deep. The main() of the player's shader-toy wrapping is not counted.
constexpr int kMaxShaderCallDepth = 64;

// A function of the text and the place of its name, on the text's own "#line" numbering
// (1-based; "#line L S" sets the number of the next line and the source string).
struct ShaderFunction {
    std::string name;
    int line = 1;
    int column = 1;
    int source = 0;
    // Defined before the first "#line" of a text that has one: the player's own wrapping, which
    // numbers the author's code from there on.
    bool wrapping = false;
};

// The longest chain of calls of the text, outermost function first; each calls the next. Its
// length is the depth; empty when the text defines no function.
using ShaderCallChain = std::vector<ShaderFunction>;

ShaderCallChain longestCallChain(std::string_view text);

// "" when the text is within both limits; otherwise the reason, written as a driver's log line
// ("S:L(C): error: ...") so that it reads and places like any other compile error. A chain too
// deep is placed at its function that is one past the limit deep: the call to cut is in it. Only
// an outermost function of the wrapping is left out of the count (one level, so a text cannot
// hide a chain behind "#line" directives of its own).
std::string shaderLimitError(std::string_view text);

} // namespace velmora
