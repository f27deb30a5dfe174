// Sends a spawned ring or tube down the track towards the ball at a constant speed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

class Ring : public engine::Component {
public:
    // Takes the object's rigid body and gives it its speed once; the physics keeps it moving.
    void Start() override;

    float Speed() const { return speed; }

private:
    float speed = 26.75f;
    engine::Ref<engine::Rigidbody> rigidbody;
};
