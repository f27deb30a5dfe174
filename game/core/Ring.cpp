/*
 * Fetches the object's rigid body at start, throws if it has none, and sets one velocity along
 * negative x.
 */
#include "game/core/Ring.h"

#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"

void Ring::Start() {
    rigidbody = GetObject().GetComponent<engine::Rigidbody>();
    if (!rigidbody)
        throw std::runtime_error("\"" + GetObject().Name() + "\" moves down the track without a rigid body");
    rigidbody->SetVelocity({-speed, 0.0f, 0.0f});
}
