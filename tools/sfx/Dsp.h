// Small building blocks for synthesised sound effects: oscillators, envelopes, filters, noise.
#pragma once

#include <cstdint>
#include <vector>

namespace sfx {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<double>;

// A buffer of `seconds` of silence.
Buffer Silence(double seconds);
inline double SecondsOf(const Buffer& b) {
    return double(b.size()) / kRate;
}

// Deterministic white noise in [-1, 1] (xorshift), the same sequence for the same seed everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next();

private:
    uint32_t state_;
};

// An oscillator whose frequency may change every sample; the phase carries over so sweeps are smooth.
class Osc {
public:
    enum Shape { Sine, Triangle, Square, Saw };
    explicit Osc(Shape shape, double phase = 0.0) : shape_(shape), phase_(phase) {}
    double Next(double frequency);

private:
    Shape shape_;
    double phase_;  // in cycles
};

// A state-variable filter (Chamberlin) with low-, band- and high-pass outputs.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out Next(double in, double cutoff, double resonance);

private:
    double low_ = 0.0, band_ = 0.0;
};

// A one-pole low-pass for smoothing and darkening.
class OnePole {
public:
    double Next(double in, double cutoff);

private:
    double y_ = 0.0;
};

// Envelope shapes of time t (seconds).
double Decay(double t, double seconds);                     // exp(-t / seconds)
double AttackDecay(double t, double attack, double decay);  // linear rise, then exponential fall
// From a to b over the curve's length, exponentially (a, b > 0).
double ExpSweep(double t, double length, double a, double b);

// Adds `src` into `dst` starting at `at` seconds, scaled by `gain`; grows `dst` when needed.
void Mix(Buffer& dst, const Buffer& src, double at, double gain = 1.0);
// Short fades at both ends so a sound never starts or ends with a click.
void Fade(Buffer& b, double in, double out);
// Scales the buffer so its peak is `peak`.
void Normalise(Buffer& b, double peak);
// Makes a buffer loop without a seam: the last `overlap` seconds are blended into the start and dropped.
void MakeLoop(Buffer& b, double overlap);

// 16-bit mono WAV bytes.
std::vector<uint8_t> WavBytes(const Buffer& b);

}  // namespace sfx
