/*
 * Small components that exercise movement, timers, routines, input and spawning in a scene. Each
 * reads its settings in Load, where a missing key leaves the default in place, and then works from
 * its own callbacks. The spawner is tied to the mover: it makes copies of a template and, where a
 * copy carries a mover, sets that mover's velocity. Methods run by a timer are registered by name
 * in Awake, before Start asks for them.
 */
#include "DemoComponents.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace {
// A missing key gives the fallback, but a key that is present must hold at least three numbers:
// at() and get() throw otherwise.
glm::vec3 Vec3(const nlohmann::json& props, const char* key, glm::vec3 fallback) {
    if (!props.contains(key)) return fallback;
    const auto& v = props.at(key);
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()};
}
}  // namespace

void DemoMover::Load(const nlohmann::json& props) {
    velocity = Vec3(props, "velocity", velocity);
    range = Vec3(props, "range", range);
}

void DemoMover::Start() {
    // The range is measured from this point on each axis, so it must be taken before the first
    // physics step.
    origin_ = GetTransform().Position();
}

void DemoMover::FixedUpdate() {
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position() + velocity * GetScene().GetTime().deltaTime;
    for (int axis = 0; axis < 3; ++axis) {
        // The second test turns the object back only while it is moving away. At 10.1 with a range
        // of 10 the velocity flips once; if the next step still ends beyond 10, the product is
        // negative and it doesn't flip again.
        if (std::abs(p[axis] - origin_[axis]) > range[axis] && (p[axis] - origin_[axis]) * velocity[axis] > 0)
            velocity[axis] = -velocity[axis];
    }
    t.SetPosition(p);
}

void DemoSpinner::Load(const nlohmann::json& props) {
    degreesPerSecond_ = Vec3(props, "degreesPerSecond", degreesPerSecond_);
}

void DemoSpinner::Update() {
    GetTransform().Rotate(degreesPerSecond_ * GetScene().GetTime().deltaTime);
}

void DemoSteer::Load(const nlohmann::json& props) {
    screenWidth_ = props.value("screenWidth", screenWidth_);
    halfWidth_ = props.value("halfWidth", halfWidth_);
}

void DemoSteer::Update() {
    const engine::Input& input = GetScene().Service<engine::Input>();
    if (!input.GetMouseButton(0)) return;
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    // Maps the screen's width onto the track: with the defaults, x = 0 gives -13, x = 360 gives 0
    // and x = 720 gives 13.
    p.z = (input.MousePosition().x / screenWidth_ * 2.0f - 1.0f) * halfWidth_;
    t.SetPosition(p);
}

void DemoBlinker::Load(const nlohmann::json& props) {
    target_ = props.value("target", target_);
    firstDelay_ = props.value("firstDelay", firstDelay_);
    period_ = props.value("period", period_);
}

void DemoBlinker::Awake() {
    RegisterMethod("Toggle", [this] { Toggle(); });
}

void DemoBlinker::Start() {
    InvokeRepeating("Toggle", firstDelay_, period_);
}

void DemoBlinker::Toggle() {
    if (engine::Transform* child = GetTransform().Find(target_)) {
        engine::Object& o = child->GetObject();
        // Flips the child's own flag, whatever the state of its parents.
        o.SetActive(!o.ActiveSelf());
    }
}

void DemoSpawner::Load(const nlohmann::json& props) {
    prefab_ = props.value("prefab", prefab_);
    period_ = props.value("period", period_);
    lifetime_ = props.value("lifetime", lifetime_);
    speed_ = props.value("speed", speed_);
    area_ = Vec3(props, "area", area_);
}

void DemoSpawner::Awake() {
    RegisterMethod("Spawn", [this] { Spawn(); });
    // Load the template now, so a missing one fails at start-up and not in the middle of the run.
    engine::Resources::Load<engine::ObjectDesc>(prefab_);
}

void DemoSpawner::Start() {
    // The period is also the first delay, so nothing appears at time zero.
    InvokeRepeating("Spawn", period_, period_);
    StartRoutine(Bursts());
}

void DemoSpawner::Spawn() {
    engine::RandomGenerator& random = engine::SharedRandom();
    // The area holds half extents: the default of 10, 0, 10 spreads objects up to 10 units either
    // way in x and z, at the spawner's own height.
    const glm::vec3 at = GetTransform().Position() + glm::vec3(random.Range(-area_.x, area_.x),
                                                               random.Range(-area_.y, area_.y),
                                                               random.Range(-area_.z, area_.z));
    const glm::quat turn = engine::QuatFromEuler({0.0f, random.Range(0.0f, 360.0f), 0.0f});
    engine::Object& o =
        GetScene().Instantiate(*engine::Resources::Load<engine::ObjectDesc>(prefab_), at, turn);
    // Replaces the template's velocity with one along the copy's own forward axis, so it slides
    // the way it faces.
    if (auto* mover = o.GetComponent<DemoMover>()) mover->velocity = turn * glm::vec3(0, 0, speed_);
    GetScene().Destroy(&o, lifetime_);
}

// Runs beside the timer and adds two groups of three, then ends.
engine::Routine DemoSpawner::Bursts() {
    co_await engine::WaitSeconds(2.0f);
    for (int i = 0; i < 3; ++i) Spawn();
    co_await engine::WaitRealtime(1.5f);
    for (int i = 0; i < 3; ++i) Spawn();
}

void RegisterDemoComponents() {
    // The names listed for each component are the keys its Load reads; keep the two in step.
    engine::ComponentRegistry::Register<DemoMover>("DemoMover", {"velocity", "range"});
    engine::ComponentRegistry::Register<DemoSpinner>("DemoSpinner", {"degreesPerSecond"});
    engine::ComponentRegistry::Register<DemoSteer>("DemoSteer", {"screenWidth", "halfWidth"});
    engine::ComponentRegistry::Register<DemoBlinker>("DemoBlinker", {"target", "firstDelay", "period"});
    engine::ComponentRegistry::Register<DemoSpawner>("DemoSpawner",
                                                     {"prefab", "period", "lifetime", "speed", "area"});
}
