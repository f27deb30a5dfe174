// The cost of one frame of a scene of 1,000 objects with one trivial every-frame component each, and the
// heap allocations such a frame makes once warmed up (there should be none).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Scene.h"

namespace {

// Drifts its object a little every frame.
class Drift : public engine::Component {
public:
    void Update() override {
        engine::Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, 0.0f, GetScene().GetTime().deltaTime));
    }
};

struct Figures {
    double frameMicros = 0;
    double allocsPerFrame = 0;
};
Figures figures;

void BM_Frame1000Objects(benchmark::State& state) {
    engine::Scene scene;
    for (int i = 0; i < 1000; ++i) scene.CreateObject("o").AddComponent<Drift>();
    for (int i = 0; i < 120; ++i) scene.Frame(1.0f / 60.0f);  // first activations and warm-up

    const size_t before = AllocationCount();
    for (auto _ : state) scene.Frame(1.0f / 60.0f);
    figures.allocsPerFrame =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

// Keeps the usual console table and takes the figures for the BENCH lines.
class Reporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so the BENCH lines stay clean in logs.
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) figures.frameMicros = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("BENCH frame_1000_objects_us %.2f us\n", figures.frameMicros);
    std::printf("BENCH frame_allocs %.0f count\n", figures.allocsPerFrame);
    return 0;
}
