#include "score.h"

#include <algorithm>

namespace synth {

namespace {

// ---------------------------------------------------------------------------------------------
// Harmony

struct Chord {
    int bass;     // root in the bass register
    int pad[3];   // close voicing around middle C, voice-led between neighbours
    int arp[5];   // chord tones from low to high for the arpeggio
    bool raisedC; // the A major chord borrows C# from the harmonic minor
};

const Chord kDm = {38, {62, 65, 69}, {57, 62, 65, 69, 74}, false};
const Chord kBb = {34, {62, 65, 70}, {58, 62, 65, 70, 74}, false};
const Chord kGm = {31, {62, 67, 70}, {55, 58, 62, 67, 70}, false};
const Chord kA = {33, {61, 64, 69}, {57, 61, 64, 69, 73}, true};
const Chord kF = {29, {60, 65, 69}, {57, 60, 65, 69, 72}, false};
const Chord kC = {36, {60, 64, 67}, {55, 60, 64, 67, 72}, false};

// One chord per bar. The A chord closing every phrase pulls back to D minor, including the
// last bar of the outro into the first bar of the intro.
const Chord& chordOfBar(int bar) {
    static const Chord* const kProgressionA[4] = {&kDm, &kBb, &kGm, &kA};
    static const Chord* const kProgressionB[4] = {&kDm, &kBb, &kF, &kC};
    static const Chord* const kBreak[8] = {&kBb, &kC, &kDm, &kDm, &kGm, &kBb, &kC, &kA};
    if (bar >= 32 && bar < 40) return *kBreak[bar - 32];
    const bool useB = (bar >= 16 && bar < 32 && (bar / 4) % 2 == 0) || (bar >= 40 && bar < 44);
    return useB ? *kProgressionB[bar % 4] : *kProgressionA[bar % 4];
}

// The diatonic third below `pitch` in D minor (C# instead of C over the A chord).
int thirdBelow(int pitch, bool raisedC) {
    // Pitch classes of D natural minor as a bit set, bit 0 being C.
    constexpr unsigned kNaturalMinor = 0b0110'1011'0101u;
    const unsigned scale = raisedC ? (kNaturalMinor & ~1u) | 0b10u : kNaturalMinor;
    auto inScale = [scale](int p) { return ((scale >> (((p % 12) + 12) % 12)) & 1u) != 0; };
    int found = 0;
    for (int p = pitch - 1; p > pitch - 6; --p) {
        if (inScale(p) && ++found == 2) return p;
    }
    return pitch - 3;
}

// ---------------------------------------------------------------------------------------------
// Melodies: {step in bar, length, pitch}

struct Phrase {
    int step;
    int length;
    int pitch;
};

// The hook: eight bars over Dm Bb F C | Dm Bb Gm A.
const std::vector<Phrase> kHook[8] = {
    {{0, 3, 81}, {3, 3, 77}, {6, 2, 74}, {8, 2, 77}, {10, 2, 81}, {12, 4, 84}},
    {{0, 6, 82}, {6, 2, 81}, {8, 4, 77}, {12, 4, 74}},
    {{0, 3, 77}, {3, 3, 81}, {6, 4, 84}, {10, 2, 81}, {12, 2, 79}, {14, 2, 77}},
    {{0, 6, 76}, {6, 2, 79}, {8, 4, 76}, {12, 4, 72}},
    {{0, 3, 81}, {3, 3, 77}, {6, 2, 74}, {8, 2, 77}, {10, 2, 81}, {12, 4, 86}},
    {{0, 3, 86}, {3, 3, 84}, {6, 2, 82}, {8, 4, 81}, {12, 4, 77}},
    {{0, 3, 79}, {3, 3, 82}, {6, 2, 86}, {8, 2, 84}, {10, 2, 82}, {12, 2, 81}, {14, 2, 79}},
    {{0, 4, 81}, {4, 4, 85}, {8, 6, 88}},
};

// The break's slow line over Bb C Dm Dm Gm Bb C A.
const std::vector<Phrase> kBreakLine[8] = {
    {{0, 8, 77}, {8, 4, 74}, {12, 4, 77}},
    {{0, 8, 79}, {8, 4, 76}, {12, 4, 72}},
    {{0, 12, 81}, {12, 2, 79}, {14, 2, 77}},
    {{0, 4, 76}, {4, 4, 77}, {8, 8, 74}},
    {{0, 8, 82}, {8, 4, 81}, {12, 4, 79}},
    {{0, 8, 77}, {8, 4, 74}, {12, 4, 77}},
    {{0, 6, 79}, {6, 2, 81}, {8, 4, 82}, {12, 4, 84}},
    {{0, 8, 85}, {8, 8, 88}},
};

void placePhrase(std::vector<Note>& out, const std::vector<Phrase>& phrase, int bar, float velocity,
                 float tone) {
    for (const Phrase& p : phrase) {
        out.push_back({static_cast<double>(bar * kStepsPerBar + p.step),
                       static_cast<double>(p.length), p.pitch, velocity, tone});
    }
}

// ---------------------------------------------------------------------------------------------
// Parts

void writePads(Song& song) {
    for (int bar = 0; bar < kBars; ++bar) {
        float velocity = 0.8f;
        float tone = 0.6f;
        if (bar < 8) {
            velocity = 0.75f;
            tone = 0.3f + 0.04f * bar;
        } else if (bar >= 32 && bar < 40) {
            velocity = 1.0f;
            tone = 0.5f;
        } else if (bar >= 44) {
            tone = 0.6f - 0.07f * (bar - 44);
        }
        for (int pitch : chordOfBar(bar).pad) {
            song.pad.push_back({static_cast<double>(bar * kStepsPerBar),
                                static_cast<double>(kStepsPerBar), pitch, velocity, tone});
        }
    }
}

// Filter opening of the arpeggio (0 closed .. 1 open): it opens through the intro, dips for the
// break and closes again through the outro, meeting the intro's value at the loop point.
float arpBrightness(double step) {
    const double bar = step / kStepsPerBar;
    auto ramp = [bar](double fromBar, double toBar, double from, double to) {
        const double t = std::clamp((bar - fromBar) / (toBar - fromBar), 0.0, 1.0);
        return static_cast<float>(from + (to - from) * t);
    };
    if (bar < 8) return ramp(0, 8, 0.1, 0.6);
    if (bar < 16) return ramp(8, 16, 0.6, 0.85);
    if (bar < 32) return 0.9f;
    if (bar < 40) return ramp(32, 40, 0.45, 0.8);
    if (bar < 44) return 0.8f;
    return ramp(44, 48, 0.8, 0.1);
}

void writeArp(Song& song) {
    static const int kPattern[16] = {0, 2, 1, 3, 2, 4, 3, 1, 0, 2, 1, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = chordOfBar(bar);
        for (int s = 0; s < kStepsPerBar; ++s) {
            const float accent = (s % 4 == 0) ? 1.0f : (s % 2 == 0 ? 0.8f : 0.65f);
            const double step = bar * kStepsPerBar + s;
            song.arp.push_back({step, 0.7, chord.arp[kPattern[s]], accent, arpBrightness(step)});
        }
    }
}

// Off-beat sixteenths after each kick: root, octave, root.
void rollingBassBar(Song& song, int bar, int lastBeat, float tone) {
    const int root = chordOfBar(bar).bass;
    static const int kOffsets[3] = {0, 12, 0};
    for (int beat = 0; beat < lastBeat; ++beat) {
        for (int s = 1; s < 4; ++s) {
            song.bass.push_back({static_cast<double>(bar * kStepsPerBar + beat * 4 + s), 0.8,
                                 root + kOffsets[s - 1], s == 2 ? 0.9f : 1.0f, tone});
        }
    }
}

void writeBass(Song& song) {
    for (int bar = 4; bar < 8; ++bar) {
        song.bass.push_back(
            {static_cast<double>(bar * kStepsPerBar), 15.0, chordOfBar(bar).bass, 0.6f, 0.15f});
    }
    for (int bar = 8; bar < 12; ++bar) {
        for (int s = 2; s < kStepsPerBar; s += 4) {
            song.bass.push_back({static_cast<double>(bar * kStepsPerBar + s), 1.6,
                                 chordOfBar(bar).bass, 0.85f, 0.2f + 0.05f * (bar - 8)});
        }
    }
    // The last beat before the drop is left empty so the drop lands harder.
    for (int bar = 12; bar < 16; ++bar) {
        rollingBassBar(song, bar, bar == 15 ? 3 : 4, 0.35f + 0.05f * (bar - 12));
    }
    for (int bar = 16; bar < 32; ++bar) rollingBassBar(song, bar, 4, 0.6f);
    for (int bar = 32; bar < 40; ++bar) {
        song.bass.push_back(
            {static_cast<double>(bar * kStepsPerBar), 16.0, chordOfBar(bar).bass, 0.75f, 0.2f});
    }
    for (int bar = 40; bar < 46; ++bar) rollingBassBar(song, bar, 4, 0.55f - 0.04f * (bar - 40));
}

void addHit(Song& song, int bar, double step, DrumKind kind, float velocity) {
    song.drums.push_back({bar * kStepsPerBar + step, kind, velocity});
}

void fourOnTheFloor(Song& song, int bar, int beats) {
    for (int beat = 0; beat < beats; ++beat) addHit(song, bar, beat * 4, DrumKind::Kick, 1.0f);
}

void backbeat(Song& song, int bar, float velocity) {
    addHit(song, bar, 4, DrumKind::Snare, velocity);
    addHit(song, bar, 12, DrumKind::Snare, velocity);
}

// Sixteenth snares from `firstStep` to the end of the bar, growing louder.
void snareRoll(Song& song, int bar, int firstStep, int every, float from, float to) {
    const int count = (kStepsPerBar - firstStep + every - 1) / every;
    for (int i = 0; i < count; ++i) {
        const float t = count > 1 ? static_cast<float>(i) / (count - 1) : 1.0f;
        addHit(song, bar, firstStep + i * every, DrumKind::Snare, from + (to - from) * t);
    }
}

void drivingHats(Song& song, int bar, float level) {
    static const float kClosed[4] = {0.55f, 0.35f, 0.0f, 0.4f};
    for (int s = 0; s < kStepsPerBar; ++s) {
        if (s % 4 == 2) {
            addHit(song, bar, s, DrumKind::OpenHat, 0.6f * level);
        } else {
            addHit(song, bar, s, DrumKind::ClosedHat, kClosed[s % 4] * level);
        }
    }
}

void writeDrums(Song& song) {
    // Intro: only off-beat hats in the second half.
    for (int bar = 4; bar < 8; ++bar) {
        for (int s = 2; s < kStepsPerBar; s += 4) {
            addHit(song, bar, s, DrumKind::ClosedHat, 0.3f + 0.05f * (bar - 4));
        }
    }
    // Build.
    for (int bar = 8; bar < 16; ++bar) {
        fourOnTheFloor(song, bar, bar == 15 ? 3 : 4);
        for (int s = 0; s < kStepsPerBar; ++s) {
            const bool offBeat = s % 4 == 2;
            if (bar < 12 && !offBeat && s % 2 == 0) continue;
            addHit(song, bar, s, DrumKind::ClosedHat, offBeat ? 0.5f : 0.25f);
        }
    }
    backbeat(song, 12, 0.7f);
    backbeat(song, 13, 0.75f);
    snareRoll(song, 14, 0, 2, 0.35f, 0.7f);
    snareRoll(song, 15, 0, 1, 0.3f, 1.0f);
    // Drop, with a fill closing every four-bar phrase.
    for (int bar = 16; bar < 32; ++bar) {
        fourOnTheFloor(song, bar, 4);
        drivingHats(song, bar, 1.0f);
        backbeat(song, bar, 1.0f);
        if (bar % 4 == 3 && bar != 31) snareRoll(song, bar, 13, 1, 0.45f, 0.8f);
    }
    snareRoll(song, 31, 8, 1, 0.4f, 0.95f);
    addHit(song, 16, 0, DrumKind::Crash, 1.0f);
    addHit(song, 24, 0, DrumKind::Crash, 1.0f);
    // Break: drums fall away, soft hats return, a roll leads into the outro.
    addHit(song, 32, 0, DrumKind::Crash, 0.8f);
    for (int bar = 36; bar < 40; ++bar) {
        for (int s = 0; s < kStepsPerBar; ++s) {
            addHit(song, bar, s, DrumKind::ClosedHat, (s % 4 == 2 ? 0.35f : 0.18f));
        }
    }
    snareRoll(song, 38, 0, 4, 0.3f, 0.55f);
    snareRoll(song, 39, 0, 1, 0.3f, 0.9f);
    // Outro: the groove returns and thins out towards the loop point.
    addHit(song, 40, 0, DrumKind::Crash, 0.9f);
    for (int bar = 40; bar < 46; ++bar) {
        fourOnTheFloor(song, bar, 4);
        drivingHats(song, bar, 1.0f - 0.1f * (bar - 40));
        if (bar < 45) backbeat(song, bar, 0.9f);
    }
    for (int s = 2; s < kStepsPerBar; s += 4) addHit(song, 46, s, DrumKind::ClosedHat, 0.3f);
}

void writeLead(Song& song) {
    for (int bar : {8, 12}) {
        placePhrase(song.lead, kHook[0], bar, 0.6f, 0.3f);
        placePhrase(song.lead, kHook[1], bar + 1, 0.6f, 0.3f);
    }
    for (int i = 0; i < 8; ++i) {
        placePhrase(song.lead, kHook[i], 16 + i, 1.0f, 0.8f);
        placePhrase(song.lead, kHook[i], 24 + i, 1.0f, 0.95f);
        const bool raised = chordOfBar(24 + i).raisedC;
        for (const Phrase& p : kHook[i]) {
            song.harmony.push_back({static_cast<double>((24 + i) * kStepsPerBar + p.step),
                                    static_cast<double>(p.length), thirdBelow(p.pitch, raised),
                                    0.8f, 0.7f});
        }
        placePhrase(song.lead, kBreakLine[i], 32 + i, 0.8f, 0.4f);
    }
    for (int i = 0; i < 4; ++i) placePhrase(song.lead, kHook[i], 40 + i, 0.8f, 0.6f);
    placePhrase(song.lead, kHook[4], 44, 0.6f, 0.4f);
    placePhrase(song.lead, kHook[5], 45, 0.5f, 0.35f);
}

void writeRisers(Song& song) {
    song.risers.push_back({6.0 * kStepsPerBar, 2.0 * kStepsPerBar, 0.35f});
    song.risers.push_back({12.0 * kStepsPerBar, 4.0 * kStepsPerBar, 0.9f});
    song.risers.push_back({38.0 * kStepsPerBar, 2.0 * kStepsPerBar, 0.7f});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public

const std::vector<Section>& songSections() {
    static const std::vector<Section> kSections = {
        {"intro", 0, 8}, {"build", 8, 8}, {"drop", 16, 16}, {"break", 32, 8}, {"outro", 40, 8},
    };
    return kSections;
}

Song composeSong() {
    Song song;
    writePads(song);
    writeArp(song);
    writeBass(song);
    writeDrums(song);
    writeLead(song);
    writeRisers(song);
    return song;
}

} // namespace synth
