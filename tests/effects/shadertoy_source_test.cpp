// Which fragment sources are taken in the shader-toy form, and the text compiled for them.
#include <string>

#include <gtest/gtest.h>

#include "effects/shadertoy_source.h"

namespace velmora {
namespace {

// The cases expect true only for a non-blank text, apart from any leading byte-order mark, that
// has no #version directive outside comments and no whole word main. The name mainImage itself
// need not appear: a macro may spell it, and mymainImage or mainImageScale also count.
TEST(ShaderToySource, RecognisedWithoutVersionAndWithoutMain) {
    struct Case {
        const char* source;
        bool expected;
    };
    const Case cases[] = {
        {"void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }", true},
        {"void mainImage (out vec4 c, in vec2 p) {}", true},
        {"void\nmainImage\n(out vec4 c, in vec2 p) {}", true},
        {"#version 330 core\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"  #  version 330\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"// #version is only named here\nvoid mainImage(out vec4 c, in vec2 p) {}", true},
        {"#versioned_macro 1\nvoid mainImage(out vec4 c, in vec2 p) {}", true},
        {"/* an old header:\n#version 120\n*/\nvoid mainImage(out vec4 c, in vec2 p) {}", true},
        {"/*\n  #version 330\n  */ void mainImage(out vec4 c, in vec2 p) {}", true},
        {"/* one line */\n#version 330\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"// not a comment: /*\n#version 330\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"/* a */ /* b\n#version 330\n*/ void mainImage(out vec4 c, in vec2 p) {}", true},
        {"void main() { gl_FragColor = vec4(1.0); }", false},
        {"void main () {}", false},
        {"void\nmain\n(void) {}", false},
        // Without main, whatever the entry point is called: a macro may spell mainImage.
        {"#define IMAGE mainImage\nvoid IMAGE(out vec4 c, in vec2 p) {}", true},
        {"#define MAIN void mainImage(out vec4 O, vec2 U)\nMAIN { O = vec4(1.0); }", true},
        {"void mymainImage(out vec4 c, in vec2 p) {}", true},
        {"float mainImageScale = 2.0;", true},
        {"float domain(float x) { return x; }\nvoid mainImage(out vec4 c, in vec2 p) {}", true},
        // A byte-order mark is no text of the source.
        {"\xEF\xBB\xBFvoid mainImage(out vec4 c, in vec2 p) {}", true},
        {"\xEF\xBB\xBF#version 330 core\nvoid mainImage(out vec4 c, in vec2 p) {}", false},
        {"", false},
        {" \n\t\n", false},
        {"\xEF\xBB\xBF", false},
    };
    for (const Case& c : cases) {
        // The source text is printed with any failure, so a broken case names itself.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(isShaderToySource(c.source), c.expected);
    }
}

// With empty shared code, a shader-toy source is wrapped in a #version header and a main that
// calls mainImage. The author's text sits last, after a #line directive, so compiler messages give
// the author's own line numbers.
TEST(ShaderToySource, WrappedSourceKeepsTheAuthorsTextAndNumbering) {
    const std::string author = "void mainImage(out vec4 c, in vec2 p) {\n    c = vec4(1.0);\n}\n";
    const std::string wrapped = prepareFragmentSource(author, "");
    // rfind from position 0 can only match at 0, so this is a starts-with test.
    EXPECT_EQ(wrapped.rfind("#version 330 core\n", 0), 0u);
    // The author's text follows a #line that restarts the numbering at 1 in source string 0.
    const std::string tail = "#line 1 0\n" + author;
    ASSERT_GE(wrapped.size(), tail.size());
    EXPECT_EQ(wrapped.substr(wrapped.size() - tail.size()), tail);
    EXPECT_NE(wrapped.find("mainImage(color, gl_FragCoord.xy)"), std::string::npos);
}

TEST(ShaderToySource, ByteOrderMarksAreDroppedFromEverySource) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string toy = "void mainImage(out vec4 c, in vec2 p) {}\n";
    const std::string glsl = "#version 330 core\nout vec4 o;\nvoid main() {}\n";
    EXPECT_EQ(withoutByteOrderMark(mark + toy), toy);
    EXPECT_EQ(withoutByteOrderMark(toy), toy);
    // Two of the three mark bytes are not a mark and are kept as they are.
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
    // Hand-written GLSL with no shared code only loses its mark.
    EXPECT_EQ(prepareFragmentSource(mark + glsl, ""), glsl);
    // The mark is also dropped from the shared code, so both calls give the same text.
    EXPECT_EQ(prepareFragmentSource(mark + toy, mark + "float f;"),
              prepareFragmentSource(toy, "float f;"));
    EXPECT_EQ(prepareFragmentSource(mark + toy, "").find(mark), std::string::npos);
}

TEST(ShaderToySource, SharedCodeComesFirstUnderItsOwnSourceNumber) {
    struct Case {
        const char* name;
        std::string source;
        std::string expectedTail; // what the prepared text ends with
    };
    const std::string common = "float shared() { return 1.0; }";
    const Case cases[] = {
        {"shader-toy form", "void mainImage(out vec4 c, in vec2 p) { c = vec4(shared()); }",
         "#line 1 1\n" + common +
             "\n#line 1 0\nvoid mainImage(out vec4 c, in vec2 p) { c = "
             "vec4(shared()); }"},
        {"version on the first line",
         "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(shared()); }\n",
         "#version 330 core\n#line 1 1\n" + common +
             "\n#line 2 0\nout vec4 o;\nvoid main() { o = vec4(shared()); }\n"},
        {"version after a comment", "// header\n#version 330 core\nout vec4 o;\n",
         "// header\n#version 330 core\n#line 1 1\n" + common + "\n#line 3 0\nout vec4 o;\n"},
        {"version as the last line", "#version 330 core",
         "#version 330 core\n#line 1 1\n" + common + "\n#line 2 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prepared = prepareFragmentSource(c.source, common);
        // Only the end is pinned down; the header and declarations before the shared code are not.
        ASSERT_GE(prepared.size(), c.expectedTail.size()) << prepared;
        EXPECT_EQ(prepared.substr(prepared.size() - c.expectedTail.size()), c.expectedTail);
    }
}

TEST(ShaderToySource, HandWrittenSourceWithoutSharedCodeIsUntouched) {
    // This covers a #version source, a bare main and the empty string; each comes back byte for
    // byte.
    for (const char* source : {"#version 330 core\nvoid main() {}\n", "void main() {}", ""}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(prepareFragmentSource(source, ""), source);
    }
}

// Channels that read a cube map are declared samplerCube in the wrapping, the rest sampler2D;
// the cube-map pass gets its own main, which hands mainCubemap a direction.
TEST(ShaderToySource, CubeMapChannelsAndTheCubeMapPassAreDeclared) {
    const std::string image = "void mainImage(out vec4 c, in vec2 p) { c = vec4(1.0); }";
    // Bit i of the mask makes iChannel i a samplerCube. Here 0b0101 sets bits 0 and 2, so channels
    // 0 and 2 are cube maps and channels 1 and 3 stay sampler2D.
    const std::string wrapped = prepareFragmentSource(image, "", 0b0101);
    for (const char* line : {"uniform samplerCube iChannel0;\n", "uniform sampler2D iChannel1;\n",
                             "uniform samplerCube iChannel2;\n", "uniform sampler2D iChannel3;\n"})
        EXPECT_NE(wrapped.find(line), std::string::npos) << line;
    // Leaving out the mask gives the same text as a zero mask.
    EXPECT_EQ(prepareFragmentSource(image, ""), prepareFragmentSource(image, "", 0));
    EXPECT_EQ(prepareFragmentSource(image, "").find("samplerCube"), std::string::npos);

    const std::string cube = "void mainCubemap(out vec4 c, in vec2 p, in vec3 o, in vec3 d) {}";
    // 0b0010 sets only bit 1, so only iChannel1 becomes samplerCube in the cube-map pass.
    const std::string pass = prepareCubeMapSource(cube, "float f;", 0b0010);
    EXPECT_NE(pass.find("uniform samplerCube iChannel1;\n"), std::string::npos);
    EXPECT_NE(pass.find(std::string("uniform int ") + kCubeFaceUniform + ";"), std::string::npos);
    // mainCubemap is given the fragment position, a zero origin and the normalized direction.
    EXPECT_NE(pass.find("mainCubemap(color, gl_FragCoord.xy, vec3(0.0), normalize(dir));"),
              std::string::npos);
    EXPECT_EQ(pass.find("mainImage"), std::string::npos);
    // Shared code in the cube-map pass takes the same source numbering as in fragment wrapping.
    EXPECT_NE(pass.find("#line 1 1\nfloat f;\n#line 1 0\n" + cube), std::string::npos);
    // A hand-written cube-map pass is compiled as written.
    const std::string own = "#version 330 core\nvoid main() {}";
    // A source that has its own #version and main gets no wrapping, even when a mask is given.
    EXPECT_EQ(prepareCubeMapSource(own, "", 0b0010), own);
}

} // namespace
} // namespace velmora
