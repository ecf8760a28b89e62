// The bounds on a shader text before the driver sees it: the longest call chain found by the
// light scan, the error written in a driver's log form, and every shader the project ships
// passing with a wide margin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gpu/shader_limits.h"

namespace velmora {
namespace {

// f0 calls nothing, f<i> calls f<i-1>; main calls the last one.
std::string chainOf(int functions) {
    std::string text = "#version 330 core\nout vec4 c;\nfloat f0(float x) { return x; }\n";
    for (int i = 1; i < functions; ++i)
        text += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) +
                "(x) + 1.0; }\n";
    text += "void main() { c = vec4(f" + std::to_string(functions - 1) + "(0.0)); }\n";
    return text;
}

TEST(ShaderLimits, TheLongestCallChainCountsFunctionsByName) {
    struct Case {
        const char* what;
        std::string text;
        int depth;
        const char* outermost;
        int line;
        int column;
        int source;
    };
    const Case cases[] = {
        {"no function", "#version 330 core\nuniform float x;\n", 0, "", 1, 1, 0},
        {"main alone", "void main() { gl_FragColor = vec4(1.0); }", 1, "main", 1, 6, 0},
        {"a chain of three under main", chainOf(3), 4, "main", 6, 6, 0},
        {"constructors and built-ins are not functions of the text",
         "float a(float x) { return sin(x) + float(1); }\nvoid main() { vec4 v = vec4(a(1.0)); }",
         2, "main", 2, 6, 0},
        {"the deepest of two branches",
         "void a() {}\nvoid b() { a(); }\nvoid c() { b(); }\nvoid main() { a(); c(); }", 4, "main",
         4, 6, 0},
        {"overloads share their name",
         "float g(float x) { return x; }\nfloat g(vec2 v) { return h(v.x); }\n"
         "float h(float x) { return x; }\nvoid main() { g(1.0); }",
         3, "main", 4, 6, 0},
        {"calls in comments and prototypes do not count",
         "float a();\n/* a(); b(); */\nfloat b() { return 1.0; } // a();\n"
         "float a() { return b(); }\nvoid main() { a(); }",
         3, "main", 5, 6, 0},
        {"structs and layout qualifiers are not functions",
         "struct S { float x; };\nlayout(location = 0) out vec4 c;\nvoid main() { c = vec4(1.0); }",
         1, "main", 3, 6, 0},
        {"recursion is left to the driver, and ends",
         "float a(float x) { return b(x); }\nfloat b(float x) { return a(x); }\n", 2, "a", 1, 7, 0},
        {"#line directives set the place, the next line taking the number",
         "#version 330 core\n#line 1 1\nvoid helper() {}\n#line 7 0\nvoid main() { helper(); }\n",
         2, "main", 7, 6, 0},
        {"the shared code of a pass is source string 1",
         "#line 1 1\nvoid a() {}\nvoid b() { a(); }\nvoid c() { b(); }\n#line 1 0\nvoid d() {}\n",
         3, "c", 3, 6, 1},
        {"a directive continued on the next line keeps the numbering",
         "#define TWICE(x) \\\n  (2.0 * (x))\nvoid main() {}\n", 1, "main", 3, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShaderCallChain chain = longestCallChain(c.text);
        ASSERT_EQ(chain.size(), static_cast<size_t>(c.depth));
        if (chain.empty()) continue;
        EXPECT_EQ(chain[0].name, c.outermost);
        EXPECT_EQ(chain[0].line, c.line);
        EXPECT_EQ(chain[0].column, c.column);
        EXPECT_EQ(chain[0].source, c.source);
    }
    // The chain itself, each function calling the next.
    const ShaderCallChain branches = longestCallChain(
        "void a() {}\nvoid b() { a(); }\nvoid c() { b(); }\nvoid main() { a(); c(); }");
    std::vector<std::string> names;
    for (const ShaderFunction& f : branches) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"main", "c", "b", "a"}));
}

