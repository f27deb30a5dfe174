/*
 * Moves and ages a pool of particles on the CPU and spawns new ones from bursts and a steady rate.
 * Load fills the settings, Start may call Play, and Update hands the frame's time to Simulate,
 * which retires, moves and then emits. Emission goes through EmitOne, which enforces the particle
 * cap. Play resets the clock, the fractional emission debt and the next-burst index, which
 * Simulate then carries from step to step; particles outlive the playing state until their own
 * lifetimes end.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"

namespace engine {

namespace {
// A particle count from a file: a whole number small enough to allocate, never a float cast out of range.
int ReadCount(const nlohmann::json& p, const char* key, int def) {
    // The range test is written so that NaN fails it too. A fraction that passes is cut off by the
    // cast, so 2.7 gives 2.
    const float v = ReadOr(p, key, static_cast<float>(def), ReadFloat);
    if (!(v >= 0.0f && v <= static_cast<float>(ParticleSystem::kMaxParticleCount)))
        throw std::invalid_argument(std::string("ParticleSystem \"") + key + "\" must be from 0 to " +
                                    std::to_string(ParticleSystem::kMaxParticleCount));
    return static_cast<int>(v);
}
}  // namespace

// Each setting's current value is passed as its fallback, so a key left out keeps what was there.
// A throw part way leaves the earlier settings already changed.
void ParticleSystem::Load(const nlohmann::json& p) {
    startColor = ReadOr(p, "startColor", startColor, ReadColor);
    startLifetime = ReadOr(p, "startLifetime", startLifetime, ReadFloat);
    startSpeed = ReadOr(p, "startSpeed", startSpeed, ReadFloat);
    startSize = ReadOr(p, "startSize", startSize, ReadFloat);
    endSizeFactor = ReadOr(p, "endSize", endSizeFactor, ReadFloat);
    gravityModifier = ReadOr(p, "gravity", gravityModifier, ReadFloat);
    rateOverTime = ReadOr(p, "rate", rateOverTime, ReadFloat);
    duration = ReadOr(p, "duration", duration, ReadFloat);
    coneAngle = ReadOr(p, "angle", coneAngle, ReadFloat);
    radius = ReadOr(p, "radius", radius, ReadFloat);
    maxParticles = ReadCount(p, "maxParticles", maxParticles);
    if (!p.is_object()) return;
    auto flag = [&](const char* key, bool& out) {
        if (auto it = p.find(key); it != p.end()) {
            if (!it->is_boolean())
                throw std::invalid_argument(std::string("ParticleSystem \"") + key +
                                            "\" must be true or false");
            out = it->get<bool>();
        }
    };
    flag("loop", loop);
    flag("playOnAwake", playOnAwake);
    flag("emission", emission_);
    flag("worldSpace", worldSpace);
    if (auto it = p.find("shape"); it != p.end()) {
        const std::string s = it->is_string() ? it->get<std::string>() : "";
        if (s == "point")
            shape = Shape::Point;
        else if (s == "sphere")
            shape = Shape::Sphere;
        else if (s == "cone")
            shape = Shape::Cone;
        else
            throw std::invalid_argument("ParticleSystem \"shape\" must be \"point\", \"sphere\" or \"cone\"");
    }
    if (auto it = p.find("bursts"); it != p.end()) {
        if (!it->is_array()) throw std::invalid_argument("ParticleSystem \"bursts\" must be an array");
        bursts.clear();
        for (const auto& b : *it)
            bursts.push_back({ReadOr(b, "time", 0.0f, ReadFloat), ReadCount(b, "count", 0)});
        // Simulate walks the bursts with one forward index, so times must ascend; a stable sort
        // keeps the file's order among equal times.
        std::stable_sort(bursts.begin(), bursts.end(),
                         [](const Burst& a, const Burst& b) { return a.time < b.time; });
    }
    if (auto it = p.find("stopAction"); it != p.end()) {
        const std::string s = it->is_string() ? it->get<std::string>() : "";
        if (s == "none")
            stopAction = StopAction::None;
        else if (s == "destroy")
            stopAction = StopAction::Destroy;
        else
            throw std::invalid_argument("ParticleSystem \"stopAction\" must be \"none\" or \"destroy\"");
    }
}

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

// Without the played_ test, a system waiting for its first Play would be destroyed on its first
// update.
void ParticleSystem::Update() {
    Simulate(GetScene().GetTime().deltaTime);
    // A one-shot effect that has played and whose last particle is gone has nothing left to show.
    if (stopAction == StopAction::Destroy && played_ && !IsAlive()) GetScene().Destroy(&GetObject());
}

// Does nothing while already playing. Otherwise the clock starts from zero, and particles still
// alive from an earlier run stay.
void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    played_ = true;
    elapsed_ = 0.0f;
    emitDebt_ = 0.0f;
    nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int n) {
    for (int i = 0; i < n; ++i) EmitOne();
}

// At maxParticles the request is dropped, not queued for later.
void ParticleSystem::EmitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    RandomGenerator& rng = SharedRandom();
    glm::vec3 dir(0, 1, 0);
    if (shape == Shape::Sphere) {
        const float z = rng.Range(-1.0f, 1.0f);
        const float a = rng.Range(0.0f, glm::two_pi<float>());
        // A uniform height with a uniform angle spreads directions evenly over the sphere; z = 0.6
        // gives r = 0.8. The max keeps rounding from passing a negative number to sqrt.
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = {r * std::cos(a), z, r * std::sin(a)};
    } else if (shape == Shape::Cone) {
        // The square root offsets the crowding at the axis that a plain uniform angle would give:
        // a draw of 0.25 at 25 degrees gives 12.5.
        const float spread = glm::radians(coneAngle) * std::sqrt(rng.Value());
        const float a = rng.Range(0.0f, glm::two_pi<float>());
        dir = {std::sin(spread) * std::cos(a), std::cos(spread), std::sin(spread) * std::sin(a)};
    }
    Particle p;
    const Transform& t = GetTransform();
    glm::vec3 offset = dir * radius;
    // World-space particles take the object's transform once, at birth, so moving the object later
    // leaves them behind. Otherwise position and velocity stay in local space.
    if (worldSpace) {
        dir = t.TransformDirection(dir);
        offset = t.TransformDirection(offset);
        p.position = t.Position() + offset;
    } else {
        p.position = offset;
    }
    p.velocity = dir * startSpeed;
    p.color = startColor;
    p.size = startSize;
    p.age = 0.0f;
    // The floor lets a particle with a zero or negative startLifetime survive a step of zero time.
    p.lifetime = std::max(1e-3f, startLifetime);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // age and move what is alive, then emit, so new particles start at their birth point this frame
    const glm::vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    // Survivors are packed to the front in order; keep never passes i, so no unread particle is
    // overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        particles_[keep++] = p;
    }
    particles_.resize(keep);

    if (!playing_) return;
    elapsed_ += dt;
    // The index moves on even with emission off, so bursts that fall due meanwhile are skipped,
    // not saved up.
    for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= elapsed_; ++nextBurst_)
        if (emission_) Emit(bursts[nextBurst_].count);
    if (emission_) {
        // What is owed never exceeds what any system may hold, so an absurd rate cannot overflow the count;
        // a rate below zero owes nothing.
        const float owed = emitDebt_ + rateOverTime * dt;
        emitDebt_ = owed > 0.0f ? std::min(owed, static_cast<float>(kMaxParticleCount)) : 0.0f;
        // Whole particles are emitted and the fraction carries over: at rate 10 and dt 0.04, the
        // debt runs 0.4, 0.8, 1.2, then one is emitted and 0.2 remains.
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
    if (elapsed_ >= duration) {
        // A zero duration ends after one step even when looping, which also keeps fmod from
        // dividing by zero.
        if (loop && duration > 0.0f) {
            elapsed_ = std::fmod(elapsed_, duration);
            nextBurst_ = 0;
            while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < elapsed_) ++nextBurst_;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace engine
