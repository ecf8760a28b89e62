// The export's read-back and encoding pipeline against the sequential path it replaces: frames
// drawn on a real context go through the pixel-buffer ring and the worker into PNG files, and
// each file must be byte for byte the one that reading the frame back directly and writing it
// at once gives. Frames differ in colour and in where an off-centre block sits, so a frame out
// of order, a stale buffer or a row flipped the wrong way shows. Also: a failing write stops
// the worker's output without blocking the loop that keeps submitting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/export_pipeline.h"
#include "app/frame_export.h"
#include "gpu/readback.h"
#include "platform/image_io.h"
#include "platform/output_dir.h"
#include "support/gl_test_context.h"

namespace velmora::test {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string freshDir(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-pipeline-" +
                            std::to_string(::getpid()) + "-" + name;
    EXPECT_TRUE(prepareOutputDirectory(dir));
    return dir;
}

// Frame i: a background and an 8x4 block whose colour and place move with i.
void drawFrame(int i) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.1f + 0.03f * i, 0.5f, 0.9f - 0.05f * i, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(3 + 11 * i, 7 + 5 * i, 8, 4);
    glClearColor(1.0f, 0.02f * i, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

class ExportPipelineTest : public GlTest {};

TEST_F(ExportPipelineTest, PngFilesEqualTheSequentialExportByteForByte) {
    constexpr int kFrames = 9; // more than the ring and the queue hold together
    const std::string sequential = freshDir("sequential");
    const std::string pipelined = freshDir("pipelined");

    std::vector<uint8_t> pixels;
    std::string path;
    for (int i = 0; i < kFrames; ++i) {
        drawFrame(i);
        readFramebufferRgb(kGlTestWidth, kGlTestHeight, pixels);
        exportFramePath(sequential, i, path);
        ASSERT_TRUE(writePngRgb(path, kGlTestWidth, kGlTestHeight, pixels));
    }

    FrameExport session;
    session.active = true;
    session.options.enabled = true;
    session.options.dir = pipelined;
    ASSERT_TRUE(startFrameExport(session, kGlTestWidth, kGlTestHeight, ExportMusic{}));
    EXPECT_EQ(session.ring.depth, kMaxReadbackDepth);
    for (int i = 0; i < kFrames; ++i) {
        drawFrame(i);
        ASSERT_TRUE(writeExportFrame(session));
    }
    ASSERT_TRUE(finishFrameExport(session));
    EXPECT_EQ(session.pipeline.written.load(), kFrames);

    std::string expected, actual;
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        exportFramePath(sequential, i, expected);
        exportFramePath(pipelined, i, actual);
        const std::string want = fileBytes(expected);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(fileBytes(actual), want);
        std::remove(expected.c_str());
        std::remove(actual.c_str());
    }
}

// A frame the worker cannot write (a missing folder; pixels that never came back from the GPU):
// the first error is kept, later frames are dropped, and submitting never blocks even with many
// more frames than buffers.
TEST(ExportPipeline, AFailedFrameIsReportedAndLaterFramesAreDropped) {
    struct Case {
        std::string dir;
        size_t pixelBytes;
        std::string error;
    };
    const std::string folder = freshDir("failures");
    const Case cases[] = {
        {"/nonexistent-velmora-folder", 4 * 2 * 3,
         "Cannot write frame: /nonexistent-velmora-folder/frame_000000.png"},
        {folder, 0, "Cannot read frame 0 back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ExportSink sink;
        sink.dir = c.dir;
        sink.settings.width = 4;
        sink.settings.height = 2;
        ExportPipeline pipeline;
        startExportPipeline(pipeline, sink, 4 * 2 * 3, 2);
        for (int i = 0; i < 20; ++i) {
            ExportFrame& frame = acquireExportFrame(pipeline);
            frame.pixels.assign(c.pixelBytes, static_cast<uint8_t>(i));
            frame.index = i;
            submitExportFrame(pipeline, frame);
        }
        stopExportPipeline(pipeline);
        abandonExportSink(sink); // as the export does after a failure: frees the PNG writer
        std::string error;
        ASSERT_TRUE(exportPipelineError(pipeline, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(pipeline.written.load(), 0);
    }
    std::string first;
    exportFramePath(folder, 0, first);
    EXPECT_FALSE(std::ifstream(first).good()) << "an empty frame was written";
}

} // namespace
} // namespace velmora::test
