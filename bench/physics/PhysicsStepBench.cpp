// The engine's physics step against a bare Bullet step of the same shapes, for a scene like a level: a
// static floor, a ball that code bounces up and down, and 30 trigger boxes sliding down the track.
// Also counts heap allocations per step once the scene has warmed up.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "engine/core/Scene.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

// ---------------------------------------------------------------- the scene, in numbers

constexpr float kDt = 0.02f;
// Rings move towards -x: 26.75 over a bounce of 0.747 s is about 20, the row spacing.
constexpr float kSpeed = 26.75f;
constexpr int kRows = 10;
constexpr float kRowSpacing = 20.0f;  // one row per bounce of the ball
constexpr float kFirstRowX = 60.0f;
constexpr float kWrapX = -2.0f;
constexpr float kLanes[3] = {-13.0f, 0.0f, 13.0f};
constexpr float kBallX = 38.0f;
constexpr float kBallRadius = 3.75f;
// Half extents, as Bullet's box shape takes them; the engine's collider takes full sizes, so
// EngineScene doubles them.
const btVector3 kRingHalf(0.5f, 4.0f, 4.0f);
const btVector3 kFloorHalf(150.0f, 0.5f, 30.0f);

// The ball's height at a step: a bounce of 0.747 s between resting on the floor and 15.
float BallHeight(uint64_t step) {
    // The phase runs from 0 to 1 over a bounce and the sine makes one arch of it. At phase 0 the
    // centre is at 3.70, which sinks the ball 0.05 into the floor (top at 0) so that they touch;
    // at 0.5 it is at 14.95.
    const float phase = std::fmod(static_cast<float>(step) * kDt / 0.747f, 1.0f);
    return kBallRadius - 0.05f + (15.0f - kBallRadius) * std::sin(phase * 3.14159265f);
}

float RingStartX(int row) {
    return kFirstRowX + kRowSpacing * static_cast<float>(row);
}

// ---------------------------------------------------------------- the engine's side

// Bounces the ball by code every physics step, as the game's tween does.
class Bouncer : public engine::Component {
public:
    // The height comes from the step count alone, so no rounding error builds up from step to
    // step.
    void FixedUpdate() override {
        engine::Transform& t = GetTransform();
        const glm::vec3 p = t.Position();
        t.SetPosition({p.x, BallHeight(GetScene().GetTime().fixedStepCount), p.z});
    }
    // AllocationsPerStep reads both counters to prove that the scene really produced contacts.
    void OnTriggerEnter(engine::Collider&) override { ++entered; }
    void OnCollisionEnter(const engine::Collision&) override { ++landed; }
    int entered = 0;
    int landed = 0;
};

// Sends a ring that has passed the ball back up the track.
class Recycler : public engine::Component {
public:
    void FixedUpdate() override {
        engine::Transform& t = GetTransform();
        glm::vec3 p = t.Position();
        if (p.x < kWrapX) {
            // Moves the ring by the whole loop, 20 × 10 = 200, so the rows keep their spacing: a
            // ring at -2.3 goes to 197.7, behind the last row at 177.7.
            p.x += kRowSpacing * kRows;
            t.SetPosition(p);
        }
    }
};

struct EngineScene {
    engine::Scene scene;
    Bouncer* ball = nullptr;

