/*
 * Adds an object's box, placed in the world, to the geometry a nav mesh is built from.
 */
#include "engine/nav/NavMeshSource.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/PhysicsJson.h"

namespace engine {

void NavMeshSource::AddTo(NavGeometry& geometry) const {
    glm::vec3 size = size_, center = center_;
    if (const auto* box = GetObject().GetComponent<BoxCollider>(); box != nullptr) {
        size = box->Size();
        center = box->Center();
    }
    // The size applies before the centre, so the centre is not scaled by it: with size 2 and
    // centre 1, a local 0.5 lands at 0.5 * 2 + 1 = 2. The object's own transform comes last.
    const glm::mat4 local = glm::scale(glm::translate(glm::mat4(1.0f), center), size);
    geometry.AddBox(GetTransform().LocalToWorld() * local, walkable_);
}

void NavMeshSource::Load(const nlohmann::json& props) {
    using namespace physics_json;
    walkable_ = Bool(props, "NavMeshSource", "walkable", walkable_);
    size_ = Vec3(props, "NavMeshSource", "size", size_);
    center_ = Vec3(props, "NavMeshSource", "center", center_);
}

}  // namespace engine
