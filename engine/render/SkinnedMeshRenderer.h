// A mesh renderer whose vertices follow joint objects: the GPU blends up to four joint matrices a vertex.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class Transform;

class SkinnedMeshRenderer : public MeshRenderer {
public:
    // The most joints one skin may have (the vertex stage's uniform array).
    static constexpr size_t kMaxJoints = 32;

    // The joints in the mesh's joint-index order, each with the inverse of its pose when the mesh was
    // bound to it. Throws std::invalid_argument past kMaxJoints or with unequal lists.
    void SetSkin(std::vector<Object*> joints, std::vector<glm::mat4> inverseBind);
    size_t JointCount() const { return joints_.size(); }

    // Works out each joint's matrix, from the mesh's bind pose to the joint's current pose, in this
    // object's own space. A joint that is gone counts as its bind pose.
    void UpdateJointMatrices();
    const std::vector<glm::mat4>& JointMatrices() const { return matrices_; }

private:
    struct Joint {
        ObjectRef object;
        Transform* transform = nullptr;
        int parent = -1;  // the index of the parent joint, worked out earlier in `order_`, or -1
    };
    std::vector<Joint> joints_;
    std::vector<int> order_;  // parents before children
    std::vector<glm::mat4> inverseBind_;
    std::vector<glm::mat4> relative_;  // joint to this object's space
    std::vector<glm::mat4> matrices_;
};

}  // namespace engine
