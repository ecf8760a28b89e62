/*
 * Implements the per-sample building blocks of the synth: each function takes a state record owned
 * by the caller, updates it and returns or writes one sample. The oscillators share the phase
 * helpers and polyBlep, the delay reuses svfStep as its damping filter, and the reverb runs a
 * pre-delay, then per-channel parallel combs, then series all-passes. Each delay line is a
 * circular buffer whose slot is read before it is overwritten and whose position wraps to zero at
 * the line length, so the delay in frames equals the line length.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Correction of a unit step spread over one sample either side of the discontinuity.
double polyBlep(double t, double dt) {
    // Just after the wrap, u = t / dt in [0, 1) gives 2u - u^2 - 1, rising from -1 to 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    // Just before the wrap, u = (t - 1) / dt in (-1, 0] gives (u + 1)^2, rising from 0 to 1; with
    // dt = 0.01 and t = 0.995, u = -0.5 and the correction is 0.25.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

void advance(Oscillator& osc, double increment) {
    osc.phase += increment;
    // Subtracting the floor keeps phase in [0, 1) for any increment, including ones above 1 or
    // below 0.
    osc.phase -= std::floor(osc.phase);
}

// Caps the step at 0.45 cycles per sample, about 19.8 kHz at 44.1 kHz, and turns negative steps
// into 0; below 0.5 the two polyBlep windows cannot overlap.
double clampIncrement(double increment) {
    return std::clamp(increment, 0.0, 0.45);
}

// Reads the sample stored one line length ago, smooths it with a one-pole lowpass held in store
// (damping 0 passes it unchanged, near 1 darkens it), and writes input plus feedback times the
// smoothed value back into the same slot.
float combStep(CombFilter& comb, float input, float feedback, float damping) {
    const float out = comb.line[comb.position];
    comb.store = out * (1.0f - damping) + comb.store * damping;
    comb.line[comb.position] = input + comb.store * feedback;
    if (++comb.position == static_cast<int64_t>(comb.line.size())) comb.position = 0;
    return out;
}

float allPassStep(AllPass& pass, float input) {
    constexpr float kGain = 0.5f;
    const float delayed = pass.line[pass.position];
    // Gain 0.5 on both paths: out = delayed - 0.5 * input, and the line takes input + 0.5 * out.
    const float out = delayed - kGain * input;
    pass.line[pass.position] = input + kGain * out;
    if (++pass.position == static_cast<int64_t>(pass.line.size())) pass.position = 0;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Buffers

StereoBuffer makeBuffer(int64_t frames) {
    StereoBuffer buffer;
    buffer.left.assign(static_cast<size_t>(frames), 0.0f);
    buffer.right.assign(static_cast<size_t>(frames), 0.0f);
    return buffer;
}

int64_t frameCount(const StereoBuffer& buffer) {
    return static_cast<int64_t>(buffer.left.size());
}

void addFrame(StereoBuffer& buffer, int64_t index, float left, float right) {
    const int64_t n = frameCount(buffer);
    // C++ % keeps the sign of the dividend, so index -1 gives -1 here and the next line turns it
    // into n - 1.
    int64_t i = index % n;
    if (i < 0) i += n;
    buffer.left[static_cast<size_t>(i)] += left;
    buffer.right[static_cast<size_t>(i)] += right;
}

void panGains(float pan, float& left, float& right) {
    // Maps pan -1..1 onto 0..pi/2: pan -1 gives left 1, right 0; pan 0 gives both cos(pi/4), about
    // 0.707, so left squared plus right squared is always 1.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

double midiToHz(double note) {
    // Equal temperament around note 69 = 440 Hz: note 81 gives 880 Hz, 57 gives 220 Hz, and
    // fractional notes detune.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// ---------------------------------------------------------------------------------------------
// Sources

Noise seededNoise(uint32_t seed) {
    Noise noise;
    // The multiply spreads nearby seeds apart, and setting the low bit makes the state odd and so
    // never zero.
    noise.state = (seed * 2654435761u) | 1u;
    return noise;
}

float nextNoise(Noise& noise) {
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    // Dividing the 32-bit state by 2^31 and subtracting 1 maps 0 .. 2^32 - 1 onto [-1, 1).
    return static_cast<float>(x / 2147483648.0 - 1.0);
}

float sawStep(Oscillator& osc, double increment) {
    const double dt = clampIncrement(increment);
    // The plain saw 2p - 1 drops from +1 to -1 at the wrap; subtracting polyBlep rounds that edge,
    // e.g. dt 0.01 at phase 0.995 gives 0.99 - 0.25 = 0.74.
    const double value = 2.0 * osc.phase - 1.0 - polyBlep(osc.phase, dt);
    advance(osc, dt);
    return static_cast<float>(value);
}

float pulseStep(Oscillator& osc, double increment, double width) {
    const double dt = clampIncrement(increment);
    const double w = std::clamp(width, 0.05, 0.95);
    // The rising edge sits at phase 0, where the wave jumps from -1 to +1, so the correction is
    // added there.
    double value = osc.phase < w ? 1.0 : -1.0;
    value += polyBlep(osc.phase, dt);
    // Shifting by 1 - w moves the falling edge at phase w onto the wrap point, so the same
    // polyBlep shapes it and is subtracted for the downward jump; with w = 0.25, phase 0.25 maps
    // to 1.0 and folds to 0.
    double fallPhase = osc.phase + 1.0 - w;
    fallPhase -= std::floor(fallPhase);
    value -= polyBlep(fallPhase, dt);
    advance(osc, dt);
    return static_cast<float>(value);
}

float sineStep(Oscillator& osc, double increment) {
    // A sine has no edges, so the increment is used as given, without clamping or correction.
    const double value = std::sin(2.0 * kPi * osc.phase);
    advance(osc, increment);
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------------------------
// Filter and envelope

SvfOutput svfStep(Svf& filter, float input, float cutoffHz, float resonance) {
    // Cutoff held between 10 Hz and 0.45 of the sample rate, 19845 Hz, so the tangent below stays
    // finite.
    const double fc = std::clamp(static_cast<double>(cutoffHz), 10.0, kSampleRate * 0.45);
    // Pre-warped integrator gain: at 1 kHz, g = tan(pi * 1000 / 44100), about 0.0714.
    const double g = std::tan(kPi * fc / kSampleRate);
    // Damping k falls from 2 at resonance 0 to 0.04 at the 0.98 cap; it never reaches 0, so the
    // filter always decays.
    const double k = 2.0 - 2.0 * std::clamp(static_cast<double>(resonance), 0.0, 0.98);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    // v3 is the input minus the low state; v1 and v2 are the band and low outputs of the two
    // integrators solved together for this sample.
    const double v3 = input - filter.ic2;
    const double v1 = a1 * filter.ic1 + a2 * v3;
    const double v2 = filter.ic2 + a2 * filter.ic1 + a3 * v3;
    // Each state becomes twice its new output minus its old value, the trapezoidal update.
    filter.ic1 = static_cast<float>(2.0 * v1 - filter.ic1);
    filter.ic2 = static_cast<float>(2.0 * v2 - filter.ic2);
    SvfOutput out;
    out.low = static_cast<float>(v2);
    out.band = static_cast<float>(v1);
    // High-pass is what is left of the input after the damped band and the low-pass are taken
    // away.
    out.high = static_cast<float>(input - k * v1 - v2);
    return out;
}

double adsrLevel(const Adsr& env, double t, double gate) {
    if (t < 0.0) return 0.0;
    auto held = [&env](double u) {
        // Attack is a linear ramp from 0 to 1; after it the level falls from 1 toward sustain with
        // time constant decay.
        if (u < env.attack) return u / env.attack;
        return env.sustain + (1.0 - env.sustain) * std::exp(-(u - env.attack) / env.decay);
    };
    if (t < gate) return held(t);
    // x counts release time constants since the gate closed; release starts from the held level at
    // gate, so letting go mid-attack never jumps.
    const double x = (t - gate) / env.release;
    if (x >= kReleaseSpan) return 0.0;
    // Shifted so the curve lands on exactly zero at the end of the span.
    const double floor = std::exp(-kReleaseSpan);
    // exp(-6) is about 0.0025; subtracting it and rescaling keeps the start at held(gate) and puts
    // the end on 0.
    return held(gate) * (std::exp(-x) - floor) / (1.0 - floor);
}

double adsrLength(const Adsr& env, double gate) {
    // Gate plus six release constants: a 0.5 s gate with release 0.1 s sounds for 1.1 s.
    return gate + env.release * kReleaseSpan;
}

// ---------------------------------------------------------------------------------------------
// Effects

PingPongDelay makeDelay(int64_t delayFrames, float feedback, float dampHz) {
    PingPongDelay delay;
    // Both lines get delayFrames samples, which is the echo time in frames.
    delay.lineLeft.assign(static_cast<size_t>(delayFrames), 0.0f);
    delay.lineRight.assign(static_cast<size_t>(delayFrames), 0.0f);
    delay.feedback = feedback;
    delay.dampHz = dampHz;
    return delay;
}

void delayStep(PingPongDelay& delay, float inLeft, float inRight, float& outLeft, float& outRight) {
    // Each slot is read before it is overwritten, so a sample returns after exactly one line
    // length.
    const size_t p = static_cast<size_t>(delay.position);
    outLeft = delay.lineLeft[p];
    outRight = delay.lineRight[p];
    // The input enters on the left only; each repeat crosses to the other side.
    const float toRight = svfStep(delay.dampLeft, outLeft, delay.dampHz, 0.0f).low;
    const float toLeft = svfStep(delay.dampRight, outRight, delay.dampHz, 0.0f).low;
    // An impulse sounds first on the left at full level, one line length later on the right scaled
    // by feedback, then on the left by feedback squared, each repeat low-passed again at dampHz.
    delay.lineLeft[p] = 0.5f * (inLeft + inRight) + toLeft * delay.feedback;
    delay.lineRight[p] = toRight * delay.feedback;
    if (++delay.position == static_cast<int64_t>(delay.lineLeft.size())) delay.position = 0;
}

Reverb makeReverb(float size, float damping, double preDelaySeconds) {
    static const int kCombLengths[8] = {1051, 1163, 1249, 1367, 1433, 1511, 1583, 1657};
    static const int kAllPassLengths[4] = {613, 487, 373, 241};
    constexpr int kStereoSpread = 29;
    Reverb reverb;
    // Size 0 gives comb feedback 0.7, size 1 gives 0.98; larger sizes ring longer.
    reverb.feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    reverb.damping = damping;
    for (int ch = 0; ch < 2; ++ch) {
        // Right-channel lines are 29 samples longer than the left ones, e.g. 1051 becomes 1080.
        const int spread = ch * kStereoSpread;
        for (int i = 0; i < 8; ++i) {
            reverb.combs[ch][i].line.assign(static_cast<size_t>(kCombLengths[i] + spread), 0.0f);
        }
        for (int i = 0; i < 4; ++i) {
            reverb.allPasses[ch][i].line.assign(static_cast<size_t>(kAllPassLengths[i] + spread),
                                                0.0f);
        }
        // Pre-delay in frames, at least one: 0.02 s gives 882 frames, and 0 s still gives one
        // frame of delay.
        const auto preFrames = static_cast<size_t>(std::max(1.0, preDelaySeconds * kSampleRate));
        reverb.preDelay[ch].assign(preFrames, 0.0f);
    }
    return reverb;
}

void reverbStep(Reverb& reverb, float inLeft, float inRight, float& outLeft, float& outRight) {
    // Same read-then-write pattern as the delay: the reverb hears what was stored one pre-delay
    // length ago.
    const size_t p = static_cast<size_t>(reverb.preDelayPosition);
    const float delayed[2] = {reverb.preDelay[0][p], reverb.preDelay[1][p]};
    reverb.preDelay[0][p] = inLeft;
    reverb.preDelay[1][p] = inRight;
    if (++reverb.preDelayPosition == static_cast<int64_t>(reverb.preDelay[0].size())) {
        reverb.preDelayPosition = 0;
    }
    // Both channels feed the same mono input so the tail is wide but centred.
    const float input = 0.5f * (delayed[0] + delayed[1]) * 0.12f;
    float out[2] = {0.0f, 0.0f};
    for (int ch = 0; ch < 2; ++ch) {
        float sum = 0.0f;
        for (CombFilter& comb : reverb.combs[ch]) {
            // All eight combs of a channel run in parallel on the same input and their outputs
            // add.
            sum += combStep(comb, input, reverb.feedback, reverb.damping);
        }
        // The comb sum then passes through the four all-passes in series, each feeding the next.
        for (AllPass& pass : reverb.allPasses[ch]) sum = allPassStep(pass, sum);
        out[ch] = sum;
    }
    outLeft = out[0];
    outRight = out[1];
}

float softClip(float x) {
    // Rational approximation of tanh, exact at 0 and within 3% elsewhere, clamped to +-1.
    const float c = std::clamp(x, -3.0f, 3.0f);
    // At c = 3 the fraction is 3 * 36 / 108 = 1, so the clamp joins the curve without a step; at 1
    // it gives 28 / 36, about 0.778, against tanh's 0.762.
    return c * (27.0f + c * c) / (27.0f + 9.0f * c * c);
}

} // namespace synth
