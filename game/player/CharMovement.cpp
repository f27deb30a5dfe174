/*
 * Turns pointer drags into sideways motion of the ball, one physics step at a time. ProcessTouch
 * moves the last two pointer positions along, and Move then steers by their difference, but only
 * in the InGame state.
 */
#include "game/player/CharMovement.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"

void CharMovement::Start() {
    sceneManager =
        &scenelookup::OnTagged<SceneManager>(*this, "CharMovement", "SceneManager", "SceneManager");
}

void CharMovement::FixedUpdate() {
    isTouching = ProcessTouch();
    if (sceneManager->state() == SceneState::InGame) Move();
}

bool CharMovement::ProcessTouch() {
    engine::Input& input = GetScene().Service<engine::Input>();
    // Storing the press position makes the first drag step measure zero instead of a jump from an
    // older position.
    if (input.GetMouseButtonDown(0)) touchPosition = input.MousePosition();
    if (input.GetMouseButtonUp(0)) {
        if (sceneManager->state() == SceneState::InGame) {
            touchStartPosition = glm::vec2(0.0f);
            touchPosition = glm::vec2(0.0f);
        }
        return false;
    }
    // A release during play zeroes the position, so steering waits for a new press.
    if (input.GetMouseButton(0) && touchPosition != glm::vec2(0.0f)) {
        // The first drag step of a level starts it; the session ignores it until the menu is up.
        if (sceneManager->state() == SceneState::MainMenu) sceneManager->StartGame();
        touchStartPosition = touchPosition;
        touchPosition = input.MousePosition();
        return true;
    }
    return false;
}

// From z = 0, a drag of 4 pixels at speed 0.7 gives a target of -2.8; a step of 0.02 covers a
// fifth of that, to -0.56.
float CharMovement::SteeredZ(float z, float dragPixels, float steerSpeed, float platformRadius,
                             float deltaTime) {
    const float steer = std::clamp(dragPixels * steerSpeed, -MaxSteer, MaxSteer);
    // Dragging to the right moves the ball towards -z.
    const float target = std::clamp(z - steer, -platformRadius, platformRadius);
    // The upper limit makes a long step land on the target instead of passing it.
    const float t = std::clamp(FollowRate * deltaTime, 0.0f, 1.0f);
    return z + (target - z) * t;
}

void CharMovement::Move() {
    engine::Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    const float drag = isTouching ? touchPosition.x - touchStartPosition.x : 0.0f;
    p.z = SteeredZ(p.z, drag, steerSpeed, platformRadius, GetScene().GetTime().deltaTime);
    t.SetPosition(p);
}
