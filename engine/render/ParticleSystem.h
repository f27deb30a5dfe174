// CPU-simulated particles, emitted over time and in bursts, with lifetime, speed and gravity; soft dots.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    // {"startColor":[r,g,b,a], "startLifetime":1, "startSpeed":5, "startSize":0.5, "gravity":0,
    //  "rate":10, "bursts":[{"time":0,"count":20}], "duration":1, "loop":true, "playOnAwake":true,
    //  "emission":true, "shape":"sphere"|"cone"|"point", "angle":25, "radius":0, "endSize":0.2,
    //  "maxParticles":1000, "worldSpace":true, "stopAction":"none"|"destroy"}
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void Update() override;

    struct Burst {
        float time = 0.0f;
        int count = 0;
    };
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        glm::vec4 color;
        float size;
        float age;
        float lifetime;
    };

    // Settings, readable and writable by code as by file.
    glm::vec4 startColor{1.0f};
    float startLifetime = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 0.5f;
    float endSizeFactor = 0.2f;    // size at the end of life, as a fraction of the start size
    float gravityModifier = 0.0f;  // times 9.81 units per second², downwards
    float rateOverTime = 10.0f;
    std::vector<Burst> bursts;
    float duration = 1.0f;
    bool loop = true;
    bool playOnAwake = true;
    enum class Shape { Point, Sphere, Cone } shape = Shape::Sphere;
    float coneAngle = 25.0f;  // degrees off the object's up axis
    float radius = 0.0f;
    int maxParticles = 1000;
    bool worldSpace = true;
    // What happens once the system has played, stopped and its last particle died.
    enum class StopAction { None, Destroy } stopAction = StopAction::None;

    // The most particles a system may hold or a burst may emit.
    static constexpr int kMaxParticleCount = 100000;

    // The start colour of particles emitted from now on.
    void SetStartColor(const glm::vec4& c) { startColor = c; }
    glm::vec4 StartColor() const { return startColor; }
    // Emission over time and bursts; a stopped emission leaves live particles to finish.
    void SetEmissionEnabled(bool on) { emission_ = on; }
    bool EmissionEnabled() const { return emission_; }

    void Play();
    // Stops emitting; with clear, also removes every live particle.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits n particles now, whatever the emission settings.
    void Emit(int n);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Advances the simulation by dt seconds (Update does this with the frame's time).
    void Simulate(float dt);

private:
    void EmitOne();
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool played_ = false;
    bool emission_ = true;
    float elapsed_ = 0.0f;
    float emitDebt_ = 0.0f;
    size_t nextBurst_ = 0;
};

}  // namespace engine
