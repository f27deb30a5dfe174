// What a frame of tweens costs: time per tween advanced, and heap allocations per frame and per tween
// made once the pool is warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1.0f / 60.0f;

class Values : public engine::Component {
public:
    std::vector<float> v = std::vector<float>(kTweens, 0.0f);
};

// 10,000 endless ping-pong float tweens, each through a getter and setter and owned by a component, as
// the game's own float tweens are.
void MakeTweens(engine::Scene& scene, Values& values, int count) {
    for (int i = 0; i < count; ++i) {
        float* slot = &values.v[static_cast<size_t>(i)];
        engine::TweenFloat(
            scene, &values, [slot] { return *slot; }, [slot](float x) { *slot = x; }, 1.0f,
            0.25f + 0.0001f * static_cast<float>(i))
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetEase(engine::Ease::OutQuad);
    }
}

void BM_AdvanceFloatTweens(benchmark::State& state) {
    engine::Scene scene;
    Values& values = scene.CreateObject("values").AddComponent<Values>();
    const int count = static_cast<int>(state.range(0));
    MakeTweens(scene, values, count);
    auto& pool = scene.Service<engine::TweenManager>();
    for (auto _ : state) {
        pool.Update(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// 1,000 tweens fit the cache; 10,000 (the figure we track) stream from memory.
BENCHMARK(BM_AdvanceFloatTweens)->Arg(1000)->Arg(kTweens);

void BM_CreateAndKillTweens(benchmark::State& state) {
    engine::Scene scene;
    Values& values = scene.CreateObject("values").AddComponent<Values>();
    auto& pool = scene.Service<engine::TweenManager>();
    for (auto _ : state) {
        MakeTweens(scene, values, 1000);
        engine::Tweens::KillAll(scene);
        pool.Update(kFrame, kFrame);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateAndKillTweens);

// The figures the project tracks, measured directly so they print the same way every run.
void PrintFigures() {
    engine::Scene scene;
    Values& values = scene.CreateObject("values").AddComponent<Values>();
    auto& pool = scene.Service<engine::TweenManager>();
    MakeTweens(scene, values, kTweens);
    for (int i = 0; i < 60; ++i) pool.Update(kFrame, kFrame);

    // Time: the best of several runs of 200 frames (the least disturbed by the machine).
    double best = 1e30;
    for (int run = 0; run < 15; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < 200; ++f) pool.Update(kFrame, kFrame);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / 200.0 / kTweens);
    }
    benchmark::DoNotOptimize(values.v.data());

    // Allocations per frame, through the scene's whole frame, not only the tween stage.
    size_t before = AllocationCount();
    for (int f = 0; f < 600; ++f) scene.Frame(kFrame);
    const double frameAllocs = static_cast<double>(AllocationCount() - before) / 600.0;

    // Allocations per tween made once the pool has held as many tweens before.
    engine::Tweens::KillAll(scene);
    scene.Frame(kFrame);
    before = AllocationCount();
    MakeTweens(scene, values, kTweens);
    const double createAllocs = static_cast<double>(AllocationCount() - before) / kTweens;

    std::printf("BENCH tween_ns_per_tween %.2f ns\n", best);
    std::printf("BENCH tween_frame_allocs %.2f count\n", frameAllocs);
    std::printf("BENCH tween_create_allocs %.4f count\n", createAllocs);
}

}  // namespace

int main(int argc, char** argv) {
    PrintFigures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
