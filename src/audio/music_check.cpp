#include "audio/music_check.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace velmora {

namespace {

// A real file has a dozen chunks; a walk through more is an attack on the time it takes.
constexpr int kMaxChunks = 100000;
// SDL_mixer reads a LIST chunk whole; tags take a few hundred bytes.
constexpr uint32_t kMaxListBytes = 1u << 20;
const char* const kPastTheEnd = "a chunk that runs past the end of the file";

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// --- reading the file --------------------------------------------------------------------

// The file through FFmpeg's I/O, as the decoder reads it.
struct MusicFile {
    AVIOContext* io = nullptr;
    int64_t size = 0;

    ~MusicFile() { avio_closep(&io); }
};

// Reads n bytes at `at`. What lies past the end reads as zeros, as SDL's readers leave a value
// the file ends inside. Returns how many bytes the file held.
size_t readAt(MusicFile& file, int64_t at, uint8_t* out, size_t n) {
    std::memset(out, 0, n);
    if (avio_seek(file.io, at, SEEK_SET) < 0) return 0;
    const int got = avio_read(file.io, out, static_cast<int>(n));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

uint32_t le16(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8;
}
uint32_t le32(const uint8_t* b) {
    return le16(b) | le16(b + 2) << 16;
}
uint32_t be16(const uint8_t* b) {
    return uint32_t(b[0]) << 8 | uint32_t(b[1]);
}
uint32_t be32(const uint8_t* b) {
    return be16(b) << 16 | be16(b + 2);
}
bool isTag(const uint8_t* b, const char* tag) {
    return std::memcmp(b, tag, 4) == 0;
}

// Whether the chunk is one of `tags`, those the readers load whole. One of them that claims more
// than the file holds is damage, and FFmpeg's reader allocates and clears what a LIST chunk
// claims. Other chunks are skipped, and the samples may be cut short.
bool readWhole(const uint8_t* head, std::initializer_list<const char*> tags) {
    for (const char* tag : tags)
        if (isTag(head, tag)) return true;
    return false;
}

// --- RIFF WAVE, as SDL_mixer's WAV reader walks it -------------------------------------------
// Chunks follow each other without pad bytes, a chunk of length 0 ends the walk, and the last
// "fmt " chunk wins. The reader fails cleanly on formats it does not know; what it does not
// check is checked here: the values it divides by and the sizes it trusts.

struct WavFormat {
    int64_t channels = 0;
    int64_t rate = 0;
    int64_t frameBytes = 0;
};

// The format SDL_mixer reads from a "fmt " chunk of `length` bytes (the first 16 or 40 in
// `b`); false for one it refuses by itself.
bool readWavFormat(const uint8_t* b, uint32_t length, WavFormat& format) {
    uint32_t encoding = le16(b);
    if (encoding == 0xFFFE) {
        if (length < 40) return false;
        encoding = le32(b + 24) & 0xFFFF; // the sub-format's first two bytes
    }
    const uint32_t bits = le16(b + 14);
    const bool pcm = encoding == 1, floating = encoding == 3, law = encoding == 6 || encoding == 7;
    const bool known = (bits == 8 && (pcm || law)) || ((bits == 16 || bits == 24) && pcm) ||
                       (bits == 32 && (pcm || floating)) || (bits == 64 && floating);
    if (!known) return false;
    format.channels = le16(b + 2);
    format.rate = le32(b + 4);
    format.frameBytes = format.channels * bits / 8;
    return true;
}

// SDL_mixer copies INFO tags out of a LIST chunk with string functions that read up to a zero
// byte and trust the sizes inside; every tag it reads must lie within the chunk.
std::string checkListChunk(const std::vector<uint8_t>& list) {
    const size_t n = list.size();
    if (n < 4) return "a LIST chunk of " + std::to_string(n) + " bytes";
    if (!isTag(list.data(), "INFO")) return "";
    size_t i = 4;
    while (i + 4 < n) {
        const uint8_t* at = list.data() + i;
        if (!isTag(at, "INAM") && !isTag(at, "IART") && !isTag(at, "IALB") && !isTag(at, "BCPR")) {
            ++i;
            continue;
        }
        i += 4;
        if (i + 4 > n) return "a LIST tag whose size lies past its chunk";
        const uint32_t size = le32(list.data() + i);
        if (size > n) continue; // skipped by the reader
        i += 4;
        if (i >= n || std::memchr(list.data() + i, 0, n - i) == nullptr)
            return "a LIST tag that runs past its chunk";
        i += size;
    }
    return "";
}

std::string walkWav(MusicFile& file) {
    bool haveFormat = false, haveData = false;
    WavFormat format;
    uint32_t dataBytes = 0;
    int64_t at = 12; // after "RIFF", the size and "WAVE"
    for (int chunks = 0;; ++chunks) {
        if (chunks == kMaxChunks) return "more than " + std::to_string(kMaxChunks) + " chunks";
        uint8_t head[8];
        readAt(file, at, head, sizeof head);
        const uint32_t length = le32(head + 4);
        if (length == 0) break;
        const int64_t body = at + 8;
        const bool whole = body + length <= file.size;
        if (!whole && readWhole(head, {"fmt ", "LIST", "smpl", "id3 "})) return kPastTheEnd;
        if (isTag(head, "fmt ")) {
            if (length < 16) return "";
            uint8_t b[40];
            readAt(file, body, b, length >= 40 ? 40 : 16);
            if (!readWavFormat(b, length, format)) return "";
            const std::string refusal = musicRefusal({format.channels, format.rate, -1.0});
            if (!refusal.empty()) return refusal;
            haveFormat = true;
        } else if (isTag(head, "data")) {
            haveData = true;
            dataBytes = length;
        } else if (isTag(head, "smpl")) {
            // 36 bytes of header, then 24 per loop, each read as the header counts them.
            uint8_t loops[4];
            readAt(file, body + 28, loops, sizeof loops);
            if (length < 36 || (length - 36) / 24 < le32(loops))
                return "a smpl chunk that counts more loops than it holds";
        } else if (isTag(head, "LIST")) {
            if (length > kMaxListBytes)
                return "a LIST chunk of " + std::to_string(length) + " bytes";
            std::vector<uint8_t> list(length);
            readAt(file, body, list.data(), list.size());
            const std::string damage = checkListChunk(list);
            if (!damage.empty()) return damage;
        }
        at = body + length;
    }
    if (!haveFormat || !haveData) return "";
    const double seconds =
        static_cast<double>(dataBytes) /
        (static_cast<double>(format.rate) * static_cast<double>(format.frameBytes));
    return musicRefusal({format.channels, format.rate, seconds});
}

// --- AIFF and AIFF-C, as SDL_mixer's reader walks them --------------------------------------
// Chunks are padded to even lengths; the walk goes to the end of the file; the last "COMM"
// chunk wins.

// The rate SDL_mixer makes of an 80-bit extended float, with its own rounding and caps.
int64_t aiffRate(const uint8_t* e) {
    if (e[0] & 0x80) return 0;
    if (e[0] <= 0x3F) return 1;
    if (e[0] > 0x40) return 0x4000000;
    if (e[0] == 0x40 && e[1] > 0x1C) return 800000000;
    const uint32_t mantissa =
        uint32_t(e[2]) << 23 | uint32_t(e[3]) << 15 | uint32_t(e[4]) << 7 | uint32_t(e[5]) >> 1;
    return mantissa >> (29 - e[1]);
}

std::string walkAiff(MusicFile& file) {
    uint8_t kind[4];
    readAt(file, 8, kind, sizeof kind);
    if (!isTag(kind, "AIFF") && !isTag(kind, "AIFC")) return "";
    int64_t at = 12;
    int chunks = 0;
    do {
        if (++chunks > kMaxChunks) return "more than " + std::to_string(kMaxChunks) + " chunks";
        uint8_t head[8];
        readAt(file, at, head, sizeof head);
        const uint32_t length = be32(head + 4);
        const int64_t body = at + 8;
        if (body + length > file.size &&
            readWhole(head, {"COMM", "NAME", "AUTH", "(c) ", "ANNO", "ID3 "}))
            return kPastTheEnd;
        if (isTag(head, "COMM")) {
            // SDL_mixer reads these 18 bytes whatever length the chunk claims.
            uint8_t b[18];
            if (readAt(file, body, b, sizeof b) < sizeof b) return "";
            const int64_t rate = aiffRate(b + 8);
            const double frames = be32(b + 2);
            const std::string refusal =
                musicRefusal({be16(b), rate, rate > 0 ? frames / static_cast<double>(rate) : -1.0});
            if (!refusal.empty()) return refusal;
        }
        at = body + length + (length & 1);
    } while (at < file.size);
    return "";
}

// --- FFmpeg's reading ------------------------------------------------------------------------

MusicFacts demuxerFacts(const std::string& path) {
    MusicFacts facts;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, ("file:" + path).c_str(), nullptr, nullptr) < 0) return facts;
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVStream* stream = format->streams[index];
        facts.channels = stream->codecpar->ch_layout.nb_channels;
        facts.sampleRate = stream->codecpar->sample_rate;
        // A length guessed from the bit rate of the first frames says little about the file.
        if (format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
            if (stream->duration > 0)
                facts.seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
            else if (format->duration > 0)
                facts.seconds = static_cast<double>(format->duration) / AV_TIME_BASE;
        }
    }
    avformat_close_input(&format);
    return facts;
}

} // namespace

