/*
 * Ties four physics component types to a name and a list of property names. The three colliders
 * start from one shared list and each adds the names of its own dimensions, so a property common
 * to them is added once.
 */
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsComponents() {
    // what every collider shape reads, beside its own size
    const PropertyNames collider{"center", "isTrigger", "enabled"};
    ComponentRegistry::Register<Rigidbody>(
        "Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "detectCollisions",
                      "constraints", "velocity"});
    ComponentRegistry::Register<BoxCollider>("BoxCollider", collider.With({"size"}));
    ComponentRegistry::Register<SphereCollider>("SphereCollider", collider.With({"radius"}));
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider",
                                                 collider.With({"radius", "height", "direction"}));
}

}  // namespace engine
