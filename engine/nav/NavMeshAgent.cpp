/*
 * Ties a scene object to one agent slot of the Detour crowd owned by the scene's NavWorld.
 * Enabling joins that world and disabling leaves it; in between, the setters and SetDestination
 * write to the slot, BeforeStep halts or resumes the agent around its stopping distance, and
 * AfterStep copies the simulated position and heading to the transform. Crowd positions lie
 * baseOffset_ below the transform, so code crossing between the two adds or subtracts it. The slot
 * is looked up afresh on every use, and queries give a neutral answer when no live agent is there.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/PhysicsJson.h"

namespace engine {

namespace {

// Null covers a missing crowd, an unassigned slot and an inactive agent alike, so callers need one
// check.
const dtCrowdAgent* Live(dtCrowd* crowd, int slot) {
    if (crowd == nullptr || slot < 0) return nullptr;
    const dtCrowdAgent* a = crowd->getAgent(slot);
    return a != nullptr && a->active ? a : nullptr;
}

// The yaw of a direction, in degrees, 0 along +z and 90 along +x.
float YawOf(const glm::vec3& d) {
    return glm::degrees(std::atan2(d.x, d.z));
}

}  // namespace

NavWorld& NavMeshAgent::World() const {
    return GetScene().Service<NavWorld>();
}

void NavMeshAgent::SetSpeed(float speed) {
    speed_ = speed;
    PushParams();
}
void NavMeshAgent::SetAcceleration(float acceleration) {
    acceleration_ = acceleration;
    PushParams();
}
void NavMeshAgent::SetRadius(float radius) {
    radius_ = radius;
    PushParams();
}
void NavMeshAgent::SetHeight(float height) {
    height_ = height;
    PushParams();
}

// Starts from the agent's current parameters, so the ones not set here keep their values. Before
// joining, the setters change only the fields.
void NavMeshAgent::PushParams() const {
    if (!joined_) return;
    dtCrowd* crowd = World().Crowd();
    const dtCrowdAgent* a = Live(crowd, slot_);
    if (a == nullptr) return;
    dtCrowdAgentParams p = a->params;
    p.radius = radius_;
    p.height = height_;
    p.maxAcceleration = acceleration_;
    p.maxSpeed = speed_;
    crowd->updateAgentParameters(slot_, &p);
}

// Switching driving back on first moves the agent to where the object now stands; otherwise the
// next AfterStep would pull the object back to the agent. The flag changes after Warp, so Warp
// leaves the transform alone.
void NavMeshAgent::SetUpdatePosition(bool drive) {
    if (drive && !updatePosition_ && joined_) Warp(GetTransform().Position() - glm::vec3(0, baseOffset_, 0));
    updatePosition_ = drive;
}

// Looks up the stored destination on the mesh again, since the earlier polygon reference is not
// kept.
void NavMeshAgent::RequestTarget() {
    dtCrowd* crowd = World().Crowd();
    const dtCrowdAgent* a = Live(crowd, slot_);
    if (a == nullptr || a->state != DT_CROWDAGENT_STATE_WALKING) return;
    NavPolyRef ref = 0;
    glm::vec3 nearest;
    if (!World().DestinationOnMesh(destination_, &ref, &nearest)) return;
    goal_ = planned_ = nearest;
    crowd->requestMoveTarget(slot_, ref, &nearest.x);
}

// A refused target leaves the previous destination in place. destination_ keeps the point as asked
// for, goal_ the mesh point nearest to it, and planned_ the goal of the last full path request.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!joined_) return false;
    dtCrowd* crowd = World().Crowd();
    const dtCrowdAgent* a = Live(crowd, slot_);
    if (a == nullptr || a->state != DT_CROWDAGENT_STATE_WALKING) return false;
    NavWorld& world = World();
    NavPolyRef ref = 0;
    glm::vec3 nearest;
    if (!world.DestinationOnMesh(target, &ref, &nearest)) return false;
    destination_ = target;
    goal_ = nearest;
    hasDestination_ = true;
    // An agent held by BeforeStep is in Detour's velocity mode, which matches neither shortcut
    // below, so it gets a full path request.
    stopped_ = false;
    // A destination that moves a little (a chased player) slides the end of the path along the mesh;
    // only a bigger move asks for a whole new path, which is what costs.
    if (a->targetState == DT_CROWDAGENT_TARGET_VALID && !a->targetReplan &&
        glm::distance(goal_, planned_) < kReplanDistance) {
        // planned_ is not moved by a slide, so small shifts in one direction add up until they
        // reach kReplanDistance and a new path is requested.
        dtCrowdAgent* e = crowd->getEditableAgent(slot_);
        if (world.SlidePathEnd(e->corridor, nearest)) {
            // The crowd replans towards targetRef and targetPos, so they must follow the
            // corridor's new end.
            e->targetRef = e->corridor.getLastPoly();
            dtVcopy(e->targetPos, e->corridor.getTarget());
            return true;
        }
    }
    // A whole path already being searched for a goal close by is left to finish: asking again would
    // throw that search away and start over, and an agent asked every step would never get its path.
    // The next destination after it lands slides the end along as above.
    if ((a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) &&
        glm::distance(goal_, planned_) < kReplanDistance)
        return true;
    planned_ = goal_;
    crowd->requestMoveTarget(slot_, ref, &nearest.x);
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    stopped_ = false;
    if (joined_ && Live(World().Crowd(), slot_) != nullptr) World().Crowd()->resetMoveTarget(slot_);
}

// Takes a point at mesh level, without baseOffset_. The transform is set from where the agent
// ended up, not from the argument.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!joined_) return false;
    World().Place(*this, position);
    if (!IsOnNavMesh()) return false;
    if (updatePosition_) GetTransform().SetPosition(NextPosition() + glm::vec3(0, baseOffset_, 0));
    return true;
}

glm::vec3 NavMeshAgent::NextPosition() const {
    const dtCrowdAgent* a = joined_ ? Live(World().Crowd(), slot_) : nullptr;
    if (a == nullptr) return GetTransform().Position() - glm::vec3(0, baseOffset_, 0);
    return {a->npos[0], a->npos[1], a->npos[2]};
}

glm::vec3 NavMeshAgent::Velocity() const {
    const dtCrowdAgent* a = joined_ ? Live(World().Crowd(), slot_) : nullptr;
    if (a == nullptr) return glm::vec3(0.0f);
    return {a->vel[0], a->vel[1], a->vel[2]};
}

bool NavMeshAgent::IsOnNavMesh() const {
    const dtCrowdAgent* a = joined_ ? Live(World().Crowd(), slot_) : nullptr;
    return a != nullptr && a->state != DT_CROWDAGENT_STATE_INVALID;
}

// Complete is also the answer while a search is running or when there is no target, so check
// PathPending as well.
NavPathStatus NavMeshAgent::PathStatus() const {
    const dtCrowdAgent* a = joined_ ? Live(World().Crowd(), slot_) : nullptr;
    if (a == nullptr || a->state == DT_CROWDAGENT_STATE_INVALID) return NavPathStatus::Invalid;
    if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavPathStatus::Invalid;
    if (a->targetState == DT_CROWDAGENT_TARGET_VALID && a->partial) return NavPathStatus::Partial;
    return NavPathStatus::Complete;
}

bool NavMeshAgent::PathPending() const {
    const dtCrowdAgent* a = joined_ ? Live(World().Crowd(), slot_) : nullptr;
    if (a == nullptr) return false;
    return a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The straight-line distance to goal_, which can be shorter than the path. Zero also means no
// destination or being off the mesh, so it does not prove arrival.
float NavMeshAgent::RemainingDistance() const {
    if (!hasDestination_) return 0.0f;
    if (!IsOnNavMesh()) return 0.0f;
    return glm::length(goal_ - NextPosition());
}

// stopped_ makes each crossing of the stopping distance act once; without it the agent would send
// a new request on every step.
void NavMeshAgent::BeforeStep(dtCrowd& crowd) {
    const dtCrowdAgent* a = Live(&crowd, slot_);
    if (!hasDestination_ || a == nullptr || a->state == DT_CROWDAGENT_STATE_INVALID) return;
    const bool inside =
        glm::length(goal_ - glm::vec3(a->npos[0], a->npos[1], a->npos[2])) <= stoppingDistance_;
    if (inside && !stopped_) {
        // Held still by a zero velocity request; the destination stays, so moving it away starts again.
        const float zero[3] = {0, 0, 0};
        crowd.requestMoveVelocity(slot_, zero);
        stopped_ = true;
    } else if (!inside && stopped_) {
        stopped_ = false;
        RequestTarget();
    }
}

void NavMeshAgent::AfterStep(dtCrowd& crowd, float dt) {
    const dtCrowdAgent* a = Live(&crowd, slot_);
    if (a == nullptr || a->state == DT_CROWDAGENT_STATE_INVALID) return;
    Transform& t = GetTransform();
    if (updatePosition_)
        t.SetPosition(glm::vec3(a->npos[0], a->npos[1], a->npos[2]) + glm::vec3(0, baseOffset_, 0));
    if (!updateRotation_ && !updateUpAxis_) return;
    glm::quat rot = t.Rotation();
    if (updateUpAxis_) {
        // Upright: keep only the heading of the forward axis.
        const glm::vec3 f = rot * glm::vec3(0, 0, 1);
        // A forward axis pointing straight up or down has no heading, so yaw falls back to 0.
        const float yaw = (std::abs(f.x) + std::abs(f.z)) > 1e-6f ? YawOf(f) : 0.0f;
        rot = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
    }
    if (updateRotation_) {
        const glm::vec3 v(a->vel[0], a->vel[1], a->vel[2]);
        // Below a horizontal speed of 0.01 the direction means little, so the heading is kept.
        if (v.x * v.x + v.z * v.z > 1e-4f) {
            const glm::vec3 f = rot * glm::vec3(0, 0, 1);
            float delta = YawOf(v) - YawOf(f);
            // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes
            // 20. At an angularSpeed_ of 120 and a dt of 0.02, the clamp then allows 2.4 degrees
            // this step.
            delta = std::remainder(delta, 360.0f);
            const float most = angularSpeed_ * dt;
            delta = std::clamp(delta, -most, most);
            // Multiplying from the left turns about the world's y axis, so a tilted object keeps
            // its tilt when updateUpAxis_ is off.
            rot = glm::angleAxis(glm::radians(delta), glm::vec3(0, 1, 0)) * rot;
        }
    }
    t.SetRotation(glm::normalize(rot));
}

void NavMeshAgent::Load(const nlohmann::json& props) {
    using namespace physics_json;
    const char* me = "NavMeshAgent";
    speed_ = Float(props, me, "speed", speed_);
    acceleration_ = Float(props, me, "acceleration", acceleration_);
    angularSpeed_ = Float(props, me, "angularSpeed", angularSpeed_);
    radius_ = Float(props, me, "radius", radius_);
    height_ = Float(props, me, "height", height_);
    stoppingDistance_ = Float(props, me, "stoppingDistance", stoppingDistance_);
    baseOffset_ = Float(props, me, "baseOffset", baseOffset_);
    updatePosition_ = Bool(props, me, "updatePosition", updatePosition_);
    updateRotation_ = Bool(props, me, "updateRotation", updateRotation_);
    updateUpAxis_ = Bool(props, me, "updateUpAxis", updateUpAxis_);
    // The negated comparisons reject NaN too, which a plain "radius_ <= 0" would let through.
    if (!(radius_ > 0.0f)) Fail(me, "radius", "must be above 0");
    if (!(height_ > 0.0f)) Fail(me, "height", "must be above 0");
    if (!(speed_ >= 0.0f)) Fail(me, "speed", "must not be negative");
    if (!(acceleration_ >= 0.0f)) Fail(me, "acceleration", "must not be negative");
    // Comes last, so that the settings are read and checked before the agent is enabled.
    SetEnabled(Bool(props, me, "enabled", true));
}

void NavMeshAgent::OnEnable() {
    // Set before Join, so that joined_ checks already pass for anything called on this agent from
    // there.
    joined_ = true;
    World().Join(*this);
}

void NavMeshAgent::OnDisable() {
    // Makes a second call harmless, as when OnDestroy follows an earlier disable.
    if (!joined_) return;
    World().Leave(*this);
    joined_ = false;
}

void NavMeshAgent::OnDestroy() {
    OnDisable();
}

}  // namespace engine
