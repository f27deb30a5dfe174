// The physics world's inner state: Bullet's objects and the records that tie them to components.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/ContactTracker.h"

namespace engine {

class Scene;
class Object;
class Collider;
class Rigidbody;
class PhysicsWorldImpl;

// Bullet's pools for contact manifolds and pair algorithms. Its defaults hold 4096 of each, about 4 MB
// written through at start; a level keeps a handful of manifolds and a few dozen pairs alive, so these
// leave ample room, and a world that outgrows them takes further ones from the heap.
btDefaultCollisionConstructionInfo CollisionPools();

// Whether any component hears the contacts of a Bullet object, as found at one make-up of the scene
// and the world.
struct HeardCache {
    uint64_t version = 0;
    uint64_t makeUp = 0;
    bool heard = false;
};

// One enabled collider. Its shape lives here, built at its object's lossy scale.
struct ColliderRecord {
    Handle collider;
    Handle object;
    Handle holder;        // the Rigidbody that carries it; empty for a static collider
    bool resolve = true;  // the holder must be looked up again
    bool dirty = true;    // the shape or its placement must be rebuilt
    bool trigger = false;
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 shapeScale{0.0f};
    btTransform local = btTransform::getIdentity();  // in the holder's object frame (unscaled)
    // Its own Bullet object: static colliders, and the trigger volumes of a body that has solid colliders.
    std::unique_ptr<btCollisionObject> solo;
    bool soloInWorld = false;
    glm::vec3 lastPosition{0.0f};  // the transform's pose at the last sync
    glm::quat lastRotation{1, 0, 0, 0};
    HeardCache heard;  // for its own Bullet object
    // The link from the collider's object to its body's object when `local` was made, if it is a single
    // one: while it stays, so does `local`.
    struct {
        bool known = false;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
        glm::vec3 center{0.0f};
    } link;
};

// One enabled Rigidbody and the Bullet body that carries its colliders.
struct BodyRecord {
    Handle rigidbody;
    Handle object;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<Handle> carried;                      // every collider it carries, by handle
    std::vector<Handle> shapeColliders;               // those inside the body's own shape, in child order
    btTransform offset = btTransform::getIdentity();  // the body's frame in its object's frame
    btTransform offsetInverse = btTransform::getIdentity();
    bool inWorld = false;
    bool dirty = true;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1, 0, 0, 0};
    glm::vec3 scale{0.0f};
    HeardCache heard;
    btMatrix3x3 writtenBasis;  // the Bullet rotation last written to the transform
    bool rotationWritten = false;
};

// Bullet's world with one hook: pairs that code told to ignore are dropped before the solver sees them.
class EngineDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    EngineDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                        btConstraintSolver* solver, btCollisionConfiguration* config, PhysicsWorldImpl& owner)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}
    void solveConstraints(btContactSolverInfo& info) override;

protected:
    void createPredictiveContacts(btScalar timeStep) override;
    void predictUnconstraintMotion(btScalar timeStep) override;

private:
    PhysicsWorldImpl& owner_;
};

// Bullet's dispatcher with one more test before the narrow phase: a pair that can push nothing (a
// trigger volume, or two bodies that no contact moves) and that no component on either side would hear
// about is never tested shape against shape.
class EngineDispatcher : public btCollisionDispatcher {
public:
    EngineDispatcher(btCollisionConfiguration* config, const PhysicsWorldImpl& owner);

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    const PhysicsWorldImpl& owner_;
};

// Keeps a body's own volumes from pairing with each other in the broadphase.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorldImpl& owner) : owner_(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    const PhysicsWorldImpl& owner_;
};

class PhysicsWorldImpl final : public ContactDirectory {
public:
    explicit PhysicsWorldImpl(Scene& scene);
    ~PhysicsWorldImpl();

    void Step();

    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    void ForgetCollider(Handle collider);
    Rigidbody* AttachedRigidbody(Handle collider) const;

    void SetIgnored(Handle a, Handle b, bool ignore);
    bool IsIgnored(Handle a, Handle b) const;
    void DropIgnoredManifolds();
    // The collider behind a point of a Bullet object (child is the compound child index, or -1).
    Handle ColliderAt(const btCollisionObject* object, int child) const;
    Handle HolderOf(const btCollisionObject* object) const;
    // Whether the narrow phase must run for a pair: it can move a body, or someone listens to it.
    bool NeedsNarrowPhase(const btCollisionObject* a, const btCollisionObject* b) const;

    Collider* LiveCollider(Handle collider) const override;
    Object* BodyObject(Handle collider) const override;

    Scene& scene;
    btDefaultCollisionConfiguration config{CollisionPools()};
    EngineDispatcher dispatcher{&config, *this};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    EngineDynamicsWorld world{&dispatcher, &broadphase, &solver, &config, *this};
    PairFilter filter{*this};
    ContactTracker tracker{scene, *this};
    uint64_t steps = 0;
    float stepLength = 0.0f;  // the step length the bodies' damping was converted for

private:
    ColliderRecord* ColliderRec(Handle h) const;
    BodyRecord* BodyRec(Handle h) const;
    bool IsMulti(const btCollisionObject* object) const;
    Handle FindHolder(Handle object) const;
    // Whether a component of the object has a contact callback.
    bool HearsContacts(Handle object) const;
    // The same for every object that hears the contacts of this Bullet object.
    bool HeardAt(const btCollisionObject* object) const;
    void Flush();
    void RebuildBody(BodyRecord& b);
    void RebuildSolo(ColliderRecord& c, int group, int mask, bool proxy);
    void RemoveSolo(ColliderRecord& c);
    void EnsureShape(ColliderRecord& c);
    // Where the collider's centre sits in the frame of the body's object (unscaled).
    bool LocalPose(const ColliderRecord& c, Handle bodyObject, btTransform& out) const;
    void RememberLink(ColliderRecord& c, Handle bodyObject) const;
    bool LinkUnchanged(const ColliderRecord& c, Handle bodyObject) const;
    void SyncFromTransforms();
    void WriteBack();
    void GatherContacts();
    void Bury(std::unique_ptr<btCollisionShape> shape);
    void Bury(std::unique_ptr<btCollisionObject> object);

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;  // by component handle index
    std::vector<std::unique_ptr<BodyRecord>> bodies_;         // by component handle index
    std::vector<Handle> colliderOrder_;                       // registration order
    std::vector<Handle> bodyOrder_;
    std::vector<std::pair<Handle, Handle>> ignored_;  // sorted, first < second
    // Shapes and objects taken out of the world wait here until the next rebuild, since a body's
    // compound may still point at them.
    std::vector<std::unique_ptr<btCollisionShape>> buriedShapes_;
    std::vector<std::unique_ptr<btCollisionObject>> buriedObjects_;
    std::vector<Handle> solidsScratch_, triggersScratch_;  // a body's make-up while it is rebuilt
    bool structureDirty_ = false;
    uint64_t makeUp_ = 1;  // counts every change of which bodies and colliders exist and who holds whom
    bool bodiesChanged_ = false;
};

}  // namespace engine
