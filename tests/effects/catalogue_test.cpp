// How effect types find their shader files. The shader pack loads once per process, so every
// test here shares one show, built on first use: a disk tree (its shader folder spelled
// "Shaders", as on the system it was written on) and a pack beside it.
#include "effects/catalogue.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/shader_pack.h"
#include "resources/temp_tree.h"

namespace velmora {
namespace {

// Folder names match the type in any letter case. The text types share Text and overlayer borrows
// starfields, while the other types shown come back lowercased, and an empty type gives an empty
// folder.
TEST(CatalogueTables, FolderNamesBuiltinNamesCpuOnlyTypesAndGlitchStyles) {
    const std::pair<const char*, const char*> folders[] = {
        {"overlayer", "starfields"},  {"Rotozoom", "rotozoom"},   {"ROTOZOOMBASIC", "rotozoom"},
        {"lowerthird", "Text"},       {"CreditRoll", "Text"},     {"shapetext", "Text"},
        {"Starfields", "starfields"}, {"Plasma_FX", "plasma_fx"}, {"", ""},
    };
    for (const auto& [type, folder] : folders) {
        SCOPED_TRACE(type);
        EXPECT_EQ(effectFolderName(type), folder);
    }

    struct Builtin {
        const char* type;
        const char* ext;
        const char* name;
    };
    // Built-in names match the type in any letter case but the extension only exactly, so .FRAG
    // and .glsl give nothing. Creditroll borrows the LowerThird vertex shader, and a type with no
    // entry gives an empty string.
    const Builtin builtins[] = {
        {"Rotozoom", ".vert", "OldSchoolRotozoom.vert"},
        {"rotozoombasic", ".frag", "BasiclRotozoom.frag"},
        {"overlayer", ".frag", "Overlayer.frag"},
        {"creditroll", ".vert", "LowerThird.vert"},
        {"SHAPETEXT", ".frag", "ShapeText.frag"},
        {"rotozoom", ".glsl", ""},
        {"rotozoom", ".FRAG", ""},
        {"plasma", ".frag", ""},
    };
    for (const Builtin& b : builtins) {
        SCOPED_TRACE(std::string(b.type) + b.ext);
        EXPECT_EQ(builtinShaderNames(b.type, b.ext), b.name);
    }

    // CPU-only types match whole names in any letter case. Rotatingcubes and neon fail, so a
    // longer or shorter name does not count.
    for (const char* type : {"neon_text", "ChainEffect5Lines", "DYNAMICSPLIT", "rotatingcube"}) {
        EXPECT_TRUE(isCpuOnlyType(type)) << type;
    }
    for (const char* type : {"", "neon", "rotatingcubes", "rotozoom"}) {
        EXPECT_FALSE(isCpuOnlyType(type)) << type;
    }

    // Known styles map in any letter case to their shader base names. An empty, unknown or plain
    // vhs or glitch style falls back to Glitch.
    const std::pair<const char*, const char*> styles[] = {
        {"VHSTape", "GlitchVHSTape"},
        {"rain", "GlitchRain"},
        {"CRTTUBE", "CRTTube"},
        {"sw", "GlitchSW"},
        {"RetroBN", "GlitchRetroBN"},
        {"chromaticaberration", "GlitchChromaticAberration"},
        {"", "Glitch"},
        {"vhs", "Glitch"},
        {"glitch", "Glitch"},
    };
    for (const auto& [style, base] : styles) {
        SCOPED_TRACE(style);
        EXPECT_EQ(glitchStyleBase(style), base);
    }
}

// Two resource roots sit under one show: the show's own assets, spelled Shaders, and
// DemoSceneResources with lowercase shaders. Beside them is a pack holding folders neither root
// has. Expected paths spell folders and files as the catalogue names them, not as written here,
// for instance text on disk against Text in the results.
struct CatalogueShow {
    TempTree tree;
    std::string base;

