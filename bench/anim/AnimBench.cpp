// The animator's whole update for 100 generated characters a frame: sampling their clips, blending the ones
// in a cross-fade, and working out every skin's joint matrices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "bench/common/AllocationCounter.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Model.h"
#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

// This thread's processor time: on a shared, busy machine it leaves out the time other work took the core.
double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

constexpr int kCharacters = 100;
constexpr float kFrame = 1.0f / 60.0f;
const char* const kStates[] = {"Walking", "Win", "Falling"};

struct Crowd {
    engine::Scene scene;
    std::vector<engine::Animator*> animators;
    std::vector<engine::SkinnedMeshRenderer*> skins;
    int frame = 0;

    Crowd() {
        engine::Resources::SetRoot(JL_BENCH_ASSETS);
        engine::RegisterAnimComponents();
        const auto model = engine::Resources::Load<engine::Model>("Characters/Character");
        const auto controller =
            engine::Resources::Load<engine::AnimatorController>("Characters/CharacterAnimator");
        for (int i = 0; i < kCharacters; ++i) {
            engine::Object& o = scene.CreateObject("Character");
            o.GetTransform().SetPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
            engine::BuildModel(*model, o);
            auto& a = o.AddComponent<engine::Animator>();
            a.SetController(controller);
            animators.push_back(&a);
            o.ForEachComponentInChildren<engine::SkinnedMeshRenderer>(
                [&](engine::SkinnedMeshRenderer& s) { skins.push_back(&s); });
        }
    }
    // One frame: every few frames some character changes what it does, so a share is always cross-fading.
    void Frame() {
        ++frame;
        const int who = frame % kCharacters;
        if (frame % 3 == 0) {
            engine::Animator& a = *animators[static_cast<size_t>(who)];
            for (const char* p : kStates) a.SetBool(p, false);
            const int pick = (frame / 3 + frame / 301) % 4;  // a new choice for a character on each visit
            if (pick < 3) a.SetBool(kStates[pick], true);
        }
        scene.Service<engine::AnimationSystem>().Update(kFrame);
        for (engine::SkinnedMeshRenderer* s : skins) s->UpdateJointMatrices();
    }
};

void PrintFigures() {
    Crowd crowd;
    for (int i = 0; i < 600; ++i) crowd.Frame();  // every character bound, every buffer grown
    double fading = 0;
    for (int f = 0; f < 600; ++f) {
        crowd.Frame();
        for (const engine::Animator* a : crowd.animators) fading += a->InTransition() ? 1.0 / 600.0 : 0.0;
    }

    double best = 1e30;
    for (int run = 0; run < 15; ++run) {
        const double t0 = ThreadMicros();
        for (int f = 0; f < 120; ++f) crowd.Frame();
        best = std::min(best, (ThreadMicros() - t0) / 120.0 / kCharacters);
    }
    const size_t before = AllocationCount();
    for (int f = 0; f < 600; ++f) crowd.Frame();
    const double allocs = static_cast<double>(AllocationCount() - before) / 600.0;
    std::printf("BENCH anim_us_per_character %.3f us\n", best);
    std::printf("BENCH anim_frame_allocs %.2f count\n", allocs);
    std::printf("BENCH anim_characters_cross_fading %.1f count\n", fading);
}

void BM_AnimateCrowd(benchmark::State& state) {
    Crowd crowd;
    for (int i = 0; i < 120; ++i) crowd.Frame();
    for (auto _ : state) crowd.Frame();
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_AnimateCrowd);

}  // namespace

int main(int argc, char** argv) {
    PrintFigures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
