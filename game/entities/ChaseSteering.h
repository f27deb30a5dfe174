// The chase level's steering: the ball rolls across the platforms the way the finger drags (a stick
// under the finger), falls where there is no floor, and a tap on an enemy knocks it away.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SceneManager;
class Enemy;

class ChaseSteering : public engine::Component {
public:
    static constexpr float MaxSpeed = 7.0f;         // units a second at a full drag
    static constexpr float DeadPixels = 10.0f;      // a drag shorter than this does not move the ball
    static constexpr float FullPixels = 110.0f;     // a drag this long gives the full speed
    static constexpr float TapPixels = 14.0f;       // a press that moved less than this and ...
    static constexpr float TapSeconds = 0.35f;      // ... lasted less than this is a tap
    static constexpr float TapReachPixels = 90.0f;  // a tap hits the enemy drawn nearest within this
    static constexpr float TapEnergy = 0.0f;        // the lightest push: how far it flies comes from nearness
    static constexpr float Gravity = 40.0f;
    static constexpr float FallDeathY = -8.0f;  // a ball that fell this far has fallen off the field

    void Start() override;
    void FixedUpdate() override;

    // The enemy a tap at this screen point hits: the live one drawn nearest to it within reach, or null.
    Enemy* EnemyAt(glm::vec2 screen) const;
    // The drag from where the finger went down, in pixels (zero while not held).
    glm::vec2 Drag() const { return held_ ? current_ - pressed_ : glm::vec2(0.0f); }
    bool Falling() const { return falling_; }

private:
    struct Box {
        glm::vec3 min, max;
    };
    void ReadPointer();
    void Move(float dt);
    float Radius() const;
    bool Supported(const glm::vec3& p, float* top) const;
    void PushOutOfObstacles(glm::vec3& p) const;

    engine::Ref<SceneManager> session;
    std::vector<Box> floors_;
    std::vector<Box> obstacles_;
    glm::vec2 pressed_{0.0f}, current_{0.0f};
    double pressedAt_ = 0.0;
    bool held_ = false;
    bool moved_ = false;  // the finger went further than a tap
    bool pressedInGame_ = false;
    bool falling_ = false;
    float fallSpeed_ = 0.0f;
};
