/*
 * Builds a whole PNG file in the writer's encoded buffer and then writes it at once. Rows are
 * copied in the requested order, with the sub filter, into writer.rows. The zlib stream kept in
 * the writer compresses them with one deflate call straight into the IDAT chunk. The IHDR, IDAT
 * and IEND chunks then get their lengths and CRCs around data already in place. The buffers and
 * the stream outlive each call, so frames of one size reuse them until releasePngWriter.
 */
#include "platform/png_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/fs.h"

namespace velmora {

namespace {

// PNG stores every length and field big-endian.
void putU32(unsigned char* out, uint32_t value) {
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// A chunk's length, tag and CRC around `size` data bytes already at data + 8.
void closeChunk(unsigned char* chunk, const char* tag, uint32_t size) {
    putU32(chunk, size);
    std::memcpy(chunk + 4, tag, 4);
    // The CRC covers the tag and the data but not the length.
    const uLong crc = crc32(crc32(0, Z_NULL, 0), chunk + 4, size + 4);
    putU32(chunk + 8 + size, static_cast<uint32_t>(crc));
}

// "Sub": each byte minus the same channel of the pixel to its left.
void filterRow(const unsigned char* row, size_t rowBytes, int channels, unsigned char* out) {
    // Filter byte 1 means "sub". The first pixel has nothing to its left, so it is stored as is.
    out[0] = 1;
    std::memcpy(out + 1, row, static_cast<size_t>(channels));
    // Unsigned arithmetic keeps differences modulo 256: a 10 after a 250 is stored as 16.
    for (size_t i = static_cast<size_t>(channels); i < rowBytes; ++i)
        out[1 + i] = static_cast<unsigned char>(row[i] - row[i - channels]);
}

bool writeAll(const std::string& path, const unsigned char* data, size_t size) {
    // Binary mode: a text-mode stream on Windows would turn each 10 byte into 13 10.
    FILE* file = openFile(path, "wb");
    if (file == nullptr) return false;
    // Unbuffered: the whole image goes out in one write.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const bool written = std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    // A file that failed to write or close is removed rather than left half-written.
    removeFile(path);
    return false;
}

} // namespace

bool writePngFile(PngWriter& writer, const std::string& path, int32_t width, int32_t height,
                  int channels, const unsigned char* pixels, RowOrder order) {
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return false;
    if (!writer.ready) {
        if (deflateInit(&writer.stream, 1) != Z_OK) return false;
        writer.ready = true;
    } else if (deflateReset(&writer.stream) != Z_OK) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    const size_t rows = static_cast<size_t>(height);
    // Each row gains one filter byte: 2 RGBA pixels take 8 + 1 = 9 bytes.
    writer.rows.resize((rowBytes + 1) * rows);
    for (size_t y = 0; y < rows; ++y) {
        // With 3 rows bottom first, output row 0 comes from source row 2.
        const size_t source = order == RowOrder::TopFirst ? y : rows - 1 - y;
        filterRow(pixels + source * rowBytes, rowBytes, channels,
                  writer.rows.data() + y * (rowBytes + 1));
    }

    // Signature, IHDR (25 bytes), IDAT around the compressed rows, IEND (12 bytes).
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    const uLong bound = deflateBound(&writer.stream, static_cast<uLong>(writer.rows.size()));
    writer.encoded.resize(8 + 25 + 12 + bound + 12);
    unsigned char* out = writer.encoded.data();
    std::memcpy(out, kSignature, 8);
    unsigned char* header = out + 8;
    putU32(header + 8, static_cast<uint32_t>(width));
    putU32(header + 12, static_cast<uint32_t>(height));
    header[16] = 8;                     // bits per channel
    header[17] = channels == 4 ? 6 : 2; // RGBA or RGB
    // Compression method, filter method and interlace are all 0: deflate, adaptive filtering, no
    // interlacing.
    header[18] = header[19] = header[20] = 0;
    closeChunk(header, "IHDR", 13);

    unsigned char* data = header + 25;
    writer.stream.next_in = writer.rows.data();
    writer.stream.avail_in = static_cast<uInt>(writer.rows.size());
    writer.stream.next_out = data + 8;
    writer.stream.avail_out = static_cast<uInt>(bound);
    // The output room is deflateBound's size, so anything short of Z_STREAM_END counts as failure.
    if (deflate(&writer.stream, Z_FINISH) != Z_STREAM_END) return false;
    // total_out counts from the last reset, so it is this frame's compressed size.
    const auto compressed = static_cast<uint32_t>(writer.stream.total_out);
    closeChunk(data, "IDAT", compressed);
    unsigned char* end = data + 12 + compressed;
    closeChunk(end, "IEND", 0);
    return writeAll(path, out, static_cast<size_t>(end + 12 - out));
}

void releasePngWriter(PngWriter& writer) {
    if (writer.ready) deflateEnd(&writer.stream);
    writer = PngWriter{};
}

} // namespace velmora
