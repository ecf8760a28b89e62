// The signal-processing kit of the music tool: band-limited oscillators, envelopes, a
// state-variable filter, seeded noise, a ping-pong delay and a small stereo reverb.
// Everything is plain arithmetic on records the caller owns; nothing reads a clock or a global
// random source, so the same calls always give the same samples.
// Does not: allocate per sample, resample, or know anything about the song.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A stereo signal of fixed length. Writers index it circularly, so a sound that starts near the
// end spills over into the beginning: that is what makes the rendered track loop seamlessly.
struct StereoBuffer {
    std::vector<float> left;
    std::vector<float> right;
};

StereoBuffer makeBuffer(int64_t frames);
int64_t frameCount(const StereoBuffer& buffer);
// Adds one frame at `index` taken modulo the buffer length (negative indices wrap too).
void addFrame(StereoBuffer& buffer, int64_t index, float left, float right);
// Constant-power gains for a pan position in [-1, 1].
void panGains(float pan, float& left, float& right);

double midiToHz(double note);

// xorshift32, mapped to [-1, 1). A zero state would stick at zero, so seeds are forced odd.
struct Noise {
    uint32_t state = 0x9E3779B9u;
};
Noise seededNoise(uint32_t seed);
float nextNoise(Noise& noise);

// Phase in [0, 1). Saw and pulse edges are smoothed with a polynomial band-limited step, which
// keeps the high notes free of audible aliasing without oversampling.
struct Oscillator {
    double phase = 0.0;
};
float sawStep(Oscillator& osc, double increment);
float pulseStep(Oscillator& osc, double increment, double width);
float sineStep(Oscillator& osc, double increment);

// Trapezoidal-integrator state-variable filter: stays stable while the cutoff moves per sample.
struct Svf {
    float ic1 = 0.0f;
    float ic2 = 0.0f;
};
struct SvfOutput {
    float low = 0.0f;
    float band = 0.0f;
    float high = 0.0f;
};
// resonance in [0, 1): 0 is a gentle slope, near 1 rings.
SvfOutput svfStep(Svf& filter, float input, float cutoffHz, float resonance);

// Attack / decay / sustain / release with exponential segments. The release reaches exactly 0
// at `releaseSpan` release constants, so a note can be cut there without a click.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
};
constexpr double kReleaseSpan = 6.0;
double adsrLevel(const Adsr& env, double t, double gate);
// How long a note gated for `gate` seconds sounds in total.
double adsrLength(const Adsr& env, double gate);

// Dotted-eighth style echo that bounces between the channels, darkened on every repeat.
struct PingPongDelay {
    std::vector<float> lineLeft;
    std::vector<float> lineRight;
    int64_t position = 0;
    float feedback = 0.4f;
    float dampHz = 4000.0f;
    Svf dampLeft;
    Svf dampRight;
};
PingPongDelay makeDelay(int64_t delayFrames, float feedback, float dampHz);
void delayStep(PingPongDelay& delay, float inLeft, float inRight, float& outLeft, float& outRight);

// Parallel damped combs into series all-passes per channel (the classic Schroeder-Moorer layout),
// with slightly different lengths on the right for width.
struct CombFilter {
    std::vector<float> line;
    int64_t position = 0;
    float store = 0.0f;
};
struct AllPass {
    std::vector<float> line;
    int64_t position = 0;
};
struct Reverb {
    CombFilter combs[2][8];
    AllPass allPasses[2][4];
    std::vector<float> preDelay[2];
    int64_t preDelayPosition = 0;
    float feedback = 0.84f;
    float damping = 0.3f;
};
Reverb makeReverb(float size, float damping, double preDelaySeconds);
void reverbStep(Reverb& reverb, float inLeft, float inRight, float& outLeft, float& outRight);

// Smooth saturation: linear near zero, approaching +-1.
float softClip(float x);

} // namespace synth
