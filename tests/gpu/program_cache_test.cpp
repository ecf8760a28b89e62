#include "gpu/program_cache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gpu/fullscreen_quad.h"
#include "gpu/shader.h"
#include "gpu/uniforms.h"
#include "support/gl_test_context.h"

namespace velmora {
namespace {

using test::Rgba;

// --- the programs created and deleted through the table while a test runs ----------------------

GlApi gReal;
std::vector<GLuint>* gCreated = nullptr;
std::vector<GLuint>* gDeleted = nullptr;

GLuint APIENTRY countedCreateProgram() {
    GLuint name = gReal.glCreateProgram();
    gCreated->push_back(name);
    return name;
}
void APIENTRY countedDeleteProgram(GLuint name) {
    gDeleted->push_back(name);
    gReal.glDeleteProgram(name);
}

class ProgramCacheTest : public test::GlTest {
  protected:
    void SetUp() override {
        test::GlTest::SetUp();
        gReal = gl;
        gCreated = &created_;
        gDeleted = &deleted_;
        gl.glCreateProgram = countedCreateProgram;
        gl.glDeleteProgram = countedDeleteProgram;
    }
    void TearDown() override {
        gl = gReal;
        releaseRenderTarget(target_);
        test::GlTest::TearDown();
    }

    // Draws the program as `user` into the 8 x 8 target; `set` writes this draw's uniforms.
    template <typename Fn> Rgba drawAs(GLuint program, uint32_t user, Fn&& set) {
        ensureRenderTarget(target_, 8, 8);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        glViewport(0, 0, 8, 8);
        claimProgram(program, user);
        gl.glUseProgram(program);
        set();
        drawFullscreenQuad();
        gl.glUseProgram(0);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return test::readTargetPixel(target_, 4, 4);
    }

    std::vector<GLuint> created_;
    std::vector<GLuint> deleted_;
    RenderTarget target_;
};

// uColor scaled by uGain (1 unless set) and shown where uShow (a sampler-like integer) is 1.
const char kFragment[] = "#version 330 core\n"
                         "out vec4 FragColor;\n"
                         "uniform vec4 uColor;\n"
                         "uniform float uGain = 1.0;\n"
                         "uniform int uShow = 1;\n"
                         "uniform float uWeights[2];\n"
                         "void main() {\n"
                         "    vec4 c = vec4(uColor.rgb * uGain, 1.0);\n"
                         "    c.b += uWeights[1];\n"
                         "    FragColor = uShow == 1 ? c : vec4(1.0);\n"
                         "}\n";

TEST_F(ProgramCacheTest, OneProgramPerPairOfTextsDeletedWithItsLastHold) {
    const std::string other = std::string(kFragment) + "// another text\n";
    uint32_t a = 0, b = 0, c = 0;
    GLuint first = acquireProgram(defaultVertexSource, kFragment, "first", a);
    GLuint second = acquireProgram(defaultVertexSource, kFragment, "second", b);
    GLuint third = acquireProgram(defaultVertexSource, other, "third", c);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(second, first);
    EXPECT_NE(third, first);
    EXPECT_EQ(created_.size(), 2u) << "the shared pair is compiled and linked once";
    EXPECT_NE(a, b);
    EXPECT_EQ(programHolds(first), 2);

    releaseSharedProgram(first, a);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(a, 0u);
    EXPECT_TRUE(deleted_.empty()) << "another hold is left";
    EXPECT_EQ(programHolds(second), 1);

    GLuint kept = second;
    releaseSharedProgram(second, b);
    releaseSharedProgram(third, c);
    EXPECT_EQ(deleted_, (std::vector<GLuint>{kept, created_[1]}));
    EXPECT_EQ(programHolds(kept), 0);
    // Released again, or with no hold: nothing more is deleted.
    releaseSharedProgram(second, b);
    GLuint unheld = kept;
    uint32_t none = 0;
    releaseSharedProgram(unheld, none);
    EXPECT_EQ(deleted_.size(), 2u);

    // Built again after its last hold went: a new program.
    GLuint again = acquireProgram(defaultVertexSource, kFragment, "again", a);
    EXPECT_EQ(created_.size(), 3u);
    releaseSharedProgram(again, a);
}

TEST_F(ProgramCacheTest, TextsThatDoNotBuildAreTriedAndReportedByEveryUser) {
    const char broken[] = "#version 330 core\nvoid main() { nonsense }\n";
    uint32_t user = 7;
    const std::string printed = test::captureStdout([&] {
        EXPECT_EQ(acquireProgram(defaultVertexSource, broken, "one", user), 0u);
        EXPECT_EQ(user, 0u);
        EXPECT_EQ(acquireProgram(defaultVertexSource, broken, "two", user), 0u);
    });
    EXPECT_NE(printed.find("[SHADER ERROR] one:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[SHADER ERROR] two:"), std::string::npos) << printed;
}

TEST_F(ProgramCacheTest, EverySharerDrawsWithItsOwnUniformValues) {
    uint32_t a = 0, b = 0;
    GLuint program = acquireProgram(defaultVertexSource, kFragment, "a", a);
    ASSERT_EQ(acquireProgram(defaultVertexSource, kFragment, "b", b), program);
    ASSERT_NE(program, 0u);

    // A sets every uniform; B only its colour and relies on the declared values for the rest.
    const Rgba ownA = drawAs(program, a, [&] {
        setUniformVec4(program, "uColor", 1.0f, 0.0f, 0.0f, 1.0f);
        setUniformFloat(program, "uGain", 0.5f);
        gl.glUniform1f(gl.glGetUniformLocation(program, "uWeights[1]"), 0.25f);
    });
    EXPECT_PRED3(test::near, ownA, (Rgba{128, 0, 64, 255}), 2);
    const Rgba ownB =
        drawAs(program, b, [&] { setUniformVec4(program, "uColor", 0.0f, 1.0f, 0.0f, 1.0f); });
    EXPECT_PRED3(test::near, ownB, (Rgba{0, 255, 0, 255}), 2) << "A's gain or weight leaked";
    // A draws again without writing anything: its values of the first draw are back.
    EXPECT_PRED3(test::near, drawAs(program, a, [] {}), (Rgba{128, 0, 64, 255}), 2);
    // B hides itself; A, drawn next, still shows.
    drawAs(program, b, [&] { setUniformInt(program, "uShow", 0); });
    EXPECT_PRED3(test::near, drawAs(program, a, [] {}), (Rgba{128, 0, 64, 255}), 2);
    EXPECT_PRED3(test::near, drawAs(program, b, [] {}), (Rgba{255, 255, 255, 255}), 2);

    // With A gone, B keeps its values and its program.
    GLuint forA = program;
    GLuint forB = program;
    releaseSharedProgram(forA, a);
    EXPECT_PRED3(test::near, drawAs(forB, b, [] {}), (Rgba{255, 255, 255, 255}), 2);
    // A newcomer starts from the declared values.
    uint32_t c = 0;
    GLuint forC = acquireProgram(defaultVertexSource, kFragment, "c", c);
    EXPECT_EQ(forC, forB);
    EXPECT_PRED3(test::near, drawAs(forC, c, [] {}), (Rgba{0, 0, 0, 255}), 2);
    releaseSharedProgram(forC, c);
    releaseSharedProgram(forB, b);
    EXPECT_EQ(deleted_, (std::vector<GLuint>{program}));
}

} // namespace
} // namespace velmora
