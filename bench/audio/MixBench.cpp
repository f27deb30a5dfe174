// The cost of mixing: 32 sounds at once, at assorted pitches, as a share of real time on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace {

constexpr int kRate = 44100;
constexpr int kVoices = 32;
constexpr uint64_t kFramesPerIteration = kRate / 10;  // 0.1 s of sound

std::shared_ptr<const engine::AudioClip> Tone(double frequency, int channels) {
    const int frames = kRate;
    std::vector<int16_t> s(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[static_cast<size_t>(i * channels + c)] = static_cast<int16_t>(
                std::lrint(8000.0 * std::sin(2.0 * std::numbers::pi * frequency * (i + 13 * c) / kRate)));
    return std::make_shared<engine::AudioClip>("tone", kRate, channels, std::move(s));
}

void MixVoices(benchmark::State& state) {
    engine::Scene scene;
    auto& audio = scene.Service<engine::AudioSystem>();
    audio.SetFormat({kRate, 2});
    for (int i = 0; i < kVoices; ++i) {
        auto& source = scene.CreateObject("voice").AddComponent<engine::AudioSource>();
        source.SetClip(Tone(220.0 + 37.0 * i, i % 4 == 0 ? 2 : 1));  // a quarter of them in stereo
        source.SetLoop(true);
        source.SetPitch(0.6f + 0.05f * float(i));  // every one resampled
        source.SetVolume(0.03f);
        source.Play();
    }
    audio.Render(kFramesPerIteration);  // warm up: buffers, voices
    if (audio.ActiveVoices() != kVoices) state.SkipWithError("not every voice plays");
    for (auto _ : state) audio.Render(kFramesPerIteration);
    state.counters["voices"] = audio.ActiveVoices();
}
BENCHMARK(MixVoices)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Turns the measured CPU time per 0.1 s of sound into the share of real time it costs.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            pct = 100.0 * seconds / (double(kFramesPerIteration) / kRate);
        }
    }
    double pct = -1.0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.pct < 0.0) return 1;
    std::printf("BENCH audio_mix_32_voices_pct_realtime %.3f pct\n", reporter.pct);
    return 0;
}
