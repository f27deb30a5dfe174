// Reads the primary pointer every physics step: the first touch starts the level, dragging steers the
// ball sideways between the lanes.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SceneManager;

class CharMovement : public engine::Component {
public:
    static constexpr float MaxSteer = 5.0f;
    static constexpr float FollowRate = 10.0f;

    void Start() override;
    void FixedUpdate() override;

    glm::vec2 TouchStartPosition() const { return touchStartPosition; }
    glm::vec2 TouchPosition() const { return touchPosition; }
    bool IsTouching() const { return isTouching; }

    // The ball's next z: the steer (pixels dragged times steerSpeed, at most 5 either way) taken from the
    // current z, kept on the track, approached at 10 times the step length.
    static float SteeredZ(float z, float dragPixels, float steerSpeed, float platformRadius, float deltaTime);

private:
    // True for a drag step: the pointer is held and a press was seen since the last release.
    bool ProcessTouch();
    void Move();

    float steerSpeed = 0.7f;
    float platformRadius = 15.0f;
    glm::vec2 touchStartPosition{-1.0f, -1.0f};
    glm::vec2 touchPosition{-1.0f, -1.0f};
    bool isTouching = false;
    engine::Ref<SceneManager> sceneManager;
};
