/*
 * Tests loadGlApi with a fake loader that records each name asked for and returns a non-null
 * address for all names but one chosen one. kExpectedOrder lists the fetch order. tableSlots
 * expands VELMORA_GL_ENTRY_POINTS to read the loaded table back in declaration order. The tests
 * check that lookups follow that order, that loading stops at the first missing name with that
 * slot and all later ones null, and that a failed reload clears slots an earlier load filled. The
 * globals outlive each test, so every test resets them first.
 */
#include "gpu/gl_api.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The order in which the player fetches its entry points.
const char* const kExpectedOrder[] = {
    "glCreateShader",
    "glShaderSource",
    "glCompileShader",
    "glGetShaderiv",
    "glGetShaderInfoLog",
    "glCreateProgram",
    "glAttachShader",
    "glLinkProgram",
    "glGetProgramiv",
    "glGetProgramInfoLog",
    "glGetActiveUniform",
    "glUseProgram",
    "glDeleteShader",
    "glDeleteProgram",
    "glGetUniformLocation",
    "glUniform1f",
    "glUniform1i",
    "glUniform2f",
    "glUniform3f",
    "glUniform4f",
    "glGenVertexArrays",
    "glBindVertexArray",
    "glDeleteVertexArrays",
    "glGenBuffers",
    "glBindBuffer",
    "glDeleteBuffers",
    "glBufferData",
    "glEnableVertexAttribArray",
    "glVertexAttribPointer",
    "glGenFramebuffers",
    "glBindFramebuffer",
    "glDeleteFramebuffers",
    "glFramebufferTexture2D",
    "glCheckFramebufferStatus",
    "glActiveTexture",
    "glMapBufferRange",
    "glUnmapBuffer",
    "glGetUniformfv",
    "glGetUniformiv",
    "glGenSamplers",
    "glDeleteSamplers",
    "glSamplerParameteri",
    "glBindSampler",
    "glGenerateMipmap",
};
// The count comes from the list itself, so the loops and the fake addresses follow any change to
// it.
constexpr size_t kEntryCount = sizeof(kExpectedOrder) / sizeof(kExpectedOrder[0]);

// A fake driver: records every lookup and hands out a distinct address per name, except for
// the one entry point it pretends not to have.
std::vector<std::string> gRequested;
std::string gMissing;
// One byte more than there are entries, so each lookup in a load gets its own address.
char gAddresses[kEntryCount + 1];

void* fakeLoader(const char* name) {
    gRequested.emplace_back(name);
    if (gMissing == name) return nullptr;
    // The n-th lookup gets &gAddresses[n], from 1 up to kEntryCount, all distinct and non-null.
    // The modulo keeps the index inside the array.
    return &gAddresses[gRequested.size() % (kEntryCount + 1)];
}

// The table's slots in declaration order, as (name, address) pairs.
std::vector<std::pair<std::string, void*>> tableSlots(const GlApi& api) {
    std::vector<std::pair<std::string, void*>> slots;
// Each entry point macro call gives (type, name); #name becomes the slot's label and api.name its
// loaded address.
#define VELMORA_TEST_COLLECT(type, name)                                                           \
    slots.emplace_back(#name, reinterpret_cast<void*>(api.name));
    VELMORA_GL_ENTRY_POINTS(VELMORA_TEST_COLLECT)
#undef VELMORA_TEST_COLLECT
    return slots;
}

TEST(GlApiTest, FetchesEveryEntryPointInTableOrder) {
    gRequested.clear();
    gMissing.clear();
    GlApi api;
    ASSERT_TRUE(loadGlApi(api, fakeLoader));

    ASSERT_EQ(gRequested.size(), kEntryCount);
    auto slots = tableSlots(api);
    ASSERT_EQ(slots.size(), kEntryCount);
    for (size_t i = 0; i < kEntryCount; ++i) {
        SCOPED_TRACE(kExpectedOrder[i]);
        EXPECT_EQ(gRequested[i], kExpectedOrder[i]);
        EXPECT_EQ(slots[i].first, kExpectedOrder[i]);
        EXPECT_NE(slots[i].second, nullptr);
    }
}

TEST(GlApiTest, StopsAtTheFirstMissingEntryPoint) {
    // These are the first, a middle and the last entry, so failure is tried at both ends of the
    // table.
    const size_t missingIndexes[] = {0, 10, kEntryCount - 1};
    for (size_t missing : missingIndexes) {
        SCOPED_TRACE(kExpectedOrder[missing]);
        gRequested.clear();
        gMissing = kExpectedOrder[missing];
        GlApi api;
        EXPECT_FALSE(loadGlApi(api, fakeLoader));

        // The missing name itself is asked for, which is why the count is missing + 1, and then
        // nothing more is.
        EXPECT_EQ(gRequested.size(), missing + 1) << "lookups went on after the missing one";
        auto slots = tableSlots(api);
        for (size_t i = 0; i < slots.size(); ++i) {
            SCOPED_TRACE(slots[i].first);
            if (i < missing) {
                EXPECT_NE(slots[i].second, nullptr);
            } else {
                EXPECT_EQ(slots[i].second, nullptr);
            }
        }
    }
    // Cleared so that later tests find every name.
    gMissing.clear();
}

TEST(GlApiTest, ReloadingClearsEntriesOfAnEarlierLoad) {
    gRequested.clear();
    gMissing.clear();
    GlApi api;
    ASSERT_TRUE(loadGlApi(api, fakeLoader));
    // The reload fails at the very first lookup, yet every slot filled by the first load must come
    // back null.
    gMissing = "glCreateShader";
    EXPECT_FALSE(loadGlApi(api, fakeLoader));
    for (const auto& slot : tableSlots(api)) {
        SCOPED_TRACE(slot.first);
        EXPECT_EQ(slot.second, nullptr);
    }
    gMissing.clear();
}

} // namespace
} // namespace velmora
