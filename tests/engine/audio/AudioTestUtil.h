// Test tones and measurements on what the mixer renders.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace audiotest {

constexpr int kRate = 44100;

// A mono sine of `frequency` Hz and peak `amplitude`, `seconds` long.
inline std::shared_ptr<const engine::AudioClip> Tone(double frequency, double seconds,
                                                     double amplitude = 0.8) {
    const auto n = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(std::lrint(
            32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate)));
    return std::make_shared<engine::AudioClip>("tone", kRate, 1, std::move(s));
}

// A constant level: the mix then shows gains directly, sample by sample.
inline std::shared_ptr<const engine::AudioClip> Level(double level, double seconds) {
    const auto n = static_cast<size_t>(seconds * kRate);
    return std::make_shared<engine::AudioClip>(
        "level", kRate, 1, std::vector<int16_t>(n, static_cast<int16_t>(std::lrint(32767.0 * level))));
}

// A scene whose mixer renders mono at kRate and keeps everything it renders.
struct Capture {
    engine::Scene scene;
    engine::AudioSystem& audio;
    std::vector<float> samples;

    Capture() : audio(scene.Service<engine::AudioSystem>()) {
        audio.SetFormat({kRate, 1});
        audio.SetSampleListener(
            [this](std::span<const float> s) { samples.insert(samples.end(), s.begin(), s.end()); });
    }
    // Runs frames of 1/60 s until `seconds` of game time have passed.
    void Run(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) scene.Frame(1.0f / 60.0f);
    }
    // Samples from `from` to `to` seconds of the capture.
    std::span<const float> Window(double from, double to) const {
        const auto a = std::min(samples.size(), static_cast<size_t>(from * kRate));
        const auto b = std::min(samples.size(), static_cast<size_t>(to * kRate));
        return std::span<const float>(samples).subspan(a, b - a);
    }
};

inline float Peak(std::span<const float> s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Frequency from the rising zero crossings of a window.
inline double Frequency(std::span<const float> s) {
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * double(kRate) / double(last - first);
}

}  // namespace audiotest
