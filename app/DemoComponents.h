// Components of the demo scene: objects that slide, spin, blink and spawn at random.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// Slides at a constant velocity in physics steps, turning back at `range` from where it started.
class DemoMover : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void FixedUpdate() override;

    glm::vec3 velocity{0.0f};
    glm::vec3 range{10.0f};

private:
    glm::vec3 origin_{0.0f};
};

// Turns about its own axes every frame.
class DemoSpinner : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Update() override;

private:
    glm::vec3 degreesPerSecond_{0, 90, 0};
};

// While the pointer is held, steers its object sideways to follow the pointer across the screen.
class DemoSteer : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Update() override;

private:
    float screenWidth_ = 720.0f;
    float halfWidth_ = 13.0f;
};

// Switches a child on and off with a repeating timer.
class DemoBlinker : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Awake() override;
    void Start() override;

private:
    void Toggle();
    std::string target_;
    float firstDelay_ = 0.5f;
    float period_ = 0.5f;
};

// Sends out a template at random places on a timer, and two bursts from a routine.
class DemoSpawner : public engine::Component {
public:
    void Load(const nlohmann::json& props) override;
    void Awake() override;
    void Start() override;

private:
    void Spawn();
    engine::Routine Bursts();
    std::string prefab_;
    float period_ = 0.25f;
    float lifetime_ = 2.0f;
    float speed_ = 6.0f;
    glm::vec3 area_{10, 0, 10};
};

void RegisterDemoComponents();
