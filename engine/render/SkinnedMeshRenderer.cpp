#include "engine/render/SkinnedMeshRenderer.h"

#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

void SkinnedMeshRenderer::SetSkin(std::vector<Object*> joints, std::vector<glm::mat4> inverseBind) {
    if (joints.size() != inverseBind.size())
        throw std::invalid_argument("a skin needs one inverse bind matrix a joint");
    if (joints.size() > kMaxJoints)
        throw std::invalid_argument("a skin of " + std::to_string(joints.size()) + " joints (at most " +
                                    std::to_string(kMaxJoints) + ")");
    joints_.clear();
    for (Object* o : joints)
        joints_.push_back({ObjectRef(o), o != nullptr ? &o->GetTransform() : nullptr, -1});
    // Each joint's parent when that is a joint too, and an order that works parents out first.
    for (size_t i = 0; i < joints_.size(); ++i) {
        if (joints_[i].transform == nullptr) continue;
        for (size_t k = 0; k < joints_.size(); ++k)
            if (joints_[k].transform != nullptr && joints_[k].transform == joints_[i].transform->Parent())
                joints_[i].parent = static_cast<int>(k);
    }
    order_.clear();
    std::vector<bool> placed(joints_.size(), false);
    while (order_.size() < joints_.size()) {
        for (size_t i = 0; i < joints_.size(); ++i) {
            const int p = joints_[i].parent;
            if (!placed[i] && (p < 0 || placed[static_cast<size_t>(p)])) {
                placed[i] = true;
                order_.push_back(static_cast<int>(i));
            }
        }
    }
    inverseBind_ = std::move(inverseBind);
    relative_.assign(joints_.size(), glm::mat4(1.0f));
    matrices_.assign(joints_.size(), glm::mat4(1.0f));
}

// One matrix product a joint: a joint below another joint is its parent's matrix times its own local one,
// and only the top joints walk up to the world.
void SkinnedMeshRenderer::UpdateJointMatrices() {
    if (joints_.empty()) return;
    const glm::mat4 toLocal = GetTransform().WorldToLocal();
    for (int i : order_) {
        const Joint& j = joints_[static_cast<size_t>(i)];
        if (!j.object) {
            relative_[static_cast<size_t>(i)] = glm::inverse(inverseBind_[static_cast<size_t>(i)]);
            matrices_[static_cast<size_t>(i)] = glm::mat4(1.0f);
            continue;
        }
        relative_[static_cast<size_t>(i)] =
            j.parent >= 0 ? relative_[static_cast<size_t>(j.parent)] * j.transform->LocalMatrix()
                          : toLocal * j.transform->LocalToWorld();
        matrices_[static_cast<size_t>(i)] =
            relative_[static_cast<size_t>(i)] * inverseBind_[static_cast<size_t>(i)];
    }
}

}  // namespace engine
