/*
 * Scans a GLSL text for how deeply its function calls nest, and turns a text that is too long or a
 * chain that is too deep into an error line shaped like a driver's. tokenize keeps only
 * identifiers and the five characters that shape functions, tracking line, column and source
 * string through comments and "#line" directives. readFunctions walks those tokens at the top
 * level, keeps one entry per function name and resolves the names each body calls.
 * longestCallChain runs a depth-first search over that call graph and follows each function's
 * deepest callee. shaderLimitError checks the byte size before any of this runs.
 */
#include "gpu/shader_limits.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// ---------------------------------------------------------------------------------------------
// Types

struct Token {
    // A view into the scanned text, so tokens are only usable while that text lives.
    std::string_view text; // an identifier, or one character of punctuation
    bool identifier = false;
    // line and column are 1-based on the text's own "#line" numbering; source is the string number
    // of the last "#line L S" read, 0 before any.
    int line = 1;
    int column = 1;
    int source = 0;
    // True for tokens read before the first "#line"; longestCallChain uses it to mark functions of
    // the wrapping.
    bool beforeLineDirective = false;
};

struct Function {
    std::string_view name;
    // Points into the token vector readFunctions was given; overloads and redefinitions share one
    // Function, so this stays the first definition's name.
    const Token* at = nullptr; // the name of its first definition
    // Indices into the same function vector, one per call site found, repeats kept.
    std::vector<uint32_t> calls;
};

// ---------------------------------------------------------------------------------------------
// Internal helpers

bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads a decimal number at `i` of the directive; false when there is none.
bool readNumber(std::string_view line, size_t& i, int& value) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
    long long n = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
        // Digits past this bound are still consumed but no longer added, so the number stops
        // growing instead of overflowing the long long.
        if (n < 1000000000) n = n * 10 + (line[i] - '0');
        ++i;
    }
    value = static_cast<int>(n);
    return true;
}

// The identifiers and the punctuation that shapes functions: ( ) { } ;. Everything else
// (numbers, operators, preprocessor lines) is passed over.
// `numbered` tells whether the text has a "#line" directive.
std::vector<Token> tokenize(std::string_view text, bool& numbered) {
    std::vector<Token> tokens;
    numbered = false;
    int line = 1;
    int source = 0;
    size_t lineStart = 0;
    bool lineHasCode = false; // a '#' is a directive only as the first thing on its line
    size_t i = 0;
    // Every newline goes through here, including those inside block comments and continued
    // directives, so lineStart stays right for the next token's column.
    auto newline = [&](size_t at) {
        ++line;
        lineStart = at + 1;
        lineHasCode = false;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            newline(i);
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i < text.size() &&
                   !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
                if (text[i] == '\n') newline(i);
                ++i;
            }
            // When the comment never closes, i stays at the end of the text instead of moving two
            // past it.
            i = i < text.size() ? i + 2 : i;
        } else if (c == '#' && !lineHasCode) {
            size_t end = i;
            while (end < text.size() && text[end] != '\n') {
                // A backslash before a newline continues the directive onto the next line; that
                // newline is counted by the loop below, not here.
                if (text[end] == '\\' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
                ++end;
            }
            const std::string_view directive = text.substr(i + 1, end - i - 1);
            for (size_t k = i; k < end; ++k)
                if (text[k] == '\n') newline(k);
            size_t k = 0;
            while (k < directive.size() && (directive[k] == ' ' || directive[k] == '\t')) ++k;
            int number = 0;
            int string = source;
            if (directive.substr(k, 4) == "line" &&
                (k + 4 >= directive.size() || !isIdentifierChar(directive[k + 4]))) {
                k += 4;
                if (readNumber(directive, k, number)) {
                    readNumber(directive, k, string);
                    // The line after the directive takes the number given.
                    line = number - 1;
                    source = string;
                    numbered = true;
                }
            }
            // i is left on the directive's newline (or the end), so the main loop's newline branch
            // counts it and turns number - 1 into number.
            i = end;
        } else if (isIdentifierStart(c)) {
            const size_t start = i;
            while (i < text.size() && isIdentifierChar(text[i])) ++i;
            tokens.push_back(Token{text.substr(start, i - start), true, line,
                                   static_cast<int>(start - lineStart) + 1, source, !numbered});
            lineHasCode = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < text.size() && (isIdentifierChar(text[i]) || text[i] == '.')) ++i;
            lineHasCode = true;
        } else {
            if (c == '(' || c == ')' || c == '{' || c == '}' || c == ';')
                tokens.push_back(Token{text.substr(i, 1), false, line,
                                       static_cast<int>(i - lineStart) + 1, source, !numbered});
            // Any other visible character, such as an operator, counts as code, so a later '#' on
            // the same line is not read as a directive.
            if (c != ' ' && c != '\t' && c != '\r') lineHasCode = true;
            ++i;
        }
    }
    return tokens;
}

