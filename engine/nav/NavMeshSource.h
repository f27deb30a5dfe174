// Marks an object whose box counts for the nav mesh: a floor to walk on, or an obstacle that cuts it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/nav/NavGeometry.h"

namespace engine {

// The box is the object's BoxCollider when it has one (its size and centre), else "size" and "center" of
// its own. A walkable source's top faces become floor where they are flat enough; an obstacle
// ("walkable": false) keeps the mesh away from its whole volume.
class NavMeshSource : public Component {
public:
    bool Walkable() const { return walkable_; }
    void SetWalkable(bool walkable) { walkable_ = walkable; }
    void AddTo(NavGeometry& geometry) const;
    void Load(const nlohmann::json& props) override;

private:
    bool walkable_ = true;
    glm::vec3 size_{1.0f};
    glm::vec3 center_{0.0f};
};

}  // namespace engine
