/*
 * Renders drum hits and pitched notes by adding samples into a StereoBuffer from a start frame
 * onward. Each render function builds its own oscillators, filters and noise generators locally,
 * so calls share no state, the same arguments always add the same samples, and overlapping calls
 * simply sum. A sound's length comes from a fixed duration, a caller-given frame count or
 * adsrLength for the gate. Every frame goes through addFrame, so anything running past the buffer
 * end wraps to its start. Drums take a velocity and, where their noise varies per hit, a seed;
 * pitched voices read pitch, tone and velocity from a Note.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Seconds per sample; t = i * kDt is the time since the sound started.
constexpr double kDt = 1.0 / kSampleRate;

int64_t framesOf(double seconds) {
    // Rounds up, so 0.5 s gives 22050 frames and 0.168 s (7408.8) gives 7409.
    return static_cast<int64_t>(std::ceil(seconds * kSampleRate));
}

// A few milliseconds of fade at the end of a fixed-length hit, so cutting it never clicks.
float tailFade(int64_t i, int64_t length) {
    // kSampleRate / 200 is 220 frames, 5 ms. left runs from length down to 1, so gain falls
    // linearly over the last 220 frames to 1/220 on the final one; a sound shorter than 220 frames
    // starts already below 1.
    const int64_t fade = kSampleRate / 200;
    const int64_t left = length - i;
    return left >= fade ? 1.0f : static_cast<float>(left) / fade;
}

// Six square waves at unrelated ratios: the clangy core of hats and cymbals.
struct Metal {
    Oscillator osc[6];
};

float metalStep(Metal& metal, double base) {
    // All six oscillators start at phase 0; at base 317 Hz the partials run from 317 Hz to about
    // 1144 Hz before filtering.
    static const double kRatios[6] = {1.0, 1.47, 1.83, 2.51, 2.93, 3.61};
    float sum = 0.0f;
    // Dividing by 6 keeps the sum of six unit square waves within [-1, 1] apart from the edge
    // corrections.
    for (int k = 0; k < 6; ++k) sum += pulseStep(metal.osc[k], base * kRatios[k] * kDt, 0.5);
    return sum / 6.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drums

void renderKick(StereoBuffer& out, int64_t start, float velocity) {
    const int64_t length = framesOf(0.5);
    Oscillator body;
    // The fixed seed 7 gives every kick the same click; kicks differ only in start and velocity.
    Noise noise = seededNoise(7);
    Svf clickFilter;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        // A fast pitch drop gives the punch, the slow tail the weight.
        const double hz = 46.0 + 120.0 * std::exp(-t / 0.035) + 260.0 * std::exp(-t / 0.005);
        // Amplitude ramps over 1.5 ms, about 66 frames, so the sine does not start with a step,
        // then decays with a 0.32 s constant.
        const double amp = std::min(1.0, t / 0.0015) * std::exp(-t / 0.32);
        const float tone = sineStep(body, hz * kDt) * static_cast<float>(amp);
        // The click is noise band-passed near 3 kHz with a 4 ms decay, at half level.
        const float click = svfStep(clickFilter, nextNoise(noise), 3000.0f, 0.2f).band *
                            static_cast<float>(std::exp(-t / 0.004)) * 0.5f;
        // Only the tone is driven 1.6 times into softClip; the click is added after the clip.
        const float s = (softClip(1.6f * tone) + click) * velocity * tailFade(i, length);
        addFrame(out, start + i, s, s);
    }
}

void renderSnare(StereoBuffer& out, int64_t start, float velocity, uint32_t seed) {
    const int64_t length = framesOf(0.4);
    Oscillator low;
    Oscillator high;
    Noise noise = seededNoise(seed);
    Svf body;
    Svf air;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        // The pitch factor starts at 1.4 and falls toward 1, so the 185 Hz body starts near 259
        // Hz.
        const double drop = 1.0 + 0.4 * std::exp(-t / 0.01);
        const float tone = sineStep(low, 185.0 * drop * kDt) * std::exp(-t / 0.07) * 0.55f +
                           sineStep(high, 330.0 * drop * kDt) * std::exp(-t / 0.04) * 0.3f;
        const float n = nextNoise(noise);
        // One noise sample feeds both filters: a band near 3.2 kHz for the rattle body and a
        // high-pass above 7.5 kHz for air.
        const float rattle = svfStep(body, n, 3200.0f, 0.3f).band * 1.3f +
                             svfStep(air, n, 7500.0f, 0.0f).high * 0.35f;
        // The noise has its own 0.13 s decay, longer than either tone decay.
        const float s = (tone + rattle * static_cast<float>(std::exp(-t / 0.13))) * velocity *
                        tailFade(i, length);
        addFrame(out, start + i, s, s);
    }
}

void renderHat(StereoBuffer& out, int64_t start, float velocity, bool open, uint32_t seed) {
    const double decay = open ? 0.16 : 0.028;
    // Six decay constants, as in the release span: open 0.16 s lasts 0.96 s, closed 0.028 s lasts
    // 7409 frames.
    const int64_t length = framesOf(decay * 6.0);
    Metal metal;
    Noise noise = seededNoise(seed);
    Svf filter;
    Svf shimmer;
    float gl = 0.0f;
    float gr = 0.0f;
    // Open hats sit slightly left at -0.2, closed hats slightly right at 0.25.
    panGains(open ? -0.2f : 0.25f, gl, gr);
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        const float raw = metalStep(metal, 317.0) * 0.7f + nextNoise(noise) * 0.45f;
        // High-pass at 7.2 kHz, then a band near 11 kHz taken from that result and added at half
        // level.
        const float bright = svfStep(filter, raw, 7200.0f, 0.25f).high;
        const float sizzle = svfStep(shimmer, bright, 11000.0f, 0.1f).band * 0.5f;
        const float s = (bright + sizzle) * static_cast<float>(std::exp(-t / decay)) * velocity *
                        tailFade(i, length);
        addFrame(out, start + i, s * gl, s * gr);
    }
}

void renderCrash(StereoBuffer& out, int64_t start, float velocity, uint32_t seed) {
    const int64_t length = framesOf(4.0);
    Metal metal;
    Noise noiseLeft = seededNoise(seed);
    // Seeds 101 apart give the channels different noise while both share one metal ring.
    Noise noiseRight = seededNoise(seed + 101);
    Svf filterLeft;
    Svf filterRight;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        const float ring = metalStep(metal, 421.0) * 0.5f;
        // 2 ms attack, then a 0.8 s decay: at 4 s the level is exp(-5), about 0.0067, before
        // tailFade brings it down further.
        const float env = static_cast<float>(std::min(1.0, t / 0.002) * std::exp(-t / 0.8)) *
                          velocity * tailFade(i, length);
        // Both sides are high-passed at 4.8 kHz through separate filter states.
        const float l = svfStep(filterLeft, ring + nextNoise(noiseLeft), 4800.0f, 0.1f).high;
        const float r = svfStep(filterRight, ring + nextNoise(noiseRight), 4800.0f, 0.1f).high;
        addFrame(out, start + i, l * env, r * env);
    }
}

void renderRiser(StereoBuffer& out, int64_t start, int64_t length, float velocity, uint32_t seed) {
    Noise noiseLeft = seededNoise(seed);
    // Separate noise per side, with seeds 57 apart.
    Noise noiseRight = seededNoise(seed + 57);
    Svf filterLeft;
    Svf filterRight;
    for (int64_t i = 0; i < length; ++i) {
        // x runs from 0 to just under 1 across the caller's length; a length of 0 or less renders
        // nothing.
        const double x = static_cast<double>(i) / length;
        // Cutoff doubles five times across the riser, from 300 Hz toward 9600 Hz, while the level
        // rises as x squared.
        const float cutoff = static_cast<float>(300.0 * std::pow(2.0, 5.0 * x));
        const float env = static_cast<float>(x * x) * velocity * tailFade(i, length);
        const float l = svfStep(filterLeft, nextNoise(noiseLeft), cutoff, 0.6f).band;
        const float r = svfStep(filterRight, nextNoise(noiseRight), cutoff, 0.6f).band;
        addFrame(out, start + i, l * env, r * env);
    }
}

// ---------------------------------------------------------------------------------------------
// Pitched voices

void renderBassNote(StereoBuffer& out, int64_t start, double gate, const Note& note) {
    // Release 0.03 s, so the note sounds for gate + 0.18 s.
    const Adsr env = {0.003, 0.2, 0.7, 0.03};
    const int64_t length = framesOf(adsrLength(env, gate));
    const double hz = midiToHz(note.pitch);
    // The square runs 0.08 semitone above the saw.
    const double detuned = midiToHz(note.pitch + 0.08);
    // tone maps to cutoff over six octaves: tone 0 gives 60 Hz, 0.5 gives 480 Hz, 1 gives 3840 Hz.
    const double baseCutoff = 60.0 * std::pow(2.0, 6.0 * note.tone);
    Oscillator saw;
    Oscillator square;
    Oscillator sub;
    Svf filter;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        const float raw =
            sawStep(saw, hz * kDt) * 0.6f + pulseStep(square, detuned * kDt, 0.5) * 0.4f;
        // Cutoff starts at four times the base and falls back with an 80 ms constant.
        const float cutoff = static_cast<float>(baseCutoff * (1.0 + 3.0 * std::exp(-t / 0.08)));
        const float low = svfStep(filter, raw, cutoff, 0.35f).low;
        // A sine one octave below is added after the filter, so a low tone does not darken the
        // sub.
        const float s = (low * 0.8f + sineStep(sub, hz * 0.5 * kDt) * 0.5f) *
                        static_cast<float>(adsrLevel(env, t, gate)) * note.velocity;
        addFrame(out, start + i, s, s);
    }
}

void renderPadNote(StereoBuffer& out, int64_t start, double gate, const Note& note, uint32_t seed) {
    // Five saws spread from -0.13 to +0.12 semitone, each with its own pan position.
    static const double kDetune[5] = {-0.13, -0.06, 0.0, 0.07, 0.12};
    static const float kPan[5] = {-0.85f, 0.45f, 0.0f, -0.45f, 0.85f};
    const Adsr env = {0.25, 1.0, 0.85, 0.5};
    const int64_t length = framesOf(adsrLength(env, gate));
    Oscillator saws[5];
    double increments[5];
    float gainLeft[5];
    float gainRight[5];
    Noise phases = seededNoise(seed);
    for (int k = 0; k < 5; ++k) {
        // Noise in [-1, 1) maps to a start phase in [0, 1), so the saws begin out of step and the
        // seed fixes the pattern.
        saws[k].phase = 0.5 + 0.5 * nextNoise(phases);
        increments[k] = midiToHz(note.pitch + kDetune[k]) * kDt;
        panGains(kPan[k], gainLeft[k], gainRight[k]);
    }
    // tone spans four octaves: 300 Hz at 0 up to 4800 Hz at 1.
    const double baseCutoff = 300.0 * std::pow(2.0, 4.0 * note.tone);
    Svf filterLeft;
    Svf filterRight;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        float l = 0.0f;
        float r = 0.0f;
        for (int k = 0; k < 5; ++k) {
            const float s = sawStep(saws[k], increments[k]);
            l += s * gainLeft[k];
            r += s * gainRight[k];
        }
        // An eight-second sweep: twelve whole cycles in the loop, so it wraps seamlessly.
        const double absolute = static_cast<double>(start + i) / kSampleRate;
        // The sweep reads absolute time from start + i, not t, so all pad notes follow one shared
        // sweep, moving the cutoff 20% either side of the base.
        const float cutoff =
            static_cast<float>(baseCutoff * (1.0 + 0.2 * std::sin(2.0 * kPi * absolute / 8.0)));
        // The 0.3 factor scales down the sum of five saws.
        const float amp = static_cast<float>(adsrLevel(env, t, gate)) * note.velocity * 0.3f;
        // Left and right sums are filtered separately with the same cutoff.
        addFrame(out, start + i, svfStep(filterLeft, l, cutoff, 0.2f).low * amp,
                 svfStep(filterRight, r, cutoff, 0.2f).low * amp);
    }
}

void renderArpNote(StereoBuffer& out, int64_t start, double gate, const Note& note) {
    // Low sustain and short decay make the note drop soon after the attack; length is gate + 0.48
    // s.
    const Adsr env = {0.002, 0.12, 0.25, 0.08};
    const int64_t length = framesOf(adsrLength(env, gate));
    const double hz = midiToHz(note.pitch);
    // 200 Hz at tone 0 up to about 18 kHz at tone 1; the tripled start can exceed svfStep's cap,
    // which holds it at 19845 Hz.
    const double baseCutoff = 200.0 * std::pow(2.0, 6.5 * note.tone);
    Oscillator pulse;
    Oscillator saw;
    Svf filter;
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        // A 25% pulse with a saw 0.3% sharp, about 5 cents.
        const float raw =
            pulseStep(pulse, hz * kDt, 0.25) * 0.75f + sawStep(saw, hz * 1.003 * kDt) * 0.25f;
        // Cutoff starts at three times the base and settles with a 50 ms constant.
        const float cutoff = static_cast<float>(baseCutoff * (1.0 + 2.0 * std::exp(-t / 0.05)));
        const float s = svfStep(filter, raw, cutoff, 0.5f).low *
                        static_cast<float>(adsrLevel(env, t, gate)) * note.velocity;
        addFrame(out, start + i, s, s);
    }
}

void renderLeadNote(StereoBuffer& out, int64_t start, double gate, const Note& note, int glideFrom,
                    float pan) {
    // Length is gate + 0.72 s from the 0.12 s release.
    const Adsr env = {0.006, 0.25, 0.75, 0.12};
    const int64_t length = framesOf(adsrLength(env, gate));
    const double baseCutoff = 400.0 * std::pow(2.0, 5.0 * note.tone);
    Oscillator saw;
    Oscillator pulse;
    Svf filter;
    float gl = 0.0f;
    float gr = 0.0f;
    panGains(pan, gl, gr);
    for (int64_t i = 0; i < length; ++i) {
        const double t = i * kDt;
        double pitch = note.pitch;
        // A negative glideFrom means no glide. Otherwise pitch starts at glideFrom and closes on
        // the note with a 12 ms constant: from 60 to 64 it is 64 - 4/e, about 62.5, after 12 ms.
        if (glideFrom >= 0) pitch += (glideFrom - note.pitch) * std::exp(-t / 0.012);
        // Vibrato fades in on held notes only.
        const double vibratoDepth = 0.18 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0);
        // Depth ramps from 0 at 0.2 s to 0.18 semitone at 0.5 s, wobbling at 5.5 Hz.
        pitch += vibratoDepth * std::sin(2.0 * kPi * 5.5 * t);
        // Pitch changes every sample, so the frequency is recomputed per sample rather than once
        // per note.
        const double hz = midiToHz(pitch);
        // Pulse width sweeps 0.15 to 0.45 at 0.7 Hz, inside pulseStep's clamp.
        const double width = 0.3 + 0.15 * std::sin(2.0 * kPi * 0.7 * t);
        const float raw = sawStep(saw, hz * kDt) * 0.55f +
                          pulseStep(pulse, midiToHz(pitch + 0.07) * kDt, width) * 0.45f;
        // Cutoff starts at 2.5 times the base and settles with a 100 ms constant.
        const float cutoff = static_cast<float>(baseCutoff * (1.0 + 1.5 * std::exp(-t / 0.1)));
        const float s = svfStep(filter, raw, cutoff, 0.25f).low *
                        static_cast<float>(adsrLevel(env, t, gate)) * note.velocity;
        addFrame(out, start + i, s * gl, s * gr);
    }
}

} // namespace synth