std::string musicRefusal(const MusicFacts& facts) {
    if (facts.channels == 0) return "the header says 0 channels";
    if (facts.channels > kMaxMusicChannels)
        return "the header says " + std::to_string(facts.channels) + " channels, more than " +
               std::to_string(kMaxMusicChannels);
    if (facts.sampleRate >= 0 &&
        (facts.sampleRate < kMinMusicRate || facts.sampleRate > kMaxMusicRate))
        return "the header says a sample rate of " + std::to_string(facts.sampleRate) +
               " Hz, outside " + std::to_string(kMinMusicRate) + " to " +
               std::to_string(kMaxMusicRate) + " Hz";
    if (facts.seconds > kMaxMusicSeconds)
        return "it lasts " + number(facts.seconds) + " s, longer than an hour";
    if (facts.channels > 0 && facts.sampleRate > 0 && facts.seconds > 0.0) {
        const double samples = static_cast<double>(facts.channels) *
                               static_cast<double>(facts.sampleRate) * facts.seconds;
        if (samples > kMaxMusicSamples)
            return "it holds " + number(samples / 1e6) +
                   " million samples (channels x rate x length), more than an hour of 48 kHz "
                   "stereo";
    }
    return "";
}

std::string checkMusicFile(const std::string& path) {
    av_log_set_level(AV_LOG_QUIET);
    {
        MusicFile file;
        if (avio_open(&file.io, ("file:" + path).c_str(), AVIO_FLAG_READ) < 0) return "";
        file.size = avio_size(file.io);
        uint8_t magic[4];
        readAt(file, 0, magic, sizeof magic);
        std::string refusal;
        if (isTag(magic, "RIFF") || isTag(magic, "WAVE"))
            refusal = walkWav(file);
        else if (isTag(magic, "FORM"))
            refusal = walkAiff(file);
        if (!refusal.empty()) return refusal;
    }
    return musicRefusal(demuxerFacts(path));
}

} // namespace velmora
