/*
 * Round-trips pictures through the PNG writers and decodeImageFile. Each fixture writes a 2 x 3
 * RGBA picture top row first. Decoding must give it back as RGBA, bottom row first, with alpha
 * left straight. Malformed, oversized, empty and non-regular inputs must come back as an empty
 * image with zero sizes, and the writers must refuse short buffers, zero sizes and unwritable
 * paths. One PngWriter is reused across pictures of changing size and channel count, to show
 * nothing carries from one picture to the next, and releasing it twice must return normally.
 */
#include "platform/fs.h"
#include "platform/image_io.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/system.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

// Each call gives a fresh folder from the shared test helper; SetUp treats an empty result as a
// fatal failure.
std::string makeTempDir() {
    return test::makeTempDir("image");
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty vector skips fwrite, so the empty case still creates a zero-byte file.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked as well, because buffered bytes can fail to reach the disk only when the
    // stream is flushed on close.
    return fclose(file) == 0 && ok;
}

// Reads the whole file one byte at a time; a file that cannot be opened gives an empty vector,
// which the caller's size assertion then catches.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    for (int c = fgetc(file); c != EOF; c = fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
    fclose(file);
    return bytes;
}

// The start of a PNG that claims width x height RGBA pixels and holds no pixel data.
std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height) {
    // Eight signature bytes, then the IHDR chunk's length of 13 and its type.
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t v : {width, height}) {
        // Width, then height, as big-endian 32-bit words: a width of 4 becomes 0, 0, 0, 4.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((v >> shift) & 0xFF);
    }
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace 0, then four bytes
    // in the chunk's CRC position; nothing follows.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// 2 x 3, top row first as files store it; one pixel fully transparent but coloured.
const std::vector<uint8_t> kPicture = {
    255, 0,   0,   255, 0,  255, 0,  128, // top row
    0,   0,   255, 255, 10, 20,  30, 0,   //
    200, 100, 50,  64,  1,  2,   3,  255, // bottom row
};

class ImageIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        picture = dir + "/Logo.png";
        // No row order is passed here, and the decode test expects the rows of kPicture reversed,
        // so this writer takes its buffer as top row first.
        ASSERT_TRUE(writePngRgba(picture, 2, 3, kPicture));
    }
    std::string dir;
    std::string picture;
};

TEST_F(ImageIoTest, DecodesBottomRowFirstWithStraightAlpha) {
    // The second spelling differs only in letter case, and it must decode to the same picture as
    // the name that was written.
    const std::string spellings[] = {picture, dir + "/LOGO.PNG"};
    for (const std::string& path : spellings) {
        SCOPED_TRACE(path);
        DecodedImage image = decodeImageFile(path);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 3);
        const std::vector<uint8_t> expected = {
            200, 100, 50,  64,  1,  2,   3,  255, // the picture's bottom row comes first
            0,   0,   255, 255, 10, 20,  30, 0,   //
            255, 0,   0,   255, 0,  255, 0,  128, //
        };
        // The middle row's second pixel, 10, 20, 30 with alpha 0, keeps its colour: fully
        // transparent pixels are neither premultiplied nor cleared.
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST_F(ImageIoTest, RejectsWhatIsNotADecodablePicture) {
    const std::vector<uint8_t> png = readBytes(picture);
    // The signature plus the 25-byte IHDR chunk take 33 bytes, so a 40-byte prefix of a longer
    // file cuts into the next chunk.
    ASSERT_GT(png.size(), 40u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Every case must fail to decode. The last four carry an IHDR but no pixel data, and three of
    // them also claim sizes that must be refused: 100000 on one side, 9000 x 9000 = 81,000,000
    // pixels, and a width of zero.
    const Case files[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + 40)},
        {"header only", pngHeaderClaiming(4, 4)},
        {"side beyond the limit", pngHeaderClaiming(100000, 2)},
        {"too many pixels", pngHeaderClaiming(9000, 9000)},
        {"zero width", pngHeaderClaiming(0, 5)},
    };
    for (const Case& c : files) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name + ".png";
        ASSERT_TRUE(writeBytes(path, c.bytes));
        DecodedImage image = decodeImageFile(path);
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
    }

    // Not files at all; a pipe must not block the reader (Windows has no named pipes in folders).
    const std::string fifo = dir + "/pipe.png";
    // On Windows makeFifo may fail, and the path then simply does not exist. Elsewhere, opening a
    // FIFO that has no writer blocks by default, so decoding it must still return.
    ASSERT_TRUE(test::makeFifo(fifo) || test::kWindows);
    for (const std::string& path : {dir + "/missing.png", dir, fifo, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(decodeImageFile(path).pixels.empty());
    }
}