    EngineScene() {
        engine::Object& floor = scene.CreateObject("Floor");
        floor.SetTag("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize(
            {kFloorHalf.x() * 2, kFloorHalf.y() * 2, kFloorHalf.z() * 2});

        engine::Object& b = scene.CreateObject("Ball");
        b.GetTransform().SetPosition({kBallX, BallHeight(0), 0});
        // The collider's radius is given before scaling: 3.75 / 7.5 = 0.5, which this scale brings
        // back to 3.75.
        b.GetTransform().SetLocalScale(7.5f);
        b.AddComponent<engine::SphereCollider>().SetRadius(kBallRadius / 7.5f);
        b.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        ball = &b.AddComponent<Bouncer>();

        for (int row = 0; row < kRows; ++row) {
            for (float z : kLanes) {
                engine::Object& ring = scene.CreateObject("Ring");
                // At 4.5 a ring spans heights 0.5 to 8.5, clear of the floor. Only the middle lane
                // can meet the ball: the outer ones begin 9 from its centre line, and its radius
                // is 3.75.
                ring.GetTransform().SetPosition({RingStartX(row), 4.5f, z});
                auto& box = ring.AddComponent<engine::BoxCollider>();
                box.SetSize({kRingHalf.x() * 2, kRingHalf.y() * 2, kRingHalf.z() * 2});
                box.SetIsTrigger(true);
                auto& body = ring.AddComponent<engine::Rigidbody>();
                body.SetUseGravity(false);
                body.SetVelocity({-kSpeed, 0, 0});
                ring.AddComponent<Recycler>();
            }
        }
    }
    void Step() { scene.Frame(kDt); }
};

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
    // Members are built in the order declared, and the world takes the addresses of the four
    // objects above it, so they must come first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{kFloorHalf};
    btSphereShape ballShape{kBallRadius};
    btBoxShape ringShape{kRingHalf};
    // The order matters to Step: the floor is 0, the ball 1 and the rings follow from 2.
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* ball = nullptr;
    uint64_t steps = 0;

    // Makes a body, places it and adds it to the world. A mass of 0 makes it immovable by forces,
    // so it needs no inertia. Position and flags are set before addRigidBody, which reads them as
    // it registers the body.
    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, int flags, int group,
                     int mask) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body->setCollisionFlags(body->getCollisionFlags() | flags);
        world.addRigidBody(body.get(), group, mask);
        bodies.push_back(std::move(body));
        return bodies.back().get();
    }

    BareScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Kinematic bodies must still meet the static floor, as in the engine.
        Add(&floorShape, 0, btVector3(0, -0.5f, 0), 0, 1, 6);
        // Groups are bits: floor 1, ball 2, rings 4. A pair is tested only if each mask holds the
        // other's group: the floor's 6 is 2 + 4, and 7 takes in all three. Bullet's default groups
        // would keep a kinematic ball from meeting a static floor.
        ball = Add(&ballShape, 0, btVector3(kBallX, BallHeight(0), 0), btCollisionObject::CF_KINEMATIC_OBJECT,
                   2, 7);
        // Bullet skips a pair in which neither body is active, so the ball must not fall asleep
        // over the static floor.
        ball->setActivationState(DISABLE_DEACTIVATION);
        for (int row = 0; row < kRows; ++row) {
            for (float z : kLanes) {
                btRigidBody* ring = Add(&ringShape, 1, btVector3(RingStartX(row), 4.5f, z),
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE, 4, 7);
                // addRigidBody has already given the ring the world's gravity, so it is set back
                // to zero here; the flag keeps the world from applying it again.
                ring->setFlags(ring->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                ring->setGravity(btVector3(0, 0, 0));
                ring->setLinearVelocity(btVector3(-kSpeed, 0, 0));
                ring->setActivationState(DISABLE_DEACTIVATION);
            }
        }
    }
    void Step() {
        ++steps;
        btTransform t = ball->getWorldTransform();
        t.getOrigin().setY(BallHeight(steps));
        ball->setWorldTransform(t);
        for (size_t i = 2; i < bodies.size(); ++i) {
            // A reference, so the change below moves the body itself.
            btTransform& rt = bodies[i]->getWorldTransform();
            if (rt.getOrigin().x() < kWrapX) {
                rt.getOrigin().setX(rt.getOrigin().x() + kRowSpacing * kRows);
                // Bullet keeps a second transform for interpolation; it has to make the same jump
                // of 200.
                bodies[i]->setInterpolationWorldTransform(rt);
            }
        }
        // With 0 substeps allowed, Bullet advances by exactly the time given, so each call is one
        // full step.
        world.stepSimulation(kDt, 0, kDt);
    }
};

// ---------------------------------------------------------------- benchmarks

constexpr int kWarmUpSteps = 1000;

void BM_EngineStep(benchmark::State& state) {
    EngineScene s;
    // 1,000 steps carry a ring 535 units, so even the last row, which starts at 240, has wrapped
    // before timing begins.
    for (int i = 0; i < kWarmUpSteps; ++i) s.Step();
    for (auto _ : state) s.Step();
    benchmark::DoNotOptimize(s.ball->entered);
}
BENCHMARK(BM_EngineStep)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_BareBulletStep(benchmark::State& state) {
    BareScene s;
    for (int i = 0; i < kWarmUpSteps; ++i) s.Step();
    for (auto _ : state) s.Step();
    benchmark::DoNotOptimize(s.steps);
}
BENCHMARK(BM_BareBulletStep)->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Keeps the fastest repetition of each benchmark: the least disturbed by the rest of the machine.
class BestTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Repetitions also yield aggregates such as the mean and the standard deviation, which
            // are not step times and would spoil the minimum.
            if (r.run_type != Run::RT_Iteration) continue;
            // Repetitions share the function name as key: the first time is stored, and later ones
            // replace it only if lower, so 12.4 then 11.9 leaves 11.9.
            auto [it, fresh] = best.try_emplace(r.run_name.function_name, r.GetAdjustedRealTime());
            if (!fresh) it->second = std::min(it->second, r.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> best;
};

// Heap allocations per step over a steady stretch of play, after the pools and pair caches have grown.
double AllocationsPerStep() {
    // Uses a scene of its own, so the count does not depend on which benchmarks ran.
    EngineScene s;
    for (int i = 0; i < kWarmUpSteps; ++i) s.Step();
    const int steps = 2000;
    const size_t before = AllocationCount();
    for (int i = 0; i < steps; ++i) s.Step();
    const size_t count = AllocationCount() - before;
    // Without a trigger entry and a landing, the steps would have skipped the work to be measured.
    // The counters include the warm-up.
    if (s.ball->entered == 0 || s.ball->landed == 0) {
        std::fprintf(stderr, "the scene reported no contacts; the figures would mean nothing\n");
        std::exit(1);
    }
    // Divides as double so that rare allocations still show: 500 over 2,000 steps gives 0.25.
    return static_cast<double>(count) / steps;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BestTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark that did not run, say because of a filter on the command line, reads as 0 here,
    // and the check below then leaves out the times and avoids dividing by zero.
    const double engineTime = reporter.best["BM_EngineStep"];
    const double bareTime = reporter.best["BM_BareBulletStep"];
    if (engineTime > 0 && bareTime > 0) {
        std::printf("BENCH physics_step_engine_us %.3f us\n", engineTime);
        std::printf("BENCH physics_step_bullet_us %.3f us\n", bareTime);
        std::printf("BENCH physics_step_ratio_vs_bullet %.3f ratio\n", engineTime / bareTime);
    }
    std::printf("BENCH physics_step_allocs %g count\n", AllocationsPerStep());
    return 0;
}
