// An object that walks the nav mesh towards a destination, steered by the scene's crowd.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class dtCrowd;

namespace engine {

class NavWorld;

enum class NavPathStatus {
    Complete,  // the path reaches the destination (or there is no destination)
    Partial,   // the destination cannot be reached; the path ends at the nearest point that can
    Invalid,   // the agent is off the mesh or no path was found
};

// The agent has its own simulated position on the mesh. While it drives the position, the object follows
// that position every physics step; while it does not, the simulation goes on alone and the object is
// moved by something else. Turning position driving back on first moves the simulated position to the
// object, so the object never jumps back to where the agent was left. An agent with no mesh under it
// reports that it is not on one and moves nothing.
class NavMeshAgent : public Component {
public:
    float Speed() const { return speed_; }
    void SetSpeed(float speed);
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float AngularSpeed() const { return angularSpeed_; }  // degrees per second
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    // The agent stops once it is this close to its destination.
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance) { stoppingDistance_ = distance; }
    // How far the object's origin sits above the agent's point on the mesh.
    float BaseOffset() const { return baseOffset_; }
    void SetBaseOffset(float offset) { baseOffset_ = offset; }

    bool UpdatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool drive);
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool drive) { updateRotation_ = drive; }
    // On: the agent keeps the object upright (its up axis along the world's).
    bool UpdateUpAxis() const { return updateUpAxis_; }
    void SetUpdateUpAxis(bool drive) { updateUpAxis_ = drive; }

    // Asks for a path to the nearest mesh point under `target`; false (and no change) when there is none.
    bool SetDestination(const glm::vec3& target);
    void ResetPath();
    bool HasDestination() const { return hasDestination_; }
    glm::vec3 Destination() const { return destination_; }
    // Sets the simulated position (snapped to the mesh); also moves the object while driving its position.
    bool Warp(const glm::vec3& position);
    // The simulated position, where the object's origin goes while it is driven.
    glm::vec3 NextPosition() const;
    glm::vec3 Velocity() const;

    bool IsOnNavMesh() const;
    NavPathStatus PathStatus() const;
    bool PathPending() const;
    // Straight-line distance from the simulated position to the destination's point on the mesh (0 without
    // a destination or off the mesh).
    float RemainingDistance() const;

    // Reads "speed", "acceleration", "angularSpeed", "radius", "height", "stoppingDistance",
    // "baseOffset", "updatePosition", "updateRotation", "updateUpAxis" and "enabled".
    void Load(const nlohmann::json& props) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavWorld;
    void PushParams() const;
    void RequestTarget();
    // Around the crowd's step: before it, stop inside the stopping distance; after it, write back what
    // the agent drives. The scene's crowd is handed in, as every agent of it is stepped at once.
    void BeforeStep(dtCrowd& crowd);
    void AfterStep(dtCrowd& crowd, float dt);
    NavWorld& World() const;

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stoppingDistance_ = 0.0f;
    float baseOffset_ = 0.0f;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool updateUpAxis_ = true;
    bool hasDestination_ = false;
    bool stopped_ = false;  // held inside the stopping distance
    bool joined_ = false;
    glm::vec3 destination_{0.0f};
    glm::vec3 goal_{0.0f};     // the destination's point on the mesh
    glm::vec3 planned_{0.0f};  // the goal the last whole path was planned to
    static constexpr float kReplanDistance = 2.0f;
    int slot_ = -1;  // index in the crowd, -1 while not in it
};

}  // namespace engine
