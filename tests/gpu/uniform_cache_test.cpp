/*
 * Checks the uniform cache against a live GL context: uniformInfo must report the location, type
 * and array size GL itself gives for each active uniform, and return null for names GL does not
 * expose under that exact spelling and for program 0. The second test relinks one program object
 * with different shaders to show that a program's uniforms are read once and kept until
 * forgetProgramUniforms drops them, after which the next lookup reads the program again. Each test
 * forgets its program before deleting it, so no cache entry outlives the GL name it belongs to.
 */
#include "gpu/uniform_cache.h"

#include <gtest/gtest.h>

#include "gpu/shader.h"
#include "platform/window.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

class UniformCacheTest : public test::GlTest {};

// uUnused is declared but never read, so the linker may drop it, and the absent list expects it
// missing; iChannelResolution is indexed with a value known only at run time, so the whole array
// of four stays active, which the expected size 4 relies on.
const char kManyUniforms[] = "#version 330 core\n"
                             "in vec2 vUV;\n"
                             "out vec4 FragColor;\n"
                             "uniform float iTime;\n"
                             "uniform vec2 iResolution;\n"
                             "uniform vec3 uColor;\n"
                             "uniform vec4 uRect;\n"
                             "uniform int iFrame;\n"
                             "uniform sampler2D iChannel0;\n"
                             "uniform vec3 iChannelResolution[4];\n"
                             "uniform float uUnused;\n"
                             "void main() {\n"
                             "    vec4 c = texture(iChannel0, vUV) * uRect;\n"
                             "    c.rgb += uColor * iTime + iChannelResolution[iFrame & 3];\n"
                             "    c.xy += iResolution * float(iFrame);\n"
                             "    FragColor = c;\n"
                             "}\n";

TEST_F(UniformCacheTest, DescribesEveryActiveUniform) {
    GLuint program = linkProgram(defaultVertexSource, kManyUniforms, "uniforms");
    ASSERT_NE(program, 0u);

    struct Case {
        const char* name;
        const char* locationName; // what GL itself is asked for the location
        GLenum type;
        GLint size;
    };
    // Arrays are looked up by their base name, but GL is asked for the location of element [0],
    // which is the location GL gives an array uniform.
    const Case present[] = {
        {"iTime", "iTime", GL_FLOAT, 1},
        {"iResolution", "iResolution", GL_FLOAT_VEC2, 1},
        {"uColor", "uColor", GL_FLOAT_VEC3, 1},
        {"uRect", "uRect", GL_FLOAT_VEC4, 1},
        {"iFrame", "iFrame", GL_INT, 1},
        {"iChannel0", "iChannel0", GL_SAMPLER_2D, 1},
        {"iChannelResolution", "iChannelResolution[0]", GL_FLOAT_VEC3, 4},
    };
    for (const Case& c : present) {
        SCOPED_TRACE(c.name);
        const UniformInfo* info = uniformInfo(program, c.name);
        ASSERT_NE(info, nullptr);
        // Comparing with GL's own answer means the cached location is usable in glUniform calls
        // without a second query.
        EXPECT_EQ(info->location, gl.glGetUniformLocation(program, c.locationName));
        EXPECT_GE(info->location, 0);
        EXPECT_EQ(info->type, c.type);
        EXPECT_EQ(info->size, c.size);
    }

    // Only the exact names in the cache are found: "iChannelResolution[0]" is refused although GL
    // would accept it, "itime" shows that case matters, and the empty name finds nothing.
    const char* absent[] = {"uUnused", "iChannelResolution[0]", "iChannel1", "itime", ""};
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        EXPECT_EQ(uniformInfo(program, name), nullptr);
    }
    // Program 0 is not a linked program, so it must give null rather than an entry.
    EXPECT_EQ(uniformInfo(0, "iTime"), nullptr);

    // Forgotten before deletion, since GL may give the freed name to a later program that would
    // otherwise see these entries.
    forgetProgramUniforms(program);
    gl.glDeleteProgram(program);
}

const char kUsesA[] = "#version 330 core\n"
                      "out vec4 FragColor;\n"
                      "uniform float uA;\n"
                      "void main() { FragColor = vec4(uA); }\n";
const char kUsesB[] = "#version 330 core\n"
                      "out vec4 FragColor;\n"
                      "uniform vec2 uB;\n"
                      "void main() { FragColor = vec4(uB, 0.0, 1.0); }\n";

// GL may hand a deleted program's name to a new program; relinking one program object with other
// shaders shows the same thing: stale until forgotten, fresh afterwards.
TEST_F(UniformCacheTest, ForgettingAProgramRereadsItsUniforms) {
    // Fetched through glProcAddress; the assertion stops the test when the driver offers no such
    // entry point.
    auto detachShader = reinterpret_cast<PFNGLDETACHSHADERPROC>(glProcAddress("glDetachShader"));
    ASSERT_NE(detachShader, nullptr);

    GLuint vertex = compileShader(GL_VERTEX_SHADER, defaultVertexSource, "cache");
    GLuint fragmentA = compileShader(GL_FRAGMENT_SHADER, kUsesA, "cache");
    GLuint fragmentB = compileShader(GL_FRAGMENT_SHADER, kUsesB, "cache");
    ASSERT_TRUE(vertex != 0 && fragmentA != 0 && fragmentB != 0);
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragmentA);
    gl.glLinkProgram(program);
    // This first lookup reads and stores the uniforms of the program as linked with fragment
    // shader A.
    ASSERT_NE(uniformInfo(program, "uA"), nullptr);

    detachShader(program, fragmentA);
    gl.glAttachShader(program, fragmentB);
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_NE(linked, 0);
    // After the relink GL now exposes uB and not uA, yet the cache still answers from its first
    // read: uA found, uB not.
    EXPECT_NE(uniformInfo(program, "uA"), nullptr) << "the cache is read once per program";
    EXPECT_EQ(uniformInfo(program, "uB"), nullptr);

    // Dropping the entry makes the next lookup read the relinked program, so uA disappears and uB
    // appears with its vec2 type.
    forgetProgramUniforms(program);
    EXPECT_EQ(uniformInfo(program, "uA"), nullptr);
    const UniformInfo* b = uniformInfo(program, "uB");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type, static_cast<GLenum>(GL_FLOAT_VEC2));

    // Forgetting 0 or a program never looked up does nothing harmful.
    forgetProgramUniforms(0);
    // A name never looked up stands for a program the cache holds no entry for; forgetting it must
    // leave the entry for `program` in place.
    forgetProgramUniforms(program + 1000);
    EXPECT_NE(uniformInfo(program, "uB"), nullptr);

    // Cleanup follows the same order as above: forget, then delete the program, then the shaders.
    forgetProgramUniforms(program);
    gl.glDeleteProgram(program);
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragmentA);
    gl.glDeleteShader(fragmentB);
}

} // namespace
} // namespace velmora
