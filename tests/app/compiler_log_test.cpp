#include <gtest/gtest.h>

#include "app/show_check.h"

namespace velmora {
namespace {

TEST(CompilerLog, ReadsTheFormatsOfTheCommonDrivers) {
    struct Case {
        const char* log;
        std::vector<CompilerMessage> expected;
    };
    const Case cases[] = {
        {"0:12(5): error: `x' undeclared\n0:3(1): warning: unused\n",
         {{12, 5, true, "`x' undeclared"}, {3, 1, false, "unused"}}},
        {"0(7) : error C1008: undefined variable \"x\"\n",
         {{7, 0, true, "undefined variable \"x\""}}},
        {"ERROR: 0:9: 'x' : undeclared identifier\nERROR: 1 compilation errors.\n",
         {{9, 0, true, "'x' : undeclared identifier"}}},
        {"\nsomething went wrong\nand more\n", {{0, 0, true, "something went wrong"}}},
        // Mesa lists the candidates of a call as errors of their own, indented: they belong to
        // the message before them, so two mistakes stay two messages.
        {"0:4(14): error: no matching function for call to `f(float)'; candidates are:\n"
         "0:4(14): error:    float f(vec2)\n"
         "0:4(14): error:    float f(vec3)\n"
         "0:9(2): error: `y' undeclared\n",
         {{4, 14, true,
           "no matching function for call to `f(float)'; candidates are: float f(vec2); float "
           "f(vec3)"},
          {9, 2, true, "`y' undeclared"}}},
        // An indented line of no known format follows up the message before it; before any
        // message it is dropped like other unknown lines.
        {"  preamble\n0(7) : error C1008: undefined variable \"x\"\n    (in main)\n",
         {{7, 0, true, "undefined variable \"x\"; (in main)"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const std::vector<CompilerMessage> got = parseCompilerLog(c.log);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.expected[i].line);
            EXPECT_EQ(got[i].column, c.expected[i].column);
            EXPECT_EQ(got[i].error, c.expected[i].error);
            EXPECT_EQ(got[i].text, c.expected[i].text);
        }
    }
}

} // namespace
} // namespace velmora