TEST_F(ImageIoTest, WritePngChecksItsInput) {
    // 4 x 2 x 3 = 24 bytes of the value 7: exactly one 4 x 2 RGB picture.
    const std::vector<uint8_t> rgb(4 * 2 * 3, 7);
    EXPECT_TRUE(writePngRgb(dir + "/frame.png", 4, 2, rgb));
    DecodedImage frame = decodeImageFile(dir + "/frame.png");
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 2);
    // Three channels in, four out: each pixel decodes as 7, 7, 7 with alpha 255.
    EXPECT_EQ(frame.pixels,
              std::vector<uint8_t>({7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255,
                                    7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255, 7, 7, 7, 255}));

    // 4 x 3 RGB needs 36 bytes, but only 24 are given.
    EXPECT_FALSE(writePngRgb(dir + "/short.png", 4, 3, rgb)) << "fewer bytes than pixels";
    // A zero width is refused even though the buffer is large enough.
    EXPECT_FALSE(writePngRgb(dir + "/empty.png", 0, 2, rgb));
    // The missing parent folder makes opening the file fail, which is reported as false.
    EXPECT_FALSE(writePngRgb(dir + "/no/such/dir/frame.png", 4, 2, rgb));
    // 4 x 2 RGBA needs 4 x 2 x 4 = 32 bytes, more than the 24 given.
    EXPECT_FALSE(writePngRgba(dir + "/short.png", 4, 2, rgb));
}

TEST_F(ImageIoTest, WritePngTakesRowsInEitherOrder) {
    // Three rows of 2 pixels, each row its own shade; the same rows stored the other way up.
    const std::vector<uint8_t> topFirst = {10, 11, 12, 13, 14, 15, 20, 21, 22,
                                           23, 24, 25, 30, 31, 32, 33, 34, 35};
    // The last six bytes, then the middle six, then the first six: the same three rows in reverse.
    std::vector<uint8_t> bottomFirst(topFirst.end() - 6, topFirst.end());
    bottomFirst.insert(bottomFirst.end(), topFirst.begin() + 6, topFirst.begin() + 12);
    bottomFirst.insert(bottomFirst.end(), topFirst.begin(), topFirst.begin() + 6);
    ASSERT_TRUE(writePngRgb(dir + "/top.png", 2, 3, topFirst));
    ASSERT_TRUE(writePngRgb(dir + "/bottom.png", 2, 3, bottomFirst, RowOrder::BottomFirst));
    const DecodedImage a = decodeImageFile(dir + "/top.png");
    const DecodedImage b = decodeImageFile(dir + "/bottom.png");
    ASSERT_EQ(a.pixels.size(), 24u);
    EXPECT_EQ(a.pixels, b.pixels);
    // Decoded pictures hold the bottom row first: the first pixel is the last row's.
    EXPECT_EQ(a.pixels[0], 30);
    // A decoded row is 2 pixels x 4 bytes = 8 bytes, so byte 16 starts the third decoded row, the
    // picture's top row, which begins with 10.
    EXPECT_EQ(a.pixels[4 * 4], 10);
}

TEST_F(ImageIoTest, OnePngWriterWritesPicturesOfChangingSizes) {
    // The kept buffers and zlib stream must not carry anything from one picture to the next.
    struct Case {
        int32_t width, height;
        int channels;
    };
    // The third picture repeats the first size right after the four-channel 2 x 7 one, so state
    // left from a different layout would show.
    PngWriter writer;
    int n = 0;
    for (const Case c : {Case{5, 3, 3}, Case{2, 7, 4}, Case{5, 3, 3}, Case{64, 1, 3}}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width * c.height * c.channels));
        // The pattern also depends on n, so two pictures of the same size still differ byte for
        // byte.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + n);
        // n is incremented only after it has seeded the pixels, so the files run from picture0.png
        // to picture3.png.
        const std::string path = dir + "/picture" + std::to_string(n++) + ".png";
        ASSERT_TRUE(writePngFile(writer, path, c.width, c.height, c.channels, pixels.data(),
                                 RowOrder::BottomFirst));
        const DecodedImage image = decodeImageFile(path);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        // Decoded pictures are RGBA bottom row first, the order the writer was given.
        for (size_t p = 0; p < static_cast<size_t>(c.width * c.height); ++p) {
            for (int k = 0; k < c.channels; ++k) {
                ASSERT_EQ(image.pixels[p * 4 + k], pixels[p * c.channels + k]) << p;
            }
            if (c.channels == 3) {
                ASSERT_EQ(image.pixels[p * 4 + 3], 255);
            }
        }
    }
    // A zero width with no pixel buffer must fail before any file is created.
    EXPECT_FALSE(writePngFile(writer, dir + "/none.png", 0, 3, 3, nullptr, RowOrder::TopFirst));
    EXPECT_EQ(pathKind(dir + "/none.png"), PathKind::Missing);
    releasePngWriter(writer);
    // The second release, on an already released writer, must return normally.
    releasePngWriter(writer);
}

} // namespace
} // namespace velmora
