/*
 * Works out world poses from local ones by walking up the parent links on demand. Nothing is
 * cached, so a changed ancestor shows in the next query. The world setters go the other way and
 * store the local value that gives the wanted pose under the current parent. SetParent uses both:
 * it reads the world pose, relinks, then writes the pose back. The links must stay free of cycles,
 * or the upward walks would not end.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace engine {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative needs this: -0.000001 + 360 rounds to 360.0f, which has to become 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}
}  // namespace

glm::quat QuatFromEuler(const glm::vec3& d) {
    const glm::quat qx = glm::angleAxis(d.x * kDegToRad, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(d.y * kDegToRad, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(d.z * kDegToRad, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    // Rotation matrix M = Ry * Rx * Rz; read the angles back from its entries.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1];
    // Rounding can push the entry just past 1, where asin gives NaN.
    const float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        // At x = 90 the matrix depends on y - z alone, so 90, 30, 10 reads back as 90, 20, 0: the
        // same rotation.
        z = 0;
    }
    return {Wrap360(x * kRadToDeg), Wrap360(y * kRadToDeg), Wrap360(z * kRadToDeg)};
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::mat4_cast(localRotation_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1);
    return m;
}

glm::mat4 Transform::LocalToWorld() const {
    glm::mat4 m = LocalMatrix();
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::Position() const {
    if (parent_ == nullptr) return localPosition_;
    return glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1));
}

void Transform::SetPosition(const glm::vec3& world) {
    if (parent_ == nullptr) {
        localPosition_ = world;
        return;
    }
    localPosition_ = glm::vec3(parent_->WorldToLocal() * glm::vec4(world, 1));
}

glm::quat Transform::Rotation() const {
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    localRotation_ = glm::normalize(parent_ == nullptr ? world : glm::inverse(parent_->Rotation()) * world);
}

// A per-axis product that ignores rotation, so it is approximate for a rotated child under uneven
// scale.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::Rotate(const glm::vec3& degrees, bool worldSpace) {
    const glm::quat r = QuatFromEuler(degrees);
    if (worldSpace) {
        // Multiplying on the left turns about world axes, on the right about the object's own.
        SetRotation(r * Rotation());
    } else {
        localRotation_ = glm::normalize(localRotation_ * r);
    }
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    const glm::vec3 dir = target - Position();
    // A squared length: a target closer than about 1e-6 gives no usable direction, so the rotation
    // stays.
    if (glm::dot(dir, dir) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(dir);
    // An up vector nearly parallel to f would make the cross product vanish, so y replaces it, or
    // x when f is close to vertical.
    glm::vec3 u = up;
    if (std::abs(glm::dot(glm::normalize(u), f)) > 0.9999f)
        u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 r = glm::normalize(glm::cross(u, f));
    const glm::vec3 u2 = glm::cross(f, r);
    SetRotation(glm::quat_cast(glm::mat3(r, u2, f)));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent != nullptr && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before the relink, since these calls follow parent_.
    const glm::vec3 worldPos = Position();
    const glm::quat worldRot = Rotation();
    const glm::vec3 worldScale = LossyScale();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = parent_ != nullptr ? parent_->LossyScale() : glm::vec3(1);
        // Divides out the new parent's scale: world 6 under a parent of 2 becomes 3. A zero axis
        // gives 0 and avoids the division.
        localScale_ = glm::vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                ps.z != 0 ? worldScale.z / ps.z : 0);
    }
    // Comes last, when links and local values are final.
    owner_.OnHierarchyChanged();
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* c : children_)
        if (c->owner_.Name() == name) return c;
    return nullptr;
}

// Also true for the transform itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p != nullptr; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

}  // namespace engine
