/*
 * Encodes a stereo buffer either as an Ogg Vorbis stream or as a 16-bit PCM WAV file. The Ogg path
 * sets up an Encoder whose two flags record how far libvorbis set-up got. It writes the three
 * header packets on pages of their own, then feeds the samples in fixed chunks. After every chunk,
 * and once more after the end-of-stream mark, drainBlocks turns finished blocks into pages on
 * disk. The WAV path builds the whole file in memory and writes it with one fwrite; both writers
 * return false at the first failing step.
 */
#include "audio_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace synth {

namespace {

// Lets File close the stream when it leaves scope, so each early return in the writers still
// closes the file.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Writes the page header bytes and then the body bytes; a short write of either part counts as
// failure.
bool writePage(FILE* f, const ogg_page& page) {
    return fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
               static_cast<size_t>(page.header_len) &&
           fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) ==
               static_cast<size_t>(page.body_len);
}

// The libvorbis encoder state, cleared in reverse order of set-up whatever happens.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Each flag is set only after the matching libvorbis or libogg init has run, so the destructor
    // clears just the parts that exist when writeOggVorbis returns early.
    bool analysisReady = false;
    bool streamReady = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        if (analysisReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

// Moves every finished block through the bitrate manager into Ogg pages on disk.
bool drainBlocks(Encoder& enc, FILE* f) {
    ogg_packet packet;
    ogg_page page;
    // blockout returns 1 while the analysis buffer holds enough samples for another block; passing
    // no packet to vorbis_analysis hands the block to the bitrate manager, which then releases
    // zero or more packets.
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
        vorbis_analysis(&enc.block, nullptr);
        vorbis_bitrate_addblock(&enc.block);
        while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
            ogg_stream_packetin(&enc.stream, &packet);
            // pageout emits only full pages, so partly filled data waits in the stream for a later
            // call or the final flush.
            while (ogg_stream_pageout(&enc.stream, &page) != 0) {
                if (!writePage(f, page)) return false;
            }
        }
    }
    return true;
}

// Appends the low `bytes` bytes of value, least significant first: 0x12345678 with 4 gives 78 56
// 34 12.
void putLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Clamps to [-1, 1] and scales by 32767, so -1 becomes -32767 and 0.5 becomes lround(16383.5) =
// 16384.
int16_t toPcm16(float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

bool writeOggVorbis(const std::string& path, const StereoBuffer& audio, float quality,
                    const std::string& title) {
    File f(fopen(path.c_str(), "wb"));
    if (!f) return false;
    Encoder enc;
    // Two channels at kSampleRate with quality passed straight to the VBR set-up; returning here
    // leaves only info and comment for the destructor to clear.
    if (vorbis_encode_init_vbr(&enc.info, 2, kSampleRate, quality) != 0) return false;
    vorbis_comment_add_tag(&enc.comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&enc.comment, "ENCODER", "velmora-synth");
    // The dsp state must exist before the block is tied to it, and both before headerout below.
    if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) return false;
    vorbis_block_init(&enc.dsp, &enc.block);
    enc.analysisReady = true;
    // A fixed serial keeps the output byte-identical between runs.
    ogg_stream_init(&enc.stream, 0x56454C4D);
    enc.streamReady = true;

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    // Builds the identification, comment and codebook packets from the dsp state and the tags
    // added above; they enter the stream in that order.
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&enc.stream, &header);
    ogg_stream_packetin(&enc.stream, &commentHeader);
    ogg_stream_packetin(&enc.stream, &codeHeader);
    ogg_page page;
    // The headers get pages of their own, as the format requires, before any audio.
    while (ogg_stream_flush(&enc.stream, &page) != 0) {
        if (!writePage(f.get(), page)) return false;
    }

    constexpr int64_t kChunk = 4096;
    const int64_t frames = frameCount(audio);
    // Feeds at most kChunk frames per call, so 10000 frames go in as 4096, 4096 and 1808. An empty
    // buffer skips the loop and still gets the end-of-stream mark below.
    for (int64_t at = 0; at < frames; at += kChunk) {
        const int64_t n = std::min(kChunk, frames - at);
        float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
        // buffer[0] and buffer[1] are the per-channel arrays libvorbis handed out for n frames;
        // left goes to channel 0, right to channel 1.
        std::copy_n(audio.left.begin() + at, n, buffer[0]);
        std::copy_n(audio.right.begin() + at, n, buffer[1]);
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
        if (!drainBlocks(enc, f.get())) return false;
    }
    // Zero samples mark the end of the stream; the last page then carries the exact length.
    vorbis_analysis_wrote(&enc.dsp, 0);
    if (!drainBlocks(enc, f.get())) return false;
    // Flush forces out the last partial page, which pageout would hold back.
    while (ogg_stream_flush(&enc.stream, &page) != 0) {
        if (!writePage(f.get(), page)) return false;
    }
    // Success needs the buffered bytes handed to the OS; File closes the stream on return.
    return fflush(f.get()) == 0;
}

bool writeWav(const std::string& path, const StereoBuffer& audio) {
    const int64_t frames = frameCount(audio);
    // Four bytes per frame: two interleaved 16-bit channels.
    const uint64_t dataBytes = static_cast<uint64_t>(frames) * 4;
    // The RIFF size field holds 36 + dataBytes and must fit in 32 bits, so larger renders return
    // false before anything is written.
    if (dataBytes > 0xFFFFFFFFull - 36) return false;
    std::vector<uint8_t> bytes;
    // 44 header bytes: 12 for RIFF, its size and WAVE, 24 for the fmt chunk, 8 for the data chunk
    // header.
    bytes.reserve(44 + static_cast<size_t>(dataBytes));
    auto tag = [&bytes](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The whole file length minus the 8 bytes of this RIFF tag and size.
    putLe(bytes, static_cast<uint32_t>(36 + dataBytes), 4);
    tag("WAVE");
    tag("fmt ");
    // Length of the fmt body: the six fields below add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    putLe(bytes, 16, 4);
    putLe(bytes, 1, 2); // PCM
    putLe(bytes, 2, 2); // channels
    putLe(bytes, kSampleRate, 4);
    putLe(bytes, kSampleRate * 4, 4); // bytes per second
    putLe(bytes, 4, 2);               // bytes per frame
    putLe(bytes, 16, 2);              // bits per sample
    tag("data");
    putLe(bytes, static_cast<uint32_t>(dataBytes), 4);
    for (int64_t i = 0; i < frames; ++i) {
        // The cast to uint16_t keeps the two's-complement bit pattern, so -1 is written as FF FF;
        // each frame is left then right.
        putLe(bytes, static_cast<uint16_t>(toPcm16(audio.left[static_cast<size_t>(i)])), 2);
        putLe(bytes, static_cast<uint16_t>(toPcm16(audio.right[static_cast<size_t>(i)])), 2);
    }
    // The file is opened only after all bytes are built, so it is written in one fwrite.
    File f(fopen(path.c_str(), "wb"));
    if (!f) return false;
    return fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() && fflush(f.get()) == 0;
}

} // namespace synth
