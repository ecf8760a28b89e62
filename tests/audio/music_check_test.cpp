// The music check: the verdict on what a header says, then whole files with hostile headers,
// each refused for its own reason (or, when it is no music at all, left to the decoders), and
// sound music of every format let through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "audio/music_check.h"
#include "audio/music_decoder.h"
#include "hostile_music.h"

namespace velmora::test {
namespace {

std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/velmora-check-" +
           std::to_string(::getpid()) + "-" + name;
}

TEST(MusicCheck, RefusesZeroAbsurdAndOverTheLimitFacts) {
    const struct {
        MusicFacts facts;
        const char* refusal; // empty: may play
    } cases[] = {
        {{2, 44100, 180.0}, ""},
        {{-1, -1, -1.0}, ""}, // nothing known: left to the decoders
        {{1, 4000, 1.0}, ""},
        {{8, 384000, 1.0}, ""},
        {{2, 48000, 3600.0}, ""}, // exactly the limits
        {{0, 44100, 10.0}, "the header says 0 channels"},
        {{9, 44100, 10.0}, "the header says 9 channels, more than 8"},
        {{2, 0, -1.0}, "a sample rate of 0 Hz, outside 4000 to 384000 Hz"},
        {{2, 3999, 10.0}, "a sample rate of 3999 Hz"},
        {{2, 384001, 10.0}, "a sample rate of 384001 Hz"},
        {{-1, 1, -1.0}, "a sample rate of 1 Hz"},
        {{2, 44100, 3700.0}, "it lasts 3700 s, longer than an hour"},
        {{-1, -1, 1e12}, "longer than an hour"},
        {{2, 96000, 1801.0}, "it holds 346 million samples"},
        {{8, 48000, 901.0}, "more than an hour of 48 kHz stereo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.facts.channels << " channels, " << c.facts.sampleRate
                                        << " Hz, " << c.facts.seconds << " s");
        const std::string refusal = musicRefusal(c.facts);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

TEST(MusicCheck, HostileHeadersAreRefusedBeforeAnyDecoder) {
    for (const HostileMusic& c : hostileMusic()) {
        SCOPED_TRACE(c.what);
        const std::string path = tempPath(c.fileName);
        writeFile(path, c.bytes);
        const std::string refusal = checkMusicFile(path);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
        // The decoder for videos and the "#music" channel refuses the same files, and decodes
        // nothing of the rest.
        DecodedMusic music;
        std::string error;
        EXPECT_FALSE(decodeMusic(path, 48000, music, error));
        EXPECT_TRUE(music.samples.empty());
        if (*c.refusal != '\0') {
            EXPECT_EQ(error, "music refused: " + refusal);
        }
        std::remove(path.c_str());
    }
}

TEST(MusicCheck, SoundMusicOfEveryFormatPasses) {
    const std::string formats = std::string(VELMORA_FIXTURES_DIR) + "/music-formats/";
    const std::string wav = tempPath("track.wav");
    writeFile(wav, testTrackWav(2));
    const std::string wavWithTags = tempPath("tagged.wav");
    std::string tags = "INFOINAM";
    putLe32(tags, 6);
    tags += std::string("Title", 6);
    writeFile(wavWithTags, riff(fmtChunk(2, 44100) + listChunk(tags) + dataChunk(4000)));
    const std::string extensible = tempPath("extensible.wav");
    writeFile(extensible, riff(fmtChunk(6, 48000, true) + dataChunk(4800)));
    const std::string aiffFile = tempPath("tone.aiff");
    writeFile(aiffFile, aiff(2, 1000));
    for (const std::string& path :
         {formats + "tone.ogg", formats + "tone.mp3", formats + "tone.flac", wav, wavWithTags,
          extensible, aiffFile}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(checkMusicFile(path), "");
    }
    for (const std::string& path : {wav, wavWithTags, extensible, aiffFile})
        std::remove(path.c_str());
}

} // namespace
} // namespace velmora::test
