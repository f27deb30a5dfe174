// One running animation of the animation manager: what it changes, from and to what, and for how long.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/tween/TweenTarget.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

enum class AnimationType : int32_t {
    Position = 0,
    Scale = 1,
    Rotation = 2,
    Opacity = 3,
    Velocity = 4,
    TextOpacity = 5,
    Audio_Pitch = 6,
    Position_Curve = 7,  // kept for its number; the walk does nothing with it
    Camera = 8,
};

struct AnimationData {
    engine::ObjectRef animatedObject;  // empty for pitch, camera and timer records
    engine::ObjectRef targetObject;    // follow moves only
    engine::Ref<engine::AudioSource> audioSource;
    float duration = 0.0f;
    float timeCounter = 0.0f;
    bool isTimeIrrelevant = false;
    AnimationType animationType = AnimationType::Position;
    engine::Ref<engine::Rigidbody> rigidbody;
    glm::vec3 startValues{
        0.0f};  // local position, scale, world Euler angles, velocity; camera: follow offset
    glm::vec3 startValues2{0.0f};  // camera: tracked-object offset
    glm::vec3 targetValues{0.0f};
    glm::vec3 targetValues2{0.0f};
    glm::vec3 offset{0.0f};   // follow moves: added to the followed object's local position
    float startValue = 0.0f;  // opacity and pitch
    float targetValue = 0.0f;
    std::function<void()> doAfterEnd;
    engine::TweenTarget owner;  // timers: doAfterEnd is dropped once this is destroyed (empty: never)
};
