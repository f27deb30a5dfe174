// The base of every collision shape on an object: its centre, trigger flag and membership of the world.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"

class btCollisionShape;

namespace engine {

class Rigidbody;

// A collider with no rigid body on its object or an ancestor is static. Sizes are in the object's own
// units and follow its lossy scale. Disabling the component takes the shape out of the world at once.
class Collider : public Component {
public:
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    glm::vec3 Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    // The body that carries this collider, or null for a static (or disabled) collider.
    Rigidbody* AttachedRigidbody() const;

    // Builds the Bullet shape at a lossy scale, centred on its own origin (the centre is applied apart).
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;

    // Reads "center", "isTrigger" and "enabled"; the shapes add their own sizes.
    void Load(const nlohmann::json& props) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Tells the world that the shape must be rebuilt before the next step.
    void ShapeChanged();

private:
    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;
};

}  // namespace engine
