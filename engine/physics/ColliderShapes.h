// The concrete collider shapes: box, sphere and capsule.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Full edge lengths along the object's own axes.
    glm::vec3 Size() const { return size_; }
    void SetSize(const glm::vec3& size);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    void Load(const nlohmann::json& props) override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

    // The largest axis of the scale scales the radius, so the sphere stays round.
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    void Load(const nlohmann::json& props) override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end, caps included; a height below twice the radius gives a sphere.
    float Height() const { return height_; }
    void SetHeight(float height);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction direction);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    // "direction" is 0, 1 or 2 (x, y, z) or one of "X", "Y", "Z".
    void Load(const nlohmann::json& props) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

}  // namespace engine
