// Stands in for a test program that cannot run on this system: one test, skipped with the
// reason. The build gives the suite's name and the reason.
#include <gtest/gtest.h>

TEST(VELMORA_SKIPPED_SUITE, NotOnThisSystem) {
    GTEST_SKIP() << VELMORA_SKIP_REASON;
}
