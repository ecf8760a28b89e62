/*
 * Checks the preset uniform tables returned by tunedUniformsFor for each effect type: which type
 * names have a table and how many entries it holds, that names are unique and start with 'u', that
 * Int entries are whole numbers, and the kind and four components of chosen entries. findTuned
 * searches a table's items by name.
 */
#include "effects/tuned_params.h"

#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// This is a linear scan over items[0..count). It returns nullptr when no name matches, so callers
// assert before dereferencing.
const TunedUniform* findTuned(const TunedTable& table, const std::string& name) {
    for (size_t i = 0; i < table.count; ++i) {
        if (name == table.items[i].name) return &table.items[i];
    }
    return nullptr;
}

TEST(TunedUniforms, OnlyTheThreeLowercaseTypesHaveTables) {
    struct Case {
        const char* type;
        size_t count;
    };
    // The match is exact: a capital letter or a trailing space gives count 0, as do an unknown
    // type and the empty name.
    const Case cases[] = {{"ceruleandreams", 31}, {"cables", 29},  {"bluemass", 40}, {"Cables", 0},
                          {"cables ", 0},         {"rotozoom", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(tunedUniformsFor(c.type).count, c.count);
    }
}

TEST(TunedUniforms, EntriesAreUniqueAndIntegersAreWhole) {
    for (const char* type : {"ceruleandreams", "cables", "bluemass"}) {
        SCOPED_TRACE(type);
        TunedTable table = tunedUniformsFor(type);
        std::set<std::string> names;
        for (size_t i = 0; i < table.count; ++i) {
            const TunedUniform& u = table.items[i];
            EXPECT_TRUE(names.insert(u.name).second) << "duplicate " << u.name;
            EXPECT_EQ(u.name[0], 'u') << u.name;
            if (u.kind == TunedKind::Int) {
                // An Int entry still keeps its value in a float slot, so equality with its floor
                // means it has no fractional part.
                EXPECT_EQ(u.value[0], std::floor(u.value[0])) << u.name;
            }
        }
    }
}

TEST(TunedUniforms, KindsFollowTheShaderDeclarations) {
    struct Case {
        const char* type;
        const char* name;
        TunedKind kind;
        // Components a kind does not use are expected to be zero, for example v1..v3 of every Int
        // and Float case.
        float v0, v1, v2, v3;
    };
    const Case cases[] = {
        {"cables", "uMaxSteps", TunedKind::Int, 128, 0, 0, 0},
        {"cables", "uCableCount", TunedKind::Int, 9, 0, 0, 0},
        {"cables", "uGamma", TunedKind::Float, 0.454545f, 0, 0, 0},
        {"cables", "uAccentColor", TunedKind::Vec3, 10, 0, 0, 0},
        {"bluemass", "uMaxSteps", TunedKind::Int, 100, 0, 0, 0},
        {"bluemass", "uCameraDistance", TunedKind::Float, -0.03f, 0, 0, 0},
        {"ceruleandreams", "uColorPhase", TunedKind::Vec4, 3, 2, 1, 0},
        {"ceruleandreams", "uHighlightColor", TunedKind::Vec4, 3, 2, 1, 0},
        {"ceruleandreams", "uExposure", TunedKind::Float, 4000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.name);
        const TunedUniform* u = findTuned(tunedUniformsFor(c.type), c.name);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->kind, c.kind);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so a literal such as 0.454545f
        // matches the stored float.
        EXPECT_FLOAT_EQ(u->value[0], c.v0);
        EXPECT_FLOAT_EQ(u->value[1], c.v1);
        EXPECT_FLOAT_EQ(u->value[2], c.v2);
        EXPECT_FLOAT_EQ(u->value[3], c.v3);
    }
}

} // namespace
} // namespace velmora
