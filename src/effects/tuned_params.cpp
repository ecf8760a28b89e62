/*
 * Holds fixed uniform tables for three effect types and sends them to a program. tunedUniformsFor
 * picks a table by the exact type string, and applyTunedUniforms walks that table row by row,
 * choosing a setter by each row's kind. The tables are static arrays, so a TunedTable only points
 * into them and nothing is copied or allocated per frame. A type with no table gives count 0, so
 * applying it sends nothing.
 */
#include "effects/tuned_params.h"

#include "gpu/uniforms.h"

namespace velmora {

namespace {

// Single-letter aliases keep each table row on one short line; they exist only inside this file.
constexpr TunedKind F = TunedKind::Float;
constexpr TunedKind I = TunedKind::Int;
constexpr TunedKind V3 = TunedKind::Vec3;
constexpr TunedKind V4 = TunedKind::Vec4;

// One uniform per line, in the order they are sent.
// clang-format off
const TunedUniform ceruleanDreams[] = {
    {"uIterations", F, {100.0f}},
    {"uNoiseFreq1", F, {3.0f}},
    {"uNoiseFreq2", F, {6.2f}},
    {"uNoiseFreq3", F, {1.2f}},
    {"uNoiseFreq4", F, {6.0f}},
    {"uNoiseTimeScale", F, {0.5f}},
    {"uTunnelRadius", F, {0.15f}},
    {"uTunnelMin", F, {0.01f}},
    {"uTimeDepthSpeed", F, {1.0f}},
    {"uRotationSpeed", F, {1.1f}},
    {"uRotationPhaseY", F, {11.0f}},
    {"uRotationPhaseZ", F, {33.0f}},
    {"uBubbleTimeScale", F, {0.3f}},
    {"uBubbleRadius", F, {0.2f}},
    {"uBubbleMin", F, {0.02f}},
    {"uOctaveStart", F, {3.0f}},
    {"uOctaveEnd", F, {50.0f}},
    {"uOctaveGrowth", F, {2.0f}},
    {"uWarpAmount", F, {0.8f}},
    {"uRadialRadius", F, {2.5f}},
    {"uRadialNegativeWeight", F, {0.1f}},
    {"uStepBase", F, {0.015f}},
    {"uStepDivisor", F, {3.0f}},
    {"uSafeStepMin", F, {0.02f}},
    {"uColorBandScale", F, {0.5f}},
    {"uColorPhase", V4, {3.0f, 2.0f, 1.0f, 0.0f}},
    {"uColorPhaseScale", F, {0.4f}},
    {"uHighlightColor", V4, {3.0f, 2.0f, 1.0f, 0.0f}},
    {"uTunnelGlow", F, {0.1f}},
    {"uBubbleGlow", F, {0.4f}},
    {"uExposure", F, {4000000.0f}},
};

// Int rows store whole numbers as floats, and applyTunedUniforms casts them: 9.0f is sent as 9.
// Vec3 rows fill three of the four floats, and the fourth stays 0.
const TunedUniform cables[] = {
    {"uCableCount", I, {9.0f}},
    {"uMaxSteps", I, {128.0f}},
    {"uTransitionDelay", F, {3.0f}},
    {"uTransitionPeriod", F, {4.0f}},
    {"uTransitionAmount", F, {1.0f}},
    {"uTwistSpeed", F, {0.35f}},
    {"uYRepeat", F, {2.0f}},
    {"uAngleMultiplier", F, {4.0f}},
    {"uCableRadius", F, {3.0f}},
    {"uCableThickness", F, {0.06f}},
    {"uRadiusBase", F, {0.5f}},
    {"uRadiusVariance", F, {0.25f}},
    {"uPulseAmount", F, {0.2f}},
    {"uMarchScale", F, {0.5f}},
    {"uMaxDistance", F, {25.0f}},
    {"uCameraDistance", F, {8.5f}},
    {"uFocalLength", F, {1.5f}},
    {"uWarmColor", V3, {1.0f, 0.5f, 0.2f}},
    {"uCoolColor", V3, {0.2f, 0.6f, 1.0f}},
    {"uCoolIntensity", F, {2.5f}},
    {"uAccentColor", V3, {10.0f, 0.0f, 0.0f}},
    {"uAccentPower", F, {10.0f}},
    {"uDiffusePower", F, {3.0f}},
    {"uSpecularPower", F, {20.0f}},
    {"uSpecularIntensity", F, {2.5f}},
    {"uAoStrength", F, {30.0f}},
    {"uAoIntensity", F, {0.5f}},
    {"uFogDensity", F, {0.01f}},
    {"uGamma", F, {0.454545f}},
};

// The same uniform name, such as uMaxSteps, may appear in several tables; each table is sent only
// to its own type's program.
const TunedUniform blueMass[] = {
    {"uMaxSteps", I, {100.0f}},
    {"uMaxDistance", F, {100.0f}},
    {"uSurfaceDistance", F, {0.01f}},
    {"uTwistAmount", F, {0.1f}},
    {"uFlowSpeed", F, {0.1f}},
    {"uYOffset", F, {0.3f}},
    {"uGyroidScale1", F, {5.23f}},
    {"uGyroidScale2", F, {10.76f}},
    {"uGyroidThickness", F, {0.03f}},
    {"uGyroidBias1", F, {1.4f}},
    {"uGyroidBias2", F, {0.3f}},
    {"uSubtractStrength", F, {1.5f}},
    {"uDistanceScale", F, {0.95f}},
    {"uNormalEpsilon", F, {0.02f}},
    {"uCameraOrbitSpeed", F, {0.1f}},
    {"uCameraPitchAmount", F, {1.0f}},
    {"uCameraRollOffset", F, {0.0f}},
    {"uCameraDistance", F, {-0.03f}},
    {"uFocalLength", F, {0.8f}},
    {"uBackgroundIntensity", F, {2.0f}},
    {"uFlameFrequency1", F, {10.0f}},
    {"uFlameFrequency2", F, {7.0f}},
    {"uFlameFrequency3", F, {6.0f}},
    {"uFogNear", F, {0.0f}},
    {"uFogFar", F, {7.0f}},
    {"uSurfaceContrast", F, {2.0f}},
    {"uMaskWidth", F, {0.1f}},
    {"uCrackBaseWidth", F, {-0.02f}},
    {"uCrackNormalWidth", F, {0.04f}},
    {"uCrackScale1", F, {5.76f}},
    {"uCrackScale2", F, {4.76f}},
    {"uCrackSpeed1", F, {0.1f}},
    {"uCrackSpeed2", F, {0.05f}},
    {"uCrackIntensity", F, {20.0f}},
    {"uCrackPulse", F, {3.0f}},
    {"uGlowScale", F, {3.76f}},
    {"uGlowSpeed", F, {1.0f}},
    {"uHeightGlowDepth", F, {2.0f}},
    {"uBlueColor", V3, {0.1f, 0.4f, 1.0f}},
    {"uHeightColor", V3, {0.1f, 0.4f, 1.0f}},
};

// clang-format on

template <size_t N> TunedTable tableOf(const TunedUniform (&items)[N]) {
    // N is deduced from the array itself, so adding or removing a row changes the count without
    // any other edit.
    return TunedTable{items, N};
}

} // namespace

// The comparison is exact, so "Cables" or "blue mass" gets the empty table; the lookup relies on
// callers passing the lowercased type.
TunedTable tunedUniformsFor(std::string_view type) {
    if (type == "ceruleandreams") return tableOf(ceruleanDreams);
    if (type == "cables") return tableOf(cables);
    if (type == "bluemass") return tableOf(blueMass);
    // The default TunedTable has null items and count 0, so the loop in applyTunedUniforms does
    // not run.
    return {};
}

// The header says these tuned values are sent before the params uniforms, so a value written later
// from the params replaces the one sent here.
void applyTunedUniforms(GLuint program, std::string_view type) {
    TunedTable table = tunedUniformsFor(type);
    for (size_t i = 0; i < table.count; ++i) {
        const TunedUniform& u = table.items[i];
        const float* v = u.value;
        switch (u.kind) {
        case TunedKind::Float:
            setUniformFloat(program, u.name, v[0]);
            break;
        case TunedKind::Int:
            // The cast truncates toward zero; the Int rows hold whole numbers, so nothing is lost.
            setUniformInt(program, u.name, static_cast<int32_t>(v[0]));
            break;
        case TunedKind::Vec3:
            // value[3] is ignored for Vec3 rows.
            setUniformVec3(program, u.name, v[0], v[1], v[2]);
            break;
        case TunedKind::Vec4:
            setUniformVec4(program, u.name, v[0], v[1], v[2], v[3]);
            break;
        }
    }
}

} // namespace velmora
