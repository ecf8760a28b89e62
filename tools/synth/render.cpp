/*
 * Renders each part of the song into its own full-length stereo track, then sums the tracks into
 * one mix using a per-part level, kick ducking, and echo and reverb sends. After that it runs the
 * shared echo and reverb and passes the sum through the master bus. renderSong drives the whole
 * path: renderDrums and renderNotes fill the Tracks, kickDucking turns the kick hits into a gain
 * curve, and masterBus rewrites the mix in place. Every buffer is songFrames() long and positions
 * wrap modulo that length. The effects therefore run twice over the loop and keep only the second
 * pass, so their tails cross the loop point.
 */
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "instruments.h"

namespace synth {

namespace {

// ---------------------------------------------------------------------------------------------
// Tracks

struct Tracks {
    StereoBuffer kick, snare, hats, crash, riser, bass, pad, arp, lead, harmony;
};

// Gate is length in steps × seconds per step × fraction; a 4-step note at 0.125 s per step with
// fraction 0.92 is held 0.46 s.
double gateSeconds(const Note& note, double fraction) {
    return note.length * kSecondsPerStep * fraction;
}

void renderDrums(const Song& song, Tracks& tracks) {
    // Each hit takes the next seed, so repeated hits of one kind get different noise while the
    // render stays repeatable; the risers carry on the same counter afterwards.
    uint32_t seed = 1;
    for (const DrumHit& hit : song.drums) {
        const int64_t at = frameOfStep(hit.step);
        switch (hit.kind) {
        case DrumKind::Kick:
            renderKick(tracks.kick, at, hit.velocity);
            break;
        case DrumKind::Snare:
            renderSnare(tracks.snare, at, hit.velocity, seed);
            break;
        case DrumKind::ClosedHat:
            renderHat(tracks.hats, at, hit.velocity, false, seed);
            break;
        case DrumKind::OpenHat:
            renderHat(tracks.hats, at, hit.velocity, true, seed);
            break;
        case DrumKind::Crash:
            renderCrash(tracks.crash, at, hit.velocity, seed);
            break;
        }
        ++seed;
    }
    for (const Riser& riser : song.risers) {
        const int64_t at = frameOfStep(riser.step);
        // The length is the difference of two rounded frame positions, so the riser ends exactly
        // on the frame where step + length begins.
        renderRiser(tracks.riser, at, frameOfStep(riser.step + riser.length) - at, riser.velocity,
                    ++seed);
    }
}

// Notes that touch the one before slide into their pitch, which makes the lead sing.
void renderLeadLine(const std::vector<Note>& notes, StereoBuffer& out, float pan) {
    const Note* previous = nullptr;
    for (const Note& note : notes) {
        // Steps are doubles, so "ends where the next starts" is tested with a tolerance; this
        // relies on each list being in time order.
        const bool touching =
            previous != nullptr && std::fabs(previous->step + previous->length - note.step) < 1e-9;
        // The lead is held for 92% of its written length.
        renderLeadNote(out, frameOfStep(note.step), gateSeconds(note, 0.92), note,
                       touching ? previous->pitch : -1, pan);
        previous = &note;
    }
}

void renderNotes(const Song& song, Tracks& tracks) {
    for (const Note& note : song.bass) {
        renderBassNote(tracks.bass, frameOfStep(note.step), gateSeconds(note, 1.0), note);
    }
    // Pad seeds start at 1000, apart from the drum counter, and each pad note gets its own.
    uint32_t seed = 1000;
    for (const Note& note : song.pad) {
        renderPadNote(tracks.pad, frameOfStep(note.step), gateSeconds(note, 1.0), note, ++seed);
    }
    for (const Note& note : song.arp) {
        renderArpNote(tracks.arp, frameOfStep(note.step), gateSeconds(note, 1.0), note);
    }
    // Lead and harmony glide independently, each against its own previous note; the harmony sits
    // off centre at pan 0.3.
    renderLeadLine(song.lead, tracks.lead, 0.0f);
    renderLeadLine(song.harmony, tracks.harmony, 0.3f);
}

void reportLevel(const char* name, const StereoBuffer& track) {
    double sum = 0.0;
    float peak = 0.0f;
    for (size_t i = 0; i < track.left.size(); ++i) {
        sum += track.left[i] * track.left[i] + track.right[i] * track.right[i];
        peak = std::max({peak, std::fabs(track.left[i]), std::fabs(track.right[i])});
    }
    // The mean is taken over both channels, hence 2 × frames. Levels at or below 1e-9 print as
    // -180 dB rather than the log of zero.
    const double rms = std::sqrt(sum / (2.0 * track.left.size()));
    auto db = [](double v) { return v > 1e-9 ? 20.0 * std::log10(v) : -180.0; };
    printf("synth: %-8s peak %6.1f dBFS  rms %6.1f dBFS\n", name, db(peak), db(rms));
}

// ---------------------------------------------------------------------------------------------
// Side-chain

// How far each kick pulls the other parts down at every frame: 1 right on the kick, fading out
// over about a quarter of a beat. Computed circularly like the tracks.
std::vector<float> kickDucking(const Song& song, int64_t frames) {
    std::vector<float> duck(static_cast<size_t>(frames), 0.0f);
    // At 44.1 kHz the attack is 110 frames and the curve spans 22050 frames; after the ramp it
    // decays with a 0.09 s time constant, reaching about 0.37 by 0.09 s.
    const int64_t attack = kSampleRate / 400;
    const int64_t span = kSampleRate / 2;
    for (const DrumHit& hit : song.drums) {
        if (hit.kind != DrumKind::Kick) continue;
        const int64_t at = frameOfStep(hit.step);
        for (int64_t i = 0; i < span; ++i) {
            const double shape =
                i < attack ? static_cast<double>(i) / attack
                           : std::exp(-static_cast<double>(i - attack) / (0.09 * kSampleRate));
            // The modulo wraps kicks near the end into the start. Overlapping kicks keep the
            // larger value rather than the sum, so duck never exceeds 1.
            float& d = duck[static_cast<size_t>((at + i) % frames)];
            d = std::max(d, static_cast<float>(shape));
        }
    }
    return duck;
}

// ---------------------------------------------------------------------------------------------
// Master

// Levels the sum with a peak follower (fast attack, slow release), then saturates softly.
void masterBus(StereoBuffer& mix) {
    const int64_t frames = frameCount(mix);
    Svf rumbleLeft;
    Svf rumbleRight;
    // One-pole coefficients 1 − exp(−1/(τ·rate)), with τ = 4 ms for a rising level and 150 ms for
    // a falling one.
    const float attack = static_cast<float>(1.0 - std::exp(-1.0 / (0.004 * kSampleRate)));
    const float release = static_cast<float>(1.0 - std::exp(-1.0 / (0.15 * kSampleRate)));
    constexpr float kThreshold = 0.5f;
    constexpr float kRatio = 3.0f;
    float follower = 0.0f;
    StereoBuffer out = makeBuffer(frames);
    // The first pass only settles the filter and follower states; the second overwrites out with
    // state already carried around the loop.
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t i = 0; i < frames; ++i) {
            const size_t k = static_cast<size_t>(i);
            // Keeping the filter's high output at 24 Hz strips sub-bass rumble before leveling.
            const float l = svfStep(rumbleLeft, mix.left[k], 24.0f, 0.0f).high;
            const float r = svfStep(rumbleRight, mix.right[k], 24.0f, 0.0f).high;
            const float level = std::max(std::fabs(l), std::fabs(r));
            follower += (level > follower ? attack : release) * (level - follower);
            float gain = 1.0f;
            if (follower > kThreshold) {
                // Above threshold the gain is (threshold/follower)^(1 − 1/ratio); for a follower
                // at 1.0 that is 0.5^(2/3) ≈ 0.63.
                gain = std::pow(kThreshold / follower, 1.0f - 1.0f / kRatio);
            }
            out.left[k] = l * gain;
            out.right[k] = r * gain;
        }
    }
    float peak = 0.0f;
    for (int64_t i = 0; i < frames; ++i) {
        const size_t k = static_cast<size_t>(i);
        peak = std::max({peak, std::fabs(out.left[k]), std::fabs(out.right[k])});
    }
    // Drive the loudest transients gently into the clipper, then land the peak at -1 dBFS.
    const float drive = peak > 0.0f ? 1.2f / peak : 1.0f;
    const float ceiling = static_cast<float>(std::pow(10.0, -1.0 / 20.0));
    // Driving the peak to 1.2 and dividing by softClip(1.2) brings that peak sample to the ceiling
    // of about 0.891.
    const float clippedPeak = softClip(1.2f);
    for (int64_t i = 0; i < frames; ++i) {
        const size_t k = static_cast<size_t>(i);
        mix.left[k] = softClip(out.left[k] * drive) / clippedPeak * ceiling;
        mix.right[k] = softClip(out.right[k] * drive) / clippedPeak * ceiling;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public

int64_t songFrames() {
    // 768 steps × 0.125 s is 96 s, which is 4,233,600 frames at 44.1 kHz.
    return frameOfStep(kTotalSteps);
}

int64_t frameOfStep(double step) {
    // Rounds to the nearest frame, halves away from zero. Step 3 is 0.375 s, or 16537.5 frames,
    // which becomes 16538.
    return static_cast<int64_t>(std::llround(step * kSecondsPerStep * kSampleRate));
}

StereoBuffer renderSong(const Song& song) {
    const int64_t frames = songFrames();
    Tracks tracks;
    // All tracks are allocated at full length before any voice writes, so tails can wrap into
    // them.
    for (StereoBuffer* t :
         {&tracks.kick, &tracks.snare, &tracks.hats, &tracks.crash, &tracks.riser, &tracks.bass,
          &tracks.pad, &tracks.arp, &tracks.lead, &tracks.harmony}) {
        *t = makeBuffer(frames);
    }
    renderDrums(song, tracks);
    renderNotes(song, tracks);

    struct Part {
        const char* name;
        const StereoBuffer* track;
        float level;
        float duckDepth;
        float echoSend;
        float reverbSend;
    };
    // Gain is level × (1 − duckDepth × duck), and the sends tap the signal after that gain; bass
    // right on a kick gets 0.5 × (1 − 0.7) = 0.15.
    const Part parts[] = {
        {"kick", &tracks.kick, 0.55f, 0.0f, 0.0f, 0.0f},
        {"snare", &tracks.snare, 0.75f, 0.0f, 0.0f, 0.35f},
        {"hats", &tracks.hats, 0.6f, 0.0f, 0.0f, 0.05f},
        {"crash", &tracks.crash, 0.28f, 0.0f, 0.0f, 0.25f},
        {"riser", &tracks.riser, 0.3f, 0.0f, 0.0f, 0.3f},
        {"bass", &tracks.bass, 0.5f, 0.7f, 0.0f, 0.0f},
        {"pad", &tracks.pad, 0.4f, 0.65f, 0.0f, 0.4f},
        {"arp", &tracks.arp, 0.2f, 0.35f, 0.4f, 0.2f},
        {"lead", &tracks.lead, 0.4f, 0.15f, 0.3f, 0.3f},
        {"harmony", &tracks.harmony, 0.22f, 0.15f, 0.25f, 0.35f},
    };
    // Reported from the raw tracks, before level, ducking or effects.
    for (const Part& part : parts) reportLevel(part.name, *part.track);

    const std::vector<float> duck = kickDucking(song, frames);
    StereoBuffer mix = makeBuffer(frames);
    StereoBuffer echoSend = makeBuffer(frames);
    StereoBuffer reverbSend = makeBuffer(frames);
    for (const Part& part : parts) {
        for (size_t k = 0; k < static_cast<size_t>(frames); ++k) {
            const float gain = part.level * (1.0f - part.duckDepth * duck[k]);
            const float l = part.track->left[k] * gain;
            const float r = part.track->right[k] * gain;
            mix.left[k] += l;
            mix.right[k] += r;
            echoSend.left[k] += l * part.echoSend;
            echoSend.right[k] += r * part.echoSend;
            reverbSend.left[k] += l * part.reverbSend;
            reverbSend.right[k] += r * part.reverbSend;
        }
    }

    // A dotted eighth: three sixteenths.
    PingPongDelay echo = makeDelay(frameOfStep(3.0), 0.38f, 3500.0f);
    Reverb reverb = makeReverb(0.72f, 0.35f, 0.02);
    constexpr float kEchoReturn = 0.45f;
    // Echo returns also feed the reverb at 0.3, so the repeats are reverberated as well; the delay
    // steps before the reverb on each frame for that reason.
    constexpr float kEchoIntoReverb = 0.3f;
    constexpr float kReverbReturn = 0.55f;
    // Pass 0 only primes the delay and reverb with the loop's own tail; only pass 1 adds their
    // returns into the mix.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < static_cast<size_t>(frames); ++k) {
            float el = 0.0f, er = 0.0f, rl = 0.0f, rr = 0.0f;
            delayStep(echo, echoSend.left[k], echoSend.right[k], el, er);
            reverbStep(reverb, reverbSend.left[k] + el * kEchoIntoReverb,
                       reverbSend.right[k] + er * kEchoIntoReverb, rl, rr);
            if (pass == 1) {
                mix.left[k] += el * kEchoReturn + rl * kReverbReturn;
                mix.right[k] += er * kEchoReturn + rr * kReverbReturn;
            }
        }
    }
    // Reported before the master bus; masterBus then overwrites mix in place, so the returned
    // buffer is the leveled and clipped result.
    reportLevel("mix", mix);
    masterBus(mix);
    return mix;
}

} // namespace synth
