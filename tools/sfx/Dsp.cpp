/*
 * Generates, shapes and encodes mono sound held as doubles at the rate kRate. The noise,
 * oscillator and filter objects advance one sample a call and keep state between calls, so each
 * should serve one continuous signal, in order. Envelopes depend on time alone, and the mixing,
 * fading, scaling and looping functions change a buffer in place. WavBytes turns the finished
 * buffer into file bytes and clips what lies beyond -1 to 1.
 */
#include "tools/sfx/Dsp.h"

#include <algorithm>
#include <cmath>

namespace sfx {

Buffer Silence(double seconds) {
    return Buffer(static_cast<size_t>(std::lround(seconds * kRate)), 0.0);
}

// The state never becomes zero, as these steps map only zero to zero and the constructor replaces
// a zero seed. State 1 gives almost -1, the largest state gives 1.
double Noise::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return double(state_) / 2147483647.5 - 1.0;
}

double Osc::Next(double frequency) {
    const double p = phase_;
    phase_ += frequency / kRate;
    // floor also wraps a negative phase: -0.1 becomes 0.9.
    phase_ -= std::floor(phase_);
    switch (shape_) {
        case Sine:
            return std::sin(2.0 * kPi * p);
        case Triangle:
            return 1.0 - 4.0 * std::fabs(p - 0.5);
        case Square:
            return p < 0.5 ? 1.0 : -1.0;
        case Saw:
        default:
            return 2.0 * p - 1.0;
    }
}

Svf::Out Svf::Next(double in, double cutoff, double resonance) {
    // The cutoff is capped at 7350 Hz, where f reaches 1. More resonance means less damping q.
    const double f = 2.0 * std::sin(kPi * std::min(cutoff, kRate / 6.0) / kRate);
    const double q = 1.0 / std::max(resonance, 0.5);
    low_ += f * band_;
    const double high = in - low_ - q * band_;
    band_ += f * high;
    return {low_, band_, high};
}

double OnePole::Next(double in, double cutoff) {
    const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
    y_ += a * (in - y_);
    return y_;
}

double Decay(double t, double seconds) {
    return std::exp(-t / seconds);
}

double AttackDecay(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double ExpSweep(double t, double length, double a, double b) {
    // Equal steps in time multiply by equal ratios: from 100 to 400, halfway is 200.
    const double x = std::clamp(t / length, 0.0, 1.0);
    return a * std::pow(b / a, x);
}

void Mix(Buffer& dst, const Buffer& src, double at, double gain) {
    const auto start = static_cast<size_t>(std::lround(at * kRate));
    // `at` must not be negative, since the index is unsigned.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); ++i) dst[start + i] += gain * src[i];
}

void Fade(Buffer& b, double in, double out) {
    const auto n = b.size();
    const auto fi = std::min(n, static_cast<size_t>(in * kRate));
    const auto fo = std::min(n, static_cast<size_t>(out * kRate));
    for (size_t i = 0; i < fi; ++i) b[i] *= double(i) / double(fi);
    for (size_t i = 0; i < fo; ++i) b[n - 1 - i] *= double(i) / double(fo);
}

void Normalise(Buffer& b, double peak) {
    double p = 0.0;
    for (double v : b) p = std::max(p, std::fabs(v));
    // A silent buffer is left alone, as there is no peak to divide by.
    if (p <= 0.0) return;
    for (double& v : b) v *= peak / p;
}

void MakeLoop(Buffer& b, double overlap) {
    // The overlap must not exceed the buffer, or n wraps around. At i = 0 the result is the old
    // b[n], which followed b[n - 1], the new last sample, so the wrap runs on smoothly.
    const auto f = static_cast<size_t>(overlap * kRate);
    const size_t n = b.size() - f;
    for (size_t i = 0; i < f; ++i) {
        // Equal power: the two ends are unrelated noise, so their levels add as squares.
        const double w = double(i) / double(f);
        b[i] = b[i] * std::sqrt(w) + b[n + i] * std::sqrt(1.0 - w);
    }
    b.resize(n);
}

std::vector<uint8_t> WavBytes(const Buffer& b) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&out](const char* text) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(text[i]));
    };
    const auto dataBytes = static_cast<uint32_t>(b.size() * 2);
    out.reserve(44 + dataBytes);
    tag("RIFF");
    // The size after this field: 4 for "WAVE", 24 for the format chunk and 8 for the data header,
    // plus the samples.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (double v : b) {
        const long s = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        put(static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFFu, 2);
    }
    return out;
}

}  // namespace sfx