    CatalogueShow() {
        base = tree.path("Show");
        const std::vector<std::pair<std::string, std::string>> disk = {
            {"assets/Shaders/rotozoom/OldSchoolRotozoom.vert", "v"},
            {"assets/Shaders/rotozoom/OldSchoolRotozoom.frag", "f"},
            {"assets/Shaders/text/lowerthird.vert", "v"},
            {"assets/Shaders/text/LowerThird.frag", "f"},
            {"assets/Shaders/text/ShapeText.frag", "f"},
            {"assets/Shaders/bloom/Glow.frag", "f"},
            {"assets/Shaders/bloom/BufferA.frag", "f"},
            {"assets/Shaders/feedback/BufferA.frag", "f"},
            {"assets/Shaders/extras/Feedback.frag", "f"},
            {"assets/Shaders/extras/Plasma.frag", "f"},
            {"assets/Shaders/extras/BufferA.frag", "f"},
            {"assets/Shaders/shadertoy/Shadertoy.frag", "f"},
            {"assets/Shaders/shadertoy/vert.glsl", "v"},
            {"assets/Shaders/wave/wave.glsl", "f"},
            {"assets/Shaders/framebuffer/Main.frag", "f"},
            {"assets/Shaders/common/Fullscreen.vert", "v"},
            {"assets/Shaders/glitch/GlitchRain.frag", "f"},
            {"assets/Shaders/glitch/GlitchRain.vert", "v"},
            {"assets/Shaders/glitch/GlitchPixel.frag", "f"},
            {"DemoSceneResources/assets/shaders/glitch/Glitch.frag", "f"},
            {"DemoSceneResources/assets/shaders/glitch/Glitch.vert", "v"},
            {"DemoSceneResources/assets/shaders/glitch/GlitchVHSTape.frag", "f"},
            {"DemoSceneResources/assets/shaders/starfields/Overlayer.frag", "f"},
        };
        // File contents are one-letter placeholders; the tests compare paths only.
        for (const auto& [rel, text] : disk) tree.write("Show/" + rel, text);
        // The pack adds packfx and packlist, which no disk root has, and a Lonely.frag two folders
        // deep that the lonely case finds by searching subfolders.
        tree.write("Show/shaders.pak", handBuiltPack({
                                           {"packfx/PackFx.frag", "f"},
                                           {"packfx/PackFx.vert", "v"},
                                           {"packlist/BufferA.frag", "f"},
                                           {"packlist/Zeta.frag", "f"},
                                           {"deep/nested/Lonely.frag", "f"},
                                       }));
        ::testing::internal::CaptureStdout();
        // Standard output is captured around the load and discarded, keeping whatever the loader
        // prints out of the test log.
        initShaderPack(base);
        ::testing::internal::GetCapturedStdout();
    }
};

const CatalogueShow& show() {
    // The show is built on the first call from any test and then shared, so the pack is loaded
    // against this one show. The tree lives until the process ends.
    static const CatalogueShow instance;
    return instance;
}

// Paths under the show; "@" stands for the DemoSceneResources root.
std::string at(const std::string& rel) {
    // An empty expectation stays empty, so cases that expect no path compare against an empty
    // string rather than the show folder.
    if (rel.empty()) return rel;
    // For example, "@assets/shaders/glitch" becomes the show base followed by
    // /DemoSceneResources/assets/shaders/glitch.
    if (rel[0] == '@') return show().base + "/DemoSceneResources/" + rel.substr(1);
    return show().base + "/" + rel;
}

// Order matters here. The glitch style step starts from the paths the first step chose, which is
// why a style whose folder has no vertex shader keeps the one found for glitch.
EffectSpec resolved(const std::string& type, const JsonValue& params = JsonValue()) {
    EffectSpec spec;
    spec.type = type;
    spec.baseDir = show().base;
    spec.params = params;
    resolveShaderPaths(spec);
    resolveGlitchStyle(spec);
    return spec;
}

TEST(ResolveShaderPaths, EveryKindOfEffectFindsItsFiles) {
    // This is the shared full-screen vertex shader that types without a vertex shader of their own
    // fall back to.
    const std::string common = "assets/shaders/common/Fullscreen.vert";
    struct Case {
        const char* type;
        std::string vert;
        std::string frag;
        std::string bufferA;
    };
    // Each case lists vertex, fragment and BufferA paths before at() expands them. Comparison is
    // by exact string, so spelling matters: wave's file is written wave.glsl but expected as
    // Wave.glsl, nothing gets only the common vertex shader, and an empty type gets no paths at
    // all.
    const Case cases[] = {
        {"Rotozoom", "assets/shaders/rotozoom/OldSchoolRotozoom.vert",
         "assets/shaders/rotozoom/OldSchoolRotozoom.frag", ""},
        // No built-in files in the folder: the listing gives the folder's first shader.
        {"rotozoombasic", common, "assets/shaders/rotozoom/OldSchoolRotozoom.frag", ""},
        {"creditroll", "assets/shaders/Text/LowerThird.vert", "assets/shaders/Text/LowerThird.frag",
         ""},
        {"shapetext", common, "assets/shaders/Text/ShapeText.frag", ""},
        {"overlayer", common, "@assets/shaders/starfields/Overlayer.frag", ""},
        // Named candidates fail; the listing skips BufferA.frag and finds Glow.frag.
        {"bloom", common, "assets/shaders/bloom/Glow.frag", "assets/shaders/bloom/BufferA.frag"},
        // The folder holds only a second pass: the main shader comes from the subfolder search.
        {"feedback", common, "assets/shaders/extras/Feedback.frag",
         "assets/shaders/feedback/BufferA.frag"},
        // No folder at all: found in a subfolder, with the BufferA beside it.
        {"plasma", common, "assets/shaders/extras/Plasma.frag",
         "assets/shaders/extras/BufferA.frag"},
        {"shadertoy", "assets/shaders/shadertoy/vert.glsl",
         "assets/shaders/shadertoy/Shadertoy.frag", ""},
        {"wave", common, "assets/shaders/wave/Wave.glsl", ""},
        {"framebuffer", common, "assets/shaders/framebuffer/Main.frag", ""},
        // A folder only in the pack maps through the first root.
        {"packfx", "@assets/shaders/packfx/packfx.vert", "@assets/shaders/packfx/Packfx.frag", ""},
        // Pack listings come back lowercased; buffera.frag is still a second pass.
        {"packlist", common, "@assets/shaders/packlist/zeta.frag",
         "@assets/shaders/packlist/BufferA.frag"},
        {"lonely", common, "assets/shaders/deep/nested/lonely.frag", ""},
        {"glitch", "@assets/shaders/glitch/glitch.vert", "@assets/shaders/glitch/Glitch.frag", ""},
        {"nothing", common, "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // All three paths are checked for every case, so a stray BufferA or vertex path fails as
        // surely as a wrong fragment shader.
        const EffectSpec spec = resolved(c.type);
        EXPECT_EQ(spec.vertexPath, at(c.vert));
        EXPECT_EQ(spec.fragmentPath, at(c.frag));
        EXPECT_EQ(spec.bufferAPath, at(c.bufferA));
    }
}

// These helpers build JSON values field by field, without going through a parser.
JsonValue text(const char* value) {
    JsonValue v;
    v.type = JsonType::String;
    v.string = value;
    return v;
}

JsonValue number(double value) {
    JsonValue v;
    v.type = JsonType::Number;
    v.number = value;
    return v;
}

// Members keep their given order, duplicates included; the first-style case relies on two style
// members in a row.
JsonValue object(std::vector<JsonMember> members) {
    JsonValue v;
    v.type = JsonType::Object;
    v.object = std::move(members);
    return v;
}

TEST(ResolveGlitchStyle, StyleFilesComeFromTheFirstFolderHoldingThem) {
    struct Case {
        const char* name;
        JsonValue params;
        std::string vert;
        std::string frag;
    };
    // Lowercase glitch.vert is the spelling resolveShaderPaths gives for the glitch type. Cases
    // expecting it show that the style step left the vertex path as found, while Glitch.vert shows
    // the step set it again. A number under style counts as no style, even with a string style
    // after it.
    const Case cases[] = {
        {"style in another letter case", object({{"style", text("VHSTape")}}),
         "@assets/shaders/glitch/Glitch.vert", "@assets/shaders/glitch/GlitchVHSTape.frag"},
        {"style with its own vertex shader", object({{"style", text("rain")}}),
         "assets/shaders/glitch/GlitchRain.vert", "assets/shaders/glitch/GlitchRain.frag"},
        {"no vertex shader in that folder keeps the found one", object({{"style", text("PIXEL")}}),
         "@assets/shaders/glitch/glitch.vert", "assets/shaders/glitch/GlitchPixel.frag"},
        {"known style without files", object({{"style", text("crttube")}}),
         "@assets/shaders/glitch/glitch.vert", "@assets/shaders/glitch/Glitch.frag"},
        {"unknown style", object({{"style", text("wobble")}}), "@assets/shaders/glitch/Glitch.vert",
         "@assets/shaders/glitch/Glitch.frag"},
        {"no style", object({}), "@assets/shaders/glitch/Glitch.vert",
         "@assets/shaders/glitch/Glitch.frag"},
        {"the first style decides, and a number is no style",
         object({{"style", number(5)}, {"style", text("rain")}}),
         "@assets/shaders/glitch/Glitch.vert", "@assets/shaders/glitch/Glitch.frag"},
        {"params not an object", text("rain"), "@assets/shaders/glitch/glitch.vert",
         "@assets/shaders/glitch/Glitch.frag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EffectSpec spec = resolved("glitch", c.params);
        EXPECT_EQ(spec.vertexPath, at(c.vert));
        EXPECT_EQ(spec.fragmentPath, at(c.frag));
    }
}

// Every case starts from kept.vert and kept.frag, so any rewrite shows. The type matches in any
// letter case, while a missing or non-object params leaves both paths alone, as does any other
// type.
TEST(ResolveGlitchStyle, ActsOnlyOnGlitchWithAnObject) {
    struct Case {
        const char* type;
        JsonValue params;
        bool changes;
    };
    const Case cases[] = {
        {"GLITCH", object({{"style", text("rain")}}), true},
        {"glitch", JsonValue(), false},
        {"glitch", text("rain"), false},
        {"rotozoom", object({{"style", text("rain")}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EffectSpec spec;
        spec.type = c.type;
        spec.baseDir = show().base;
        spec.params = c.params;
        spec.vertexPath = "kept.vert";
        spec.fragmentPath = "kept.frag";
        resolveGlitchStyle(spec);
        // The fragment path must differ from its starting value exactly when the case expects a
        // change.
        EXPECT_EQ(spec.fragmentPath == "kept.frag", !c.changes);
        if (c.changes) {
            EXPECT_EQ(spec.fragmentPath, at("assets/shaders/glitch/GlitchRain.frag"));
            EXPECT_EQ(spec.vertexPath, at("assets/shaders/glitch/GlitchRain.vert"));
        } else {
            EXPECT_EQ(spec.vertexPath, "kept.vert");
        }
    }
}

// Glitch exists only under DemoSceneResources, and creditroll maps to Text under the show's own
// assets. Packfx exists only in the pack and maps under the DemoSceneResources root. An unknown
// type gives an empty string.
TEST(FindEffectFolder, TriesTheResourceRootsInOrder) {
    EXPECT_EQ(findEffectFolder(show().base, "Glitch"), at("@assets/shaders/glitch"));
    EXPECT_EQ(findEffectFolder(show().base, "creditroll"), at("assets/shaders/Text"));
    EXPECT_EQ(findEffectFolder(show().base, "packfx"), at("@assets/shaders/packfx"));
    EXPECT_EQ(findEffectFolder(show().base, "missing"), "");
}

} // namespace
} // namespace velmora
