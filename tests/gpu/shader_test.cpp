/*
 * Tests compileShader and linkProgram for their return values, their stdout messages and the GL
 * objects they leave behind. ObjectTracking swaps the create and delete entries of the global gl
 * table for wrappers that record each name and forward to a saved copy of the table. This lets
 * every case check that each shader object made is deleted and that a failed link deletes its
 * program. When ShaderFiles are passed, failures also name the file and are kept in a bounded list
 * that shaderFailures reads and clearShaderFailures empties. A stub info-log getter checks that an
 * overlong driver log is cut to the buffer.
 */
#include "gpu/shader.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gl_test_context.h"

namespace velmora {
namespace {

// --- a record of the shader and program objects made and deleted through the table ---------

struct ObjectLog {
    // Names are recorded in call order. sameNames compares them regardless of order.
    std::vector<GLuint> shadersCreated, shadersDeleted, programsCreated, programsDeleted;
};

// The wrappers call through this saved copy, not through gl, so they never call themselves.
GlApi gReal;
// This is null outside an ObjectTracking lifetime. The wrappers dereference it, so they may only
// be installed while a tracker lives.
ObjectLog* gLog = nullptr;

GLuint APIENTRY loggedCreateShader(GLenum stage) {
    // The returned name is logged as is, including 0 if creation fails.
    GLuint name = gReal.glCreateShader(stage);
    gLog->shadersCreated.push_back(name);
    return name;
}
void APIENTRY loggedDeleteShader(GLuint name) {
    gLog->shadersDeleted.push_back(name);
    gReal.glDeleteShader(name);
}
GLuint APIENTRY loggedCreateProgram() {
    GLuint name = gReal.glCreateProgram();
    gLog->programsCreated.push_back(name);
    return name;
}
void APIENTRY loggedDeleteProgram(GLuint name) {
    gLog->programsDeleted.push_back(name);
    gReal.glDeleteProgram(name);
}

// Routes object creation and deletion of the table through the log while it lives.
struct ObjectTracking {
    ObjectLog log;
    // The whole table is saved before four entries are replaced. Only one tracker may live at a
    // time: a second would save the logging entries as the real ones, and its wrappers would then
    // call themselves.
    ObjectTracking() {
        gReal = gl;
        gLog = &log;
        gl.glCreateShader = loggedCreateShader;
        gl.glDeleteShader = loggedDeleteShader;
        gl.glCreateProgram = loggedCreateProgram;
        gl.glDeleteProgram = loggedDeleteProgram;
    }
    ~ObjectTracking() {
        // Restoring the saved table also undoes any other entries swapped in while the tracker
        // lived.
        gl = gReal;
        gLog = nullptr;
    }
};

// The vectors are taken by value, so sorting leaves the logs untouched. Duplicates still count, so
// a name deleted twice does not match a single creation.
bool sameNames(std::vector<GLuint> a, std::vector<GLuint> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

size_t countOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// --- sources ----------------------------------------------------------------------------------

const char kBrokenSyntax[] = "#version 330 core\n"
                             "out vec4 FragColor;\n"
                             "void main() { FragColor = vec4(1.0) }\n";

// This fails in the vertex stage. The case table expects only one shader to be created, so
// linkProgram stops before compiling the fragment.
const char kBrokenVertex[] = "#version 330 core\n"
                             "void main() { gl_Position = undefinedThing; }\n";

// Compiles, but calls a function that no stage defines: only the link fails.
const char kUnresolvedCall[] = "#version 330 core\n"
                               "out vec4 FragColor;\n"
                               "vec4 shade();\n"
                               "void main() { FragColor = shade(); }\n";

class ShaderTest : public test::GlTest {};

// --- tests ------------------------------------------------------------------------------------

TEST_F(ShaderTest, LinkProgramReportsAndCleansUpEveryFailure) {
    // Silent means 0 is returned and nothing is printed.
    enum class Outcome { Linked, CompileError, LinkError, Silent };
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        Outcome outcome;
        // This is the number of glCreateShader calls expected.
        size_t shadersCompiled;
    };
    // The two empty-source cases create no objects at all, so an empty string is refused before
    // any GL call.
    const Case cases[] = {
        {"builtin blit pair", defaultVertexSource, imageFragmentSource, Outcome::Linked, 2},
        {"fragment syntax error", defaultVertexSource, kBrokenSyntax, Outcome::CompileError, 2},
        {"vertex error", kBrokenVertex, imageFragmentSource, Outcome::CompileError, 1},
        {"unresolved function", defaultVertexSource, kUnresolvedCall, Outcome::LinkError, 2},
        {"empty vertex", "", imageFragmentSource, Outcome::Silent, 0},
        {"empty fragment", defaultVertexSource, "", Outcome::Silent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tracker for each case keeps the logs from mixing. It is still alive at the
        // cleanup delete on the last line of the loop.
        ObjectTracking tracking;
        GLuint program = 0;
        std::string out =
            test::captureStdout([&] { program = linkProgram(c.vertex, c.fragment, "Plasma_Buf"); });
        const ObjectLog& log = tracking.log;

        EXPECT_EQ(log.shadersCreated.size(), c.shadersCompiled);
        EXPECT_TRUE(sameNames(log.shadersCreated, log.shadersDeleted))
            << "every shader object is deleted by the time linkProgram returns";
        switch (c.outcome) {
        case Outcome::Linked:
            EXPECT_NE(program, 0u);
            EXPECT_EQ(out, "");
            ASSERT_EQ(log.programsCreated.size(), 1u);
            EXPECT_EQ(log.programsCreated[0], program);
            EXPECT_TRUE(log.programsDeleted.empty());
            break;
        case Outcome::CompileError:
            EXPECT_EQ(program, 0u);
            // rfind(prefix, 0) == 0 is a starts-with test.
            EXPECT_EQ(out.rfind("[SHADER ERROR] Plasma_Buf:\n", 0), 0u) << out;
            EXPECT_EQ(countOf(out, "[SHADER ERROR]"), 1u) << out;
            // sizeof counts the trailing NUL, so out must be longer than the header line plus two
            // characters. That requires some driver text after the header.
            EXPECT_GT(out.size(), sizeof("[SHADER ERROR] Plasma_Buf:\n\n")) << "driver log missing";
            EXPECT_EQ(out.back(), '\n');
            EXPECT_TRUE(log.programsCreated.empty());
            break;
        case Outcome::LinkError:
            EXPECT_EQ(program, 0u);
            EXPECT_EQ(out.rfind("[LINK ERROR] Plasma_Buf:\n", 0), 0u) << out;
            // "ERROR]" matches both tags, so a link failure must not also print a compile error.
            EXPECT_EQ(countOf(out, "ERROR]"), 1u) << out;
            EXPECT_GT(out.size(), sizeof("[LINK ERROR] Plasma_Buf:\n\n")) << "driver log missing";
            EXPECT_EQ(log.programsCreated.size(), 1u);
            // A failed link must delete the program object it created.
            EXPECT_TRUE(sameNames(log.programsCreated, log.programsDeleted));
            break;
        case Outcome::Silent:
            EXPECT_EQ(program, 0u);
            EXPECT_EQ(out, "");
            EXPECT_TRUE(log.programsCreated.empty());
            break;
        }
        if (program != 0) gl.glDeleteProgram(program);
    }
}

// With the files known, the failure's first line is followed by one naming the file, then the
// driver's words; each failure is kept for the player to show.
TEST_F(ShaderTest, FailuresNameTheirFileAndAreKept) {
    // The vertex file comes first: the broken vertex case expects Fx.vert to be named.
    const ShaderFiles files{"fx/Fx.vert", "fx/BufferA.frag"};
    const struct {
        const char* vertex;
        const char* fragment;
        const char* first;
        const char* second;
        const char* keptFile;
        bool link;
    } cases[] = {
        {defaultVertexSource, kBrokenSyntax,
         "[SHADER ERROR] fx_Buf:", "[SHADER ERROR] in fx/BufferA.frag", "fx/BufferA.frag", false},
        {kBrokenVertex, imageFragmentSource,
         "[SHADER ERROR] fx_Buf:", "[SHADER ERROR] in fx/Fx.vert", "fx/Fx.vert", false},
        {defaultVertexSource, kUnresolvedCall, "[LINK ERROR] fx_Buf:",
         "[LINK ERROR] in fx/Fx.vert and fx/BufferA.frag", "fx/BufferA.frag", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // The kept failures outlive each call, so the list is emptied before every case.
        clearShaderFailures();
        const std::string out = test::captureStdout(
            [&] { EXPECT_EQ(linkProgram(c.vertex, c.fragment, "fx_Buf", files), 0u); });
        const std::string head = std::string(c.first) + "\n" + c.second + "\n";
        EXPECT_EQ(out.rfind(head, 0), 0u) << out;
        // The +2 requires at least one character of driver log and its newline after the head.
        EXPECT_GT(out.size(), head.size() + 2) << "driver log missing";
        ASSERT_EQ(shaderFailures().size(), 1u);
        const ShaderFailure& kept = shaderFailures()[0];
        EXPECT_EQ(kept.label, "fx_Buf");
        // A link failure names both files in its message, but the fragment file is the one kept.
        EXPECT_EQ(kept.file, c.keptFile);
        EXPECT_EQ(kept.link, c.link);
        // Everything after the two head lines is exactly the kept log plus a newline.
        EXPECT_EQ(out.substr(head.size()), kept.log + "\n");
    }
    // A bounded record: a show full of broken shaders keeps the first few.
    clearShaderFailures();
    test::captureStdout([&] {
        // Twenty failures are more than are kept, so only the first kKeptShaderFailures stay.
        for (int i = 0; i < 20; ++i) linkProgram(defaultVertexSource, kBrokenSyntax, "many", files);
    });
    EXPECT_EQ(shaderFailures().size(), kKeptShaderFailures);
    clearShaderFailures();
    EXPECT_TRUE(shaderFailures().empty());
}

TEST_F(ShaderTest, CompileShaderReturnsTheShaderOrZero) {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, defaultVertexSource, "image");
    EXPECT_NE(vertex, 0u);
    GLint stage = 0;
    // GL_SHADER_TYPE confirms the stage passed in was the one compiled.
    gl.glGetShaderiv(vertex, GL_SHADER_TYPE, &stage);
    EXPECT_EQ(stage, GL_VERTEX_SHADER);
    gl.glDeleteShader(vertex);

    GLuint broken = 0;
    std::string out = test::captureStdout(
        [&] { broken = compileShader(GL_FRAGMENT_SHADER, kBrokenSyntax, "rotozoom"); });
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(out.rfind("[SHADER ERROR] rotozoom:\n", 0), 0u) << out;
}

// A driver log longer than the 2048-byte buffer is cut to 2047 characters, never overrun.
void APIENTRY hugeInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) {
    // With the 2048-byte buffer this writes 2047 'x' characters and places the NUL in the last
    // byte, index 2047. The 5000 stands in for a driver log far longer than the buffer.
    const GLsizei written = std::min<GLsizei>(bufSize - 1, 5000);
    std::fill(log, log + written, 'x');
    log[written] = '\0';
    if (length != nullptr) *length = written;
}

TEST_F(ShaderTest, LongCompileLogIsCutToTheBuffer) {
    // The whole table is saved. The EXPECT inside the capture does not return early, so the
    // restore below always runs.
    GlApi saved = gl;
    gl.glGetShaderInfoLog = hugeInfoLog;
    std::string out = test::captureStdout(
        [&] { EXPECT_EQ(compileShader(GL_FRAGMENT_SHADER, kBrokenSyntax, "tunnel"), 0u); });
    gl = saved;
    EXPECT_EQ(out, "[SHADER ERROR] tunnel:\n" + std::string(2047, 'x') + "\n");
}

} // namespace
} // namespace velmora
