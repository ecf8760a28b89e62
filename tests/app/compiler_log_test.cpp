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