bool is(const Token& token, char c) {
    return !token.identifier && token.text[0] == c;
}

// The index of the token closing the bracket opened at `open`; tokens.size() when it never closes.
size_t closing(const std::vector<Token>& tokens, size_t open, char up, char down) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (is(tokens[i], up)) ++depth;
        // Only brackets of the kind asked for change the depth; the first closing bracket that
        // brings it back to zero ends the search.
        if (is(tokens[i], down) && --depth == 0) return i;
    }
    return tokens.size();
}

// Function definitions at the top level and, by name, what each body calls.
std::vector<Function> readFunctions(const std::vector<Token>& tokens) {
    std::vector<Function> functions;
    std::unordered_map<std::string_view, uint32_t> index;
    // Gives the index for a name and adds an empty Function the first time the name is seen, so
    // every overload of a name maps to one entry.
    auto functionOf = [&](std::string_view name) {
        const auto found = index.emplace(name, static_cast<uint32_t>(functions.size()));
        if (found.second) functions.push_back(Function{name, nullptr, {}});
        return found.first->second;
    };
    // Calls are collected as (caller, name) pairs and resolved only after every definition is
    // known, so a call to a function defined further down still links; names never defined here,
    // such as built-ins and constructors, are dropped.
    std::vector<std::pair<uint32_t, std::string_view>> calls;
    size_t i = 0;
    while (i < tokens.size()) {
        if (is(tokens[i], '{')) { // a struct or an interface block
            i = closing(tokens, i, '{', '}') + 1;
            continue;
        }
        // Only an identifier directly followed by '(' can start a definition; anything else at the
        // top level is stepped over one token at a time.
        const bool named = tokens[i].identifier && i + 1 < tokens.size() && is(tokens[i + 1], '(');
        if (!named) {
            ++i;
            continue;
        }
        const size_t close = closing(tokens, i + 1, '(', ')');
        // An unclosed '(' gives close == tokens.size(), and i then moves past the end, which ends
        // the loop.
        if (close + 1 >= tokens.size() || !is(tokens[close + 1], '{')) {
            i = close + 1; // a prototype, or a layout qualifier
            continue;
        }
        const uint32_t f = functionOf(tokens[i].text);
        if (functions[f].at == nullptr) functions[f].at = &tokens[i];
        const size_t end = closing(tokens, close + 1, '{', '}');
        // k + 1 < end keeps tokens[k + 1] inside the body, so the closing brace is never read as
        // part of a call.
        for (size_t k = close + 2; k + 1 < end; ++k)
            if (tokens[k].identifier && is(tokens[k + 1], '('))
                calls.emplace_back(f, tokens[k].text);
        i = end + 1;
    }
    for (const auto& call : calls) {
        const auto callee = index.find(call.second);
        if (callee != index.end()) functions[call.first].calls.push_back(callee->second);
    }
    return functions;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

ShaderCallChain longestCallChain(std::string_view text) {
    bool numbered = false;
    const std::vector<Token> tokens = tokenize(text, numbered);
    const std::vector<Function> functions = readFunctions(tokens);
    // Depth first without recursion: a chain may be as long as the text allows.
    enum : uint8_t { Unseen, Open, Done };
    constexpr uint32_t kNone = UINT32_MAX;
    std::vector<uint8_t> state(functions.size(), Unseen);
    // depth[f] counts the functions on the longest chain that starts at f, f included; a function
    // that calls nothing stays at 1.
    std::vector<int> depth(functions.size(), 1);
    std::vector<uint32_t> deepestCallee(functions.size(), kNone);
    auto take = [&](uint32_t caller, uint32_t callee) {
        // Only a strictly deeper callee replaces the current one, so among callees of equal depth
        // the first one followed is kept.
        if (depth[callee] + 1 <= depth[caller]) return;
        depth[caller] = depth[callee] + 1;
        deepestCallee[caller] = callee;
    };
    struct Frame {
        uint32_t function;
        size_t next;
    };
    std::vector<Frame> stack;
    for (uint32_t root = 0; root < functions.size(); ++root) {
        if (state[root] != Unseen) continue;
        state[root] = Open;
        stack.push_back(Frame{root, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const std::vector<uint32_t>& calls = functions[top.function].calls;
            if (top.next == calls.size()) {
                const uint32_t done = top.function;
                state[done] = Done;
                stack.pop_back();
                if (!stack.empty()) take(stack.back().function, done);
                continue;
            }
            const uint32_t callee = calls[top.next++];
            if (state[callee] == Unseen) {
                state[callee] = Open;
                stack.push_back(Frame{callee, 0});
            } else if (state[callee] == Done) {
                // A callee already finished through another caller has its final depth and is not
                // walked again.
                take(top.function, callee);
            } // Open: recursion, which the driver refuses on its own
        }
    }
    uint32_t outermost = kNone;
    for (uint32_t f = 0; f < functions.size(); ++f)
        if (outermost == kNone || depth[f] > depth[outermost]) outermost = f;
    ShaderCallChain chain;
    // Following deepestCallee from there yields depth[outermost] functions. Example: main calls a,
    // a calls b, b calls nothing; the depths are 3, 2 and 1, and the chain is main, a, b.
    for (uint32_t f = outermost; f != kNone; f = deepestCallee[f]) {
        const Token& at = *functions[f].at;
        chain.push_back(ShaderFunction{std::string(functions[f].name), at.line, at.column,
                                       at.source, numbered && at.beforeLineDirective});
    }
    return chain;
}

std::string shaderLimitError(std::string_view text) {
    if (text.size() > kMaxShaderTextBytes)
        return "0:1(1): error: the shader text is " + std::to_string(text.size()) +
               " bytes, more than the limit of " + std::to_string(kMaxShaderTextBytes);
    const ShaderCallChain chain = longestCallChain(text);
    const size_t limit = static_cast<size_t>(kMaxShaderCallDepth);
    // Only the chain's first function can be excused, and only one level.
    const size_t wrapping = !chain.empty() && chain.front().wrapping ? 1 : 0;
    if (chain.size() - wrapping <= limit) return std::string();
    // Chain index j is size - j deep, so this is the function exactly limit + 1 deep, and never
    // the excused one, since size - wrapping > limit. Example: 70 functions with no wrapping gives
    // chain[5], which is 65 deep.
    const ShaderFunction& past = chain[chain.size() - limit - 1];
    std::string error = std::to_string(past.source) + ":" + std::to_string(past.line) + "(" +
                        std::to_string(past.column) + "): error: calls from " + past.name +
                        " nest " + std::to_string(limit + 1) +
                        " functions deep, more than the limit of " + std::to_string(limit);
    // The longest length is added only when it differs from limit + 1; in the example above it
    // reads "is 70 deep".
    if (chain.size() - wrapping > limit + 1)
        error += " (the longest chain, from " + chain[wrapping].name + ", is " +
                 std::to_string(chain.size() - wrapping) + " deep)";
    return error;
}

} // namespace velmora