TEST(ShaderLimits, ADeepChainOrAHugeTextIsRefusedNamingTheLimit) {
    const std::string limit = std::to_string(kMaxShaderCallDepth);
    EXPECT_EQ(shaderLimitError(chainOf(kMaxShaderCallDepth - 1)), "");
    // Placed at the function one past the limit deep: here main itself.
    EXPECT_EQ(shaderLimitError(chainOf(kMaxShaderCallDepth)),
              "0:" + std::to_string(kMaxShaderCallDepth + 3) + "(6): error: calls from main nest " +
                  std::to_string(kMaxShaderCallDepth + 1) +
                  " functions deep, more than the limit of " + limit);
    // The text that took a driver's compiler all the memory of a machine: 20,000 functions.
    // f<limit> (on line limit + 3) is the first one past the limit.
    EXPECT_EQ(shaderLimitError(chainOf(20000)),
              "0:" + std::to_string(kMaxShaderCallDepth + 3) + "(7): error: calls from f" + limit +
                  " nest " + std::to_string(kMaxShaderCallDepth + 1) +
                  " functions deep, more than the limit of " + limit +
                  " (the longest chain, from main, is 20001 deep)");

    // The main() of a shader-toy wrapping, before the first #line, is the player's: not counted.
    // A text's own #line directives hide one level at most.
    auto wrapped = [](int functions) {
        std::string common = "float f0() { return 1.0; }\n";
        for (int i = 1; i < functions; ++i)
            common +=
                "float f" + std::to_string(i) + "() { return f" + std::to_string(i - 1) + "(); }\n";
        return "#version 330 core\nvoid mainImage(out vec4 c, in vec2 p);\n"
               "void main() { vec4 c; mainImage(c, vec2(0.0)); }\n#line 1 1\n" +
               common + "#line 1 0\nvoid mainImage(out vec4 c, in vec2 p) { c = vec4(f" +
               std::to_string(functions - 1) + "()); }\n";
    };
    EXPECT_EQ(shaderLimitError(wrapped(kMaxShaderCallDepth - 1)), "");
    EXPECT_EQ(shaderLimitError(wrapped(kMaxShaderCallDepth)),
              "0:1(6): error: calls from mainImage nest " +
                  std::to_string(kMaxShaderCallDepth + 1) +
                  " functions deep, more than the limit of " + limit);
    EXPECT_NE(shaderLimitError(chainOf(kMaxShaderCallDepth + 1) + "#line 1 0\n"), "");
    EXPECT_NE(shaderLimitError(chainOf(20000) + "#line 1 0\n"), "");
    EXPECT_NE(shaderLimitError("#line 1 0\n" + chainOf(kMaxShaderCallDepth)), "");

    std::string huge = "void main() {}\n";
    huge.append(kMaxShaderTextBytes - huge.size(), ' ');
    EXPECT_EQ(shaderLimitError(huge), "");
    huge += ' ';
    EXPECT_EQ(shaderLimitError(huge),
              "0:1(1): error: the shader text is " + std::to_string(kMaxShaderTextBytes + 1) +
                  " bytes, more than the limit of " + std::to_string(kMaxShaderTextBytes));
}

// Hostile texts end and name nothing outside themselves.
TEST(ShaderLimits, MalformedTextsAreScannedWithoutFault) {
    const char* const texts[] = {
        "",
        "(",
        ")",
        "{",
        "}",
        "void main(",
        "void main() {",
        "void main() { a(",
        "/* never closed",
        "#line",
        "#line 99999999999999999999 9",
        "a(b(c(d(",
        "}}}{{{",
        "void main() {}}}} void f() { main(); }",
        "#\\",
        "\"",
        "x(){y(){z(){}}}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_LE(longestCallChain(text).size(), 3u);
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> shadersUnder(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".frag" || ext == ".vert" || ext == ".glsl") files.push_back(e.path().string());
    }
    return files;
}

// Every shader of the default show, the starter, the benchmarks and the test fixtures, with its
// folder's shared code in front as it is compiled, is far inside both limits.
TEST(ShaderLimits, EveryShaderOfTheProjectPassesWithAWideMargin) {
    std::vector<std::string> files;
    for (const char* dir : {"/shows", "/templates", "/bench/shows", "/tests/fixtures"}) {
        const std::vector<std::string> more = shadersUnder(std::string(VELMORA_SOURCE_DIR) + dir);
        files.insert(files.end(), more.begin(), more.end());
    }
    ASSERT_GT(files.size(), 40u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string common = readAll(file.substr(0, file.rfind('/')) + "/common.glsl");
        const std::string text = common + readAll(file);
        EXPECT_LE(longestCallChain(text).size(), static_cast<size_t>(kMaxShaderCallDepth / 8));
        EXPECT_LE(text.size(), kMaxShaderTextBytes / 64);
    }
}

} // namespace
} // namespace velmora
