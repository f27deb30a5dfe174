// The chase level's navigation: building its nav mesh, and one physics step of 50 agents chasing a moving
// target across it, with the heap allocations such a step makes once warmed up (ours and Detour's).
#include <DetourAlloc.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/RegisterNavComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RegisterRenderComponents.h"
#include "game/render/GameShaders.h"

namespace {

// Runs in two phases: Google Benchmark times the chase step, then main measures mesh build time
// and heap traffic with its own loops. A Chase bundles a scene, its built mesh and its agents, and
// each measurement that needs a crowd makes a fresh one, so the target's path restarts at step 0.
// Detour's memory comes from malloc and would escape a counter in operator new, so this counter
// tracks it and AllAllocations adds the two. The step time reaches main through MedianReporter,
// which picks it out of the library's results.
std::atomic<size_t> gDetourAllocations{0};

void* CountedDetourAlloc(size_t size, dtAllocHint) {
    // Relaxed order is enough, since the counter is a plain total and guards no other data.
    gDetourAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

// The sum runs from program start, so only the difference between two readings says anything about
// a stretch of code.
size_t AllAllocations() {
    return AllocationCount() + gDetourAllocations.load(std::memory_order_relaxed);
}

constexpr int kAgents = 50;

// The chase level's own settings and field (its platforms, bridges and obstacles).
engine::NavMeshSettings ChaseSettings() {
    engine::NavMeshSettings s;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    s.agentRadius = 0.4f;
    s.agentHeight = 1.8f;
    s.agentClimb = 0.4f;
    s.agentSlope = 40.0f;
    return s;
}

void AddField(engine::Scene& scene) {
    scene.Instantiate(*engine::Resources::Load<engine::ObjectDesc>("Prefabs/Chase/Field"));
}

// The target the crowd chases: a point that sweeps the field as a steered ball would.
glm::vec3 TargetAt(uint64_t step) {
    // The path depends on the step number alone, so runs are repeatable. x stays within -12 to 12
    // and z within 2 to 58; step 500 gives t = 10 and a target near (-9.1, 1, 57.9).
    const float t = static_cast<float>(step) * 0.02f;
    return {12.0f * std::sin(t * 0.4f), 1.0f, 30.0f + 28.0f * std::sin(t * 0.15f)};
}

// Agents start spread over the far platforms, as the level places its enemies: the first free spots of
// a loose grid (some fall inside obstacles or gaps and are skipped).
std::vector<glm::vec3> Spawns(const engine::NavWorld& nav) {
    std::vector<glm::vec3> out;
    // Stops at 50 spots or after 1000 probes, so the result can be shorter than kAgents, or empty.
    for (int i = 0; static_cast<int>(out.size()) < kAgents && i < 1000; ++i) {
        // Rows of 22 probes, 1.7 apart in x and 2.3 apart in z: i = 23 is column 1 of row 1, at
        // (-16.3, 1, 16.3).
        const glm::vec3 p(-18.0f + 1.7f * static_cast<float>(i % 22), 1.0f,
                          14.0f + 2.3f * static_cast<float>(i / 22));
        glm::vec3 on;
        // The point handed back by the query is kept, not the probe itself.
        if (nav.SamplePosition(p, {0.1f, 0.5f, 0.1f}, &on)) out.push_back(on);
    }
    return out;
}

struct Chase {
    engine::Scene scene;
    // Plain pointers to components in the scene above, which this struct does not own separately.
    std::vector<engine::NavMeshAgent*> agents;
    uint64_t step = 0;

    Chase() {
        engine::NavWorld& nav = scene.Service<engine::NavWorld>();
        // The order matters: the field must be in the scene before Build, and Spawns queries the
        // finished mesh.
        AddField(scene);
        nav.Build(ChaseSettings());
        const std::vector<glm::vec3> spawns = Spawns(nav);
        // This exit also keeps the modulo below from dividing by zero.
        if (spawns.empty()) {
            std::fprintf(stderr,
                         "no spot of the chase field is on its nav mesh; the figures would mean nothing\n");
            std::exit(1);
        }
        for (int i = 0; i < kAgents; ++i) {
            engine::Object& o = scene.CreateObject("Enemy");
            // Wraps around when there are fewer spots than agents: with 30 spots, agent 30 starts
            // where agent 0 does.
            o.GetTransform().SetPosition(spawns[static_cast<size_t>(i) % spawns.size()]);
            auto& a = o.AddComponent<engine::NavMeshAgent>();
            a.SetSpeed(i % 3 == 0 ? 3.0f : 5.0f);
            agents.push_back(&a);
        }
    }
    // Each agent gets a new destination before every frame, so the cost of retargeting is part of
    // the step.
    void Step() {
        const glm::vec3 target = TargetAt(step++);
        for (engine::NavMeshAgent* a : agents) a->SetDestination(target);
        scene.Frame(scene.GetTime().fixedDeltaTime);
    }
};

void BM_NavStep50Agents(benchmark::State& state) {
    Chase chase;
    // Warm-up outside the timed loop.
    for (int i = 0; i < 200; ++i) chase.Step();
    for (auto _ : state) chase.Step();
}
// The repetitions make the library produce the median that MedianReporter looks for, and the unit
// makes that figure microseconds.
BENCHMARK(BM_NavStep50Agents)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

double MedianBuildMs() {
    engine::Scene scene;
    // Added once, outside the timer: loading the prefab is not part of the build time.
    AddField(scene);
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
        // From the scene's objects to a ready crowd, as when the level loads.
        const auto t0 = std::chrono::steady_clock::now();
        scene.Service<engine::NavWorld>().Build(ChaseSettings());
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 15 samples this is ms[7], the true middle.
    return ms[ms.size() / 2];
}

double AllocationsPerStep() {
    Chase chase;
    for (int i = 0; i < 300; ++i) chase.Step();
    const size_t before = AllAllocations();
    constexpr int kSteps = 500;
    for (int i = 0; i < kSteps; ++i) chase.Step();
    // Cast before dividing, so rare allocations still show: 5 over 500 steps gives 0.01.
    return static_cast<double>(AllAllocations() - before) / kSteps;
}

// Only prints the verdict; a missed goal leaves the exit code at 0. The limit itself counts as
// met.
void Goal(const char* name, double value, double limit) {
    std::printf("goal %s at most %g: %s\n", name, limit, value <= limit ? "met" : "MISSED");
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") stepUs = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double stepUs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterNavComponents();
    RegisterGameShaders();  // the chase field's materials name them
    // Installed before any navigation data exists, and free matches the malloc in
    // CountedDetourAlloc.
    dtAllocSetCustom(CountedDetourAlloc, std::free);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    {
        // This crowd is never stepped, so the count shows how many agents are on the mesh right
        // after placement.
        Chase probe;
        engine::NavWorld& nav = probe.scene.Service<engine::NavWorld>();
        int onMesh = 0;
        for (engine::NavMeshAgent* a : probe.agents) onMesh += a->IsOnNavMesh() ? 1 : 0;
        std::printf("chase field: %d polygons from %zu triangles, %d of %d agents on the mesh\n",
                    nav.PolygonCount(), nav.CollectGeometry().TriangleCount(), onMesh, kAgents);
    }
    const double buildMs = MedianBuildMs(), allocs = AllocationsPerStep();
    std::printf("BENCH navmesh_build_ms %.3f ms\n", buildMs);
    std::printf("BENCH nav_step_us_50_agents %.3f us\n", reporter.stepUs);
    std::printf("BENCH nav_step_allocs %g count\n", allocs);
    Goal("navmesh_build_ms", buildMs, 50);
    Goal("nav_step_us_50_agents", reporter.stepUs, 150);
    Goal("nav_step_allocs", allocs, 0);
    return 0;
}
