// The demo show's theme as data: an original piece in D minor, 120 beats per minute, 48 bars of
// 4/4 (96 seconds), written as note and drum-hit lists on a sixteenth-note grid.
// Sections: intro bars 0-7, build 8-15, drop 16-31, break 32-39, outro 40-47; the outro winds
// down into the same pads and closed-filter arpeggio the intro opens with, so the end leads
// back into the start.
// Does not: make sound (render.h does), or know about sample rates.
#pragma once

#include <vector>

namespace synth {

constexpr double kBeatsPerMinute = 120.0;
constexpr int kStepsPerBeat = 4;
constexpr int kStepsPerBar = 16;
constexpr int kBars = 48;
constexpr int kTotalSteps = kStepsPerBar * kBars;
constexpr double kSecondsPerStep = 60.0 / kBeatsPerMinute / kStepsPerBeat;

struct Section {
    const char* name = "";
    int firstBar = 0;
    int barCount = 0;
};
const std::vector<Section>& songSections();

// Times and lengths in sixteenth steps from the start of the track.
struct Note {
    double step = 0.0;
    double length = 1.0;
    int pitch = 60; // MIDI note number
    float velocity = 1.0f;
    float tone = 0.5f; // brightness of the voice's filter, 0..1
};

enum class DrumKind { Kick, Snare, ClosedHat, OpenHat, Crash };

struct DrumHit {
    double step = 0.0;
    DrumKind kind = DrumKind::Kick;
    float velocity = 1.0f;
};

// A rising noise sweep into a section change.
struct Riser {
    double step = 0.0;
    double length = 16.0;
    float velocity = 1.0f;
};

struct Song {
    std::vector<Note> bass;
    std::vector<Note> pad;
    std::vector<Note> arp;
    std::vector<Note> lead;
    std::vector<Note> harmony; // second lead voice, a diatonic third under the hook
    std::vector<DrumHit> drums;
    std::vector<Riser> risers;
};

Song composeSong();

} // namespace synth
