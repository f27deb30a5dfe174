/*
 * Builds Bullet shapes from stored sizes and the object's scale, and reads those sizes from JSON.
 * Each setter ignores an equal value and otherwise calls ShapeChanged; Load uses the same setters
 * after Collider::Load. The setters store negative, zero and non-finite sizes as they come, and
 * CreateShape makes them usable.
 */
#include "engine/physics/ColliderShapes.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsJson.h"

namespace engine {

namespace {
// Bullet misbehaves with degenerate shapes; a collider scaled to nothing keeps a speck of size.
constexpr float kMinExtent = 1e-4f;
// Bullet's default margin, kept inside the box so it does not grow the shape.
constexpr float kBoxMargin = 0.04f;

// The sign is dropped, so a mirrored scale gives the same shape: -2 gives 2. Zero, NaN and
// infinity all give kMinExtent.
float Extent(float v) {
    return std::isfinite(v) ? std::max(std::abs(v), kMinExtent) : kMinExtent;
}
float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}
}  // namespace

// ---------------------------------------------------------------- box

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size_ == size) return;
    size_ = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    // Bullet wants half extents. The full edge is clamped before it is halved, so an edge of 0
    // ends as 0.00005.
    const btVector3 half(Extent(size_.x * scale.x) * 0.5f, Extent(size_.y * scale.y) * 0.5f,
                         Extent(size_.z * scale.z) * 0.5f);
    auto box = std::make_unique<btBoxShape>(half);
    // A thin box keeps a margin it can hold.
    const float smallest = std::min({half.x(), half.y(), half.z()});
    // A smallest half extent of 0.025 gives a margin of 0.0125; from 0.08 up the margin stays
    // 0.04.
    box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
    return box;
}

void BoxCollider::Load(const nlohmann::json& props) {
    Collider::Load(props);
    SetSize(physics_json::Vec3(props, "BoxCollider", "size", size_));
}

// ---------------------------------------------------------------- sphere

void SphereCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
    const float s = std::max(MaxAbs(scale.x, scale.y), std::abs(scale.z));
    return std::make_unique<btSphereShape>(Extent(radius_ * s));
}

void SphereCollider::Load(const nlohmann::json& props) {
    Collider::Load(props);
    SetRadius(physics_json::Float(props, "SphereCollider", "radius", radius_));
}

// ---------------------------------------------------------------- capsule

void CapsuleCollider::SetRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction direction) {
    if (direction_ == direction) return;
    direction_ = direction;
    ShapeChanged();
}

// Radius 0.5 and height 2 along Y at scale (2, 3, 2) give a radius of 1 and a straight part of 2 *
// 3 - 2 * 1 = 4. Height 0.8 at scale 1 would give -0.2, which becomes 0 and leaves a sphere.
std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    const int axis = static_cast<int>(direction_);
    const float along = std::abs(scale[axis]);
    // The modulo picks the two other axes: for Y, which is 1, they are 2 and 0. The larger one
    // scales the radius, so the caps stay round.
    const float across = MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float radius = Extent(radius_ * across);
    // Bullet measures the straight part between the two cap centres.
    const float straight =
        std::max(0.0f, (std::isfinite(height_) ? std::abs(height_) : 0.0f) * along - 2 * radius);
    switch (direction_) {
        case Direction::X:
            return std::make_unique<btCapsuleShapeX>(radius, straight);
        case Direction::Z:
            return std::make_unique<btCapsuleShapeZ>(radius, straight);
        default:
            return std::make_unique<btCapsuleShape>(radius, straight);
    }
}

void CapsuleCollider::Load(const nlohmann::json& props) {
    Collider::Load(props);
    SetRadius(physics_json::Float(props, "CapsuleCollider", "radius", radius_));
    SetHeight(physics_json::Float(props, "CapsuleCollider", "height", height_));
    if (auto it = props.find("direction"); it != props.end()) {
        if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 2) {
            SetDirection(static_cast<Direction>(it->get<int>()));
        } else if (it->is_string() && (*it == "X" || *it == "Y" || *it == "Z")) {
            // The enum values follow the letters, so 'Z' - 'X' gives 2, which is Direction::Z.
            SetDirection(static_cast<Direction>(it->get<std::string>()[0] - 'X'));
        } else {
            physics_json::Fail("CapsuleCollider", "direction", "must be 0, 1, 2, \"X\", \"Y\" or \"Z\"");
        }
    }
}

}  // namespace engine
