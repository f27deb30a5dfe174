/*
 * Keeps Bullet's world in line with the scene and runs one fixed step of it. Adding, removing or
 * changing a body or collider marks records dirty; the next Step rebuilds the Bullet objects in
 * Flush, carries along what code has moved, simulates, writes poses back and hands contact samples
 * to the tracker, which calls out to components. Bullet objects carry a slot index and a kind,
 * through which the hooks find the records. Shapes and objects taken out of use wait in burial
 * lists until Step has repointed whatever still refers to them.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// What a Bullet object's user index points at.
constexpr int kBodyKind = 1;
// User index 2 holds the kind and the user index the slot: a body's slot in bodies_, or a solo
// collider's slot in colliders_.
constexpr int kSoloKind = 2;

// Our own filter groups: Bullet's defaults keep kinematic bodies away from static colliders, but a body
// moved by code must still report touching the floor.
constexpr int kGroupStatic = 1;
constexpr int kGroupKinematic = 2;
constexpr int kGroupDynamic = 4;
// Each side's mask must accept the other's group. Statics leave out their own group, so static
// against static (1 & 6 = 0) is never paired, while kinematic against static (2 & 6 and 1 & 7) is.
constexpr int kMaskStatic = kGroupKinematic | kGroupDynamic;
constexpr int kMaskMoving = kGroupStatic | kGroupKinematic | kGroupDynamic;

template <class T>
void EnsureSlot(std::vector<std::unique_ptr<T>>& v, uint32_t index) {
    if (v.size() <= index) v.resize(index + 1);
}

// Erases in place instead of swapping with the last element, so the registration order that the
// loops below follow is kept. An absent handle is ignored.
void EraseHandle(std::vector<Handle>& v, Handle h) {
    auto it = std::find(v.begin(), v.end(), h);
    if (it != v.end()) v.erase(it);
}

// Puts the smaller handle first, so (a, b) and (b, a) become the same key in ignored_.
std::pair<Handle, Handle> PairKey(Handle a, Handle b) {
    return b < a ? std::pair{b, a} : std::pair{a, b};
}
}  // namespace

// ---------------------------------------------------------------- Bullet hooks

btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// Bullet calls this after the narrow phase and before it resolves contacts, so an ignored pair's
// fresh contact points are gone before they can push anything.
void EngineDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    owner_.DropIgnoredManifolds();
    btDiscreteDynamicsWorld::solveConstraints(info);
}

EngineDispatcher::EngineDispatcher(btCollisionConfiguration* config, const PhysicsWorldImpl& owner)
    : btCollisionDispatcher(config), owner_(owner) {
    setNearCallback(&EngineDispatcher::NearCallback);
}

void EngineDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                    const btDispatcherInfo& info) {
    const auto& self = static_cast<const EngineDispatcher&>(dispatcher);
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (self.owner_.NeedsNarrowPhase(a, b)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A listener may have gone since the last step: its contact points must not linger.
    if (pair.m_algorithm != nullptr) {
        // The algorithm came from the dispatcher's pool, so it is destroyed by hand and its memory
        // handed back. Its destructor releases the contact manifolds it owns, and the null pointer
        // lets the default callback create a new algorithm if the pair is needed again.
        pair.m_algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
}

void EngineDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // Bullet works out every body's next pose here only to see whether it needs swept contacts, and only
    // a body with a swept-motion threshold can.
    bool swept = false;
    for (int i = 0; i < m_nonStaticRigidBodies.size() && !swept; ++i)
        swept = m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
    if (swept) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
    }
    // The rest of the base pass still has to happen: last step's predictive contacts are freed and
    // the hit fractions go back to a full step.
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

void EngineDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Bullet's own loop, except that a body without drag skips the damping: it would scale its velocities
    // by pow(1, dt), which is exactly one. (The engine never turns Bullet's additional damping on.)
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        if (body->getLinearDamping() != 0 || body->getAngularDamping() != 0) body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

// The group and mask test must pass both ways, so a group and mask of 0 reject everything. The
// holder test keeps a body apart from the trigger volumes it carries; a null holder, as static
// colliders have, never counts as a match.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
    if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
    const Handle ha = owner_.HolderOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Handle hb = owner_.HolderOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    return !(ha && ha == hb);
}

// ---------------------------------------------------------------- set-up

PhysicsWorldImpl::PhysicsWorldImpl(Scene& s) : scene(s) {
    solidsScratch_.reserve(8);
    triggersScratch_.reserve(8);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    // Bullet's world touches every object still in it on destruction, so take them all out first.
    for (auto& b : bodies_)
        if (b && b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& c : colliders_)
        if (c && c->soloInWorld) world.removeCollisionObject(c->solo.get());
}

// A slot can be reused, so the whole handle is compared, not just its index: a handle to a removed
// collider gives null instead of the slot's next tenant.
ColliderRecord* PhysicsWorldImpl::ColliderRec(Handle h) const {
    if (!h || h.index >= colliders_.size()) return nullptr;
    ColliderRecord* r = colliders_[h.index].get();
    return r != nullptr && r->collider == h ? r : nullptr;
}

BodyRecord* PhysicsWorldImpl::BodyRec(Handle h) const {
    if (!h || h.index >= bodies_.size()) return nullptr;
    BodyRecord* r = bodies_[h.index].get();
    return r != nullptr && r->rigidbody == h ? r : nullptr;
}

Collider* PhysicsWorldImpl::LiveCollider(Handle collider) const {
    if (ColliderRec(collider) == nullptr) return nullptr;
    return static_cast<Collider*>(scene.GetComponent(collider));
}

Object* PhysicsWorldImpl::BodyObject(Handle collider) const {
    const ColliderRecord* c = ColliderRec(collider);
    if (c == nullptr) return nullptr;
    const BodyRecord* b = BodyRec(c->holder);
    return b != nullptr ? scene.Get(b->object) : nullptr;
}

Rigidbody* PhysicsWorldImpl::AttachedRigidbody(Handle collider) const {
    const ColliderRecord* c = ColliderRec(collider);
    if (c == nullptr) return nullptr;
    // Between a change and the next step the holder may be stale; look it up afresh then.
    const Handle holder = (c->resolve || bodiesChanged_) ? FindHolder(c->object) : c->holder;
    return holder ? static_cast<Rigidbody*>(scene.GetComponent(holder)) : nullptr;
}

// Walks from the object up to the root and takes the first Rigidbody that has a record, so a body
// outside the world is passed over and an ancestor's body can carry the collider instead. An empty
// handle means the collider is static.
Handle PhysicsWorldImpl::FindHolder(Handle object) const {
    const Object* o = scene.Get(object);
    for (const Transform* t = o != nullptr ? &o->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        Handle found;
        t->GetObject().ForEachComponent<Rigidbody>([&](Rigidbody& rb) {
            if (!found && BodyRec(rb.GetHandle()) != nullptr) found = rb.GetHandle();
        });
        if (found) return found;
    }
    return {};
}

// Looks slots up by index alone, since a Bullet object carries no full handle. A solo object gives
// the body that carries it, or an empty handle when it is static.
Handle PhysicsWorldImpl::HolderOf(const btCollisionObject* object) const {
    const uint32_t index = static_cast<uint32_t>(object->getUserIndex());
    if (object->getUserIndex2() == kBodyKind) {
        const BodyRecord* b = index < bodies_.size() ? bodies_[index].get() : nullptr;
        return b != nullptr ? b->rigidbody : Handle{};
    }
    const ColliderRecord* c = index < colliders_.size() ? colliders_[index].get() : nullptr;
    return c != nullptr ? c->holder : Handle{};
}

bool PhysicsWorldImpl::HearsContacts(Handle object) const {
    constexpr uint32_t kContactHooks =
        kHookTriggerEnter | kHookTriggerExit | kHookCollisionEnter | kHookCollisionExit;
    const Object* o = scene.Get(object);
    if (o == nullptr) return false;
    for (const auto& c : o->Components())
        if (c->Hooks() & kContactHooks) return true;
    return false;
}

bool PhysicsWorldImpl::HeardAt(const btCollisionObject* object) const {
    // The tracker tells the collider's object and the object of the body that carries it. Who that is
    // changes only with the scene's make-up or the world's, so the answer is kept until then.
    const uint32_t index = static_cast<uint32_t>(object->getUserIndex());
    const uint64_t version = scene.StructureVersion();
    if (object->getUserIndex2() == kBodyKind) {
        BodyRecord* b = index < bodies_.size() ? bodies_[index].get() : nullptr;
        if (b == nullptr) return false;
        // The kept answer holds only while both counters match, so code that changes who carries a
        // collider must raise makeUp_, as the registration methods and RebuildBody do.
        if (b->heard.version != version || b->heard.makeUp != makeUp_) {
            bool heard = HearsContacts(b->object);
            for (size_t i = 0; i < b->shapeColliders.size() && !heard; ++i)
                if (const ColliderRecord* c = ColliderRec(b->shapeColliders[i]))
                    heard = HearsContacts(c->object);
            b->heard = {version, makeUp_, heard};
        }
        return b->heard.heard;
    }
    ColliderRecord* c = index < colliders_.size() ? colliders_[index].get() : nullptr;
    if (c == nullptr) return false;
    if (c->heard.version != version || c->heard.makeUp != makeUp_) {
        const BodyRecord* b = BodyRec(c->holder);
        c->heard = {version, makeUp_, HearsContacts(c->object) || (b != nullptr && HearsContacts(b->object))};
    }
    return c->heard.heard;
}

bool PhysicsWorldImpl::NeedsNarrowPhase(const btCollisionObject* a, const btCollisionObject* b) const {
    // A push needs both sides to respond and at least one of them to be dynamic. A kinematic
    // platform on a static floor fails this, so that pair is tested only if someone listens.
    const bool pushes = a->hasContactResponse() && b->hasContactResponse() &&
                        !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    return pushes || HeardAt(a) || HeardAt(b);
}

// A body with one collider ignores child, which is why GatherContacts may pass -1 for it. With
// several, child is the index in the compound, which follows shapeColliders; out of range gives an
// empty handle.
Handle PhysicsWorldImpl::ColliderAt(const btCollisionObject* object, int child) const {
    const uint32_t index = static_cast<uint32_t>(object->getUserIndex());
    if (object->getUserIndex2() == kSoloKind) {
        const ColliderRecord* c = index < colliders_.size() ? colliders_[index].get() : nullptr;
        return c != nullptr ? c->collider : Handle{};
    }
    const BodyRecord* b = index < bodies_.size() ? bodies_[index].get() : nullptr;
    if (b == nullptr || b->shapeColliders.empty()) return {};
    if (b->shapeColliders.size() == 1) return b->shapeColliders[0];
    if (child < 0 || static_cast<size_t>(child) >= b->shapeColliders.size()) return {};
    return b->shapeColliders[static_cast<size_t>(child)];
}

bool PhysicsWorldImpl::IsMulti(const btCollisionObject* object) const {
    if (object->getUserIndex2() != kBodyKind) return false;
    const uint32_t index = static_cast<uint32_t>(object->getUserIndex());
    const BodyRecord* b = index < bodies_.size() ? bodies_[index].get() : nullptr;
    return b != nullptr && b->shapeColliders.size() > 1;
}

// ---------------------------------------------------------------- registration

void PhysicsWorldImpl::AddBody(Rigidbody& rb) {
    const Handle h = rb.GetHandle();
    if (BodyRec(h) != nullptr) return;
    EnsureSlot(bodies_, h.index);
    auto rec = std::make_unique<BodyRecord>();
    rec->rigidbody = h;
    rec->object = rb.GetObject().GetHandle();
    // Room for a few colliders now, so the first step that builds the body allocates nothing.
    rec->carried.reserve(4);
    rec->shapeColliders.reserve(4);
    // Bullet only adds a rigid body that has a shape, so a body without colliders needs this empty
    // one to be simulated at all.
    rec->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rec->empty.get());
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserIndex(static_cast<int>(h.index));
    rec->body->setUserIndex2(kBodyKind);
    // Starts from the velocities kept in the component, where RemoveBody saves them, so a body
    // that is taken out and added again goes on moving.
    rec->body->setLinearVelocity(ToBt(rb.velocity_));
    rec->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    rb.body_ = rec->body.get();
    bodies_[h.index] = std::move(rec);
    bodyOrder_.push_back(h);
    structureDirty_ = bodiesChanged_ = true;
    ++makeUp_;
}

void PhysicsWorldImpl::RemoveBody(Rigidbody& rb) {
    const Handle h = rb.GetHandle();
    BodyRecord* b = BodyRec(h);
    if (b == nullptr) return;
    rb.velocity_ = ToGlm(b->body->getLinearVelocity());
    rb.angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    rb.body_ = nullptr;
    if (b->inWorld) world.removeRigidBody(b->body.get());
    // Each carried collider loses its body but stays registered; resolve makes the next Flush find
    // an ancestor's body for it, or turn it static.
    for (Handle c : b->carried) {
        if (ColliderRecord* cr = ColliderRec(c)) {
            RemoveSolo(*cr);
            cr->holder = {};
            cr->resolve = cr->dirty = true;
        }
    }
    Bury(std::unique_ptr<btCollisionObject>(std::move(b->body)));
    Bury(std::unique_ptr<btCollisionShape>(std::move(b->compound)));
    Bury(std::unique_ptr<btCollisionShape>(std::move(b->empty)));
    bodies_[h.index].reset();
    EraseHandle(bodyOrder_, h);
    structureDirty_ = bodiesChanged_ = true;
    ++makeUp_;
}

void PhysicsWorldImpl::BodyChanged(Rigidbody& rb) {
    if (BodyRecord* b = BodyRec(rb.GetHandle())) {
        b->dirty = true;
        structureDirty_ = true;
        ++makeUp_;
    }
}

void PhysicsWorldImpl::AddCollider(Collider& c) {
    const Handle h = c.GetHandle();
    if (ColliderRec(h) != nullptr) return;
    EnsureSlot(colliders_, h.index);
    auto rec = std::make_unique<ColliderRecord>();
    rec->collider = h;
    rec->object = c.GetObject().GetHandle();
    rec->trigger = c.IsTrigger();
    colliders_[h.index] = std::move(rec);
    colliderOrder_.push_back(h);
    structureDirty_ = true;
    ++makeUp_;
}

void PhysicsWorldImpl::RemoveCollider(Collider& collider) {
    const Handle h = collider.GetHandle();
    if (ColliderRec(h) == nullptr) return;
    // Partners hear the end while this collider can still be read.
    tracker.RemoveCollider(h);
    ColliderRecord* c = ColliderRec(h);  // a callback above may have removed it already
    if (c == nullptr) return;
    if (BodyRecord* b = BodyRec(c->holder)) b->dirty = true;
    RemoveSolo(*c);
    Bury(std::move(c->solo));
    // The carrying body may still point at this shape until Flush rebuilds it, so the shape must
    // not be freed yet.
    Bury(std::move(c->shape));
    colliders_[h.index].reset();
    EraseHandle(colliderOrder_, h);
    structureDirty_ = true;
    ++makeUp_;
}

void PhysicsWorldImpl::ColliderChanged(Collider& collider) {
    ColliderRecord* c = ColliderRec(collider.GetHandle());
    if (c == nullptr) return;
    // A dirty collider gets a new shape even at the same scale, which is how a new size or trigger
    // flag gets past the early return in EnsureShape.
    c->dirty = true;
    if (BodyRecord* b = BodyRec(c->holder)) b->dirty = true;
    structureDirty_ = true;
    ++makeUp_;
}

void PhysicsWorldImpl::ForgetCollider(Handle collider) {
    ignored_.erase(
        std::remove_if(ignored_.begin(), ignored_.end(),
                       [collider](const auto& p) { return p.first == collider || p.second == collider; }),
        ignored_.end());
}

// ignored_ stays sorted and free of duplicates: lower_bound gives both the place of an existing
// key and the spot to insert a new one. A collider is never paired with itself.
void PhysicsWorldImpl::SetIgnored(Handle a, Handle b, bool ignore) {
    if (a == b) return;
    const auto key = PairKey(a, b);
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
    const bool present = it != ignored_.end() && *it == key;
    if (ignore && !present) ignored_.insert(it, key);
    if (!ignore && present) ignored_.erase(it);
}

bool PhysicsWorldImpl::IsIgnored(Handle a, Handle b) const {
    if (ignored_.empty()) return false;
    return std::binary_search(ignored_.begin(), ignored_.end(), PairKey(a, b));
}

// Keeps a retired shape alive until the next Step has gone through Flush and SyncFromTransforms,
// after which nothing in the world points at it. Null is accepted and dropped.
void PhysicsWorldImpl::Bury(std::unique_ptr<btCollisionShape> shape) {
    if (shape) buriedShapes_.push_back(std::move(shape));
}

void PhysicsWorldImpl::Bury(std::unique_ptr<btCollisionObject> object) {
    if (object) buriedObjects_.push_back(std::move(object));
}

void PhysicsWorldImpl::RemoveSolo(ColliderRecord& c) {
    if (!c.soloInWorld) return;
    world.removeCollisionObject(c.solo.get());
    c.soloInWorld = false;
}

// ---------------------------------------------------------------- rebuilding

void PhysicsWorldImpl::EnsureShape(ColliderRecord& c) {
    const Collider* collider = LiveCollider(c.collider);
    const Object* o = scene.Get(c.object);
    if (collider == nullptr || o == nullptr) return;
    const glm::vec3 scale = o->GetTransform().LossyScale();
    // Scales are compared exactly, so an unchanged one costs no new shape. The trigger flag is
    // copied only past this point, so a change to it relies on c.dirty.
    if (c.shape && !c.dirty && scale == c.shapeScale) return;
    Bury(std::move(c.shape));
    c.shape = collider->CreateShape(scale);
    c.shapeScale = scale;
    c.trigger = collider->IsTrigger();
}

// Gives the collider's pose in the body's frame with the body's scale worked in. Take an
// unrotated, unscaled child at (1, 0, 0) with centre (0, 0.5, 0) under a body of scale 2: m takes
// the centre to (1, 0.5, 0) and the result is (2, 1, 0). A collider on the body's own object skips
// the loop, leaving scale times centre. False means that the body's object is no ancestor or that
// something has gone.
bool PhysicsWorldImpl::LocalPose(const ColliderRecord& c, Handle bodyObject, btTransform& out) const {
    const Collider* collider = LiveCollider(c.collider);
    const Object* o = scene.Get(c.object);
    const Object* top = scene.Get(bodyObject);
    if (collider == nullptr || o == nullptr || top == nullptr) return false;
    // Compose the local transforms between the collider's object and the body's, so the result depends
    // on the hierarchy alone and not on where the body happens to be.
    glm::mat4 m(1.0f);
    glm::quat q(1, 0, 0, 0);
    for (const Transform* t = &o->GetTransform(); t != &top->GetTransform(); t = t->Parent()) {
        if (t == nullptr) return false;
        m = t->LocalMatrix() * m;
        q = t->LocalRotation() * q;
    }
    const glm::vec3 scale = top->GetTransform().LossyScale();
    const glm::vec3 centre = scale * glm::vec3(m * glm::vec4(collider->Center(), 1.0f));
    out = ToBt(centre, q);
    return true;
}

// Keeps a snapshot for LinkUnchanged, but only when the collider's object is a direct child of the
// body's: with more links between them, one local transform would not show every move. Expects
// link.known to hold LocalPose's result.
void PhysicsWorldImpl::RememberLink(ColliderRecord& c, Handle bodyObject) const {
    const Object* o = scene.Get(c.object);
    const Object* top = scene.Get(bodyObject);
    const Collider* collider = LiveCollider(c.collider);
    if (!c.link.known || o == nullptr || top == nullptr || collider == nullptr ||
        o->GetTransform().Parent() != &top->GetTransform()) {
        c.link.known = false;
        return;
    }
    const Transform& t = o->GetTransform();
    c.link.position = t.LocalPosition();
    c.link.rotation = t.LocalRotation();
    c.link.scale = t.LocalScale();
    c.link.center = collider->Center();
}

// A cheap test that spares SyncFromTransforms the matrix work of LocalPose. False means unknown or
// changed, and the pose is then worked out in full.
bool PhysicsWorldImpl::LinkUnchanged(const ColliderRecord& c, Handle bodyObject) const {
    if (!c.link.known) return false;
    const Object* o = scene.Get(c.object);
    const Object* top = scene.Get(bodyObject);
    const Collider* collider = LiveCollider(c.collider);
    if (o == nullptr || top == nullptr || collider == nullptr) return false;
    const Transform& t = o->GetTransform();
    // The pose in the body's frame is made from this one link (and the body's scale, checked apart).
    return t.Parent() == &top->GetTransform() && t.LocalPosition() == c.link.position &&
           t.LocalRotation() == c.link.rotation && t.LocalScale() == c.link.scale &&
           collider->Center() == c.link.center;
}

void PhysicsWorldImpl::Flush() {
    if (!structureDirty_) return;
    // 1. Which body carries each collider.
    for (Handle h : colliderOrder_) {
        ColliderRecord& c = *ColliderRec(h);
        if (bodiesChanged_ || c.resolve) {
            const Handle holder = FindHolder(c.object);
            if (holder != c.holder) {
                // Both bodies are affected: the old one must drop the collider, and c.dirty marks
                // the new one just below.
                if (BodyRecord* old = BodyRec(c.holder)) old->dirty = true;
                RemoveSolo(c);
                c.holder = holder;
                c.dirty = true;
            }
            c.resolve = false;
        }
        if (c.dirty)
            if (BodyRecord* b = BodyRec(c.holder)) b->dirty = true;
    }
    // 2. What each changed body carries, then its Bullet body.
    for (Handle h : bodyOrder_)
        if (BodyRecord* b = BodyRec(h); b->dirty) b->carried.clear();
    for (Handle h : colliderOrder_) {
        const ColliderRecord& c = *ColliderRec(h);
        if (BodyRecord* b = BodyRec(c.holder); b != nullptr && b->dirty) b->carried.push_back(h);
    }
    for (Handle h : bodyOrder_) {
        BodyRecord& b = *BodyRec(h);
        if (!b.dirty) continue;
        // Sorted by handle, so the order of compound children does not depend on the order of
        // registration.
        std::sort(b.carried.begin(), b.carried.end());
        RebuildBody(b);
    }
    // 3. Static colliders.
    for (Handle h : colliderOrder_) {
        ColliderRecord& c = *ColliderRec(h);
        if (c.dirty && !c.holder) RebuildSolo(c, kGroupStatic, kMaskStatic, false);
    }
    structureDirty_ = bodiesChanged_ = false;
}

void PhysicsWorldImpl::RebuildBody(BodyRecord& b) {
    b.dirty = false;
    ++makeUp_;
    auto* rb = static_cast<Rigidbody*>(scene.GetComponent(b.rigidbody));
    Object* o = scene.Get(b.object);
    if (rb == nullptr || o == nullptr) return;
    btRigidBody& body = *b.body;
    // Bullet fixes the filter group and mask, and sorts bodies into static and moving, when one is
    // added, so the body leaves first and is added again further down.
    if (b.inWorld) world.removeRigidBody(&body);
    b.inWorld = false;
    for (Handle h : b.carried) RemoveSolo(*ColliderRec(h));

    const Transform& t = o->GetTransform();
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    b.scale = t.LossyScale();

    // Solid colliders make up the body; trigger volumes ride along as their own objects. A body with
    // only trigger volumes is itself the volume.
    std::vector<Handle>& solids = solidsScratch_;
    // Both lists are shared members that keep their memory, so nothing called before the end of
    // this method may run RebuildBody again.
    std::vector<Handle>& triggers = triggersScratch_;
    solids.clear();
    triggers.clear();
    for (Handle h : b.carried) {
        ColliderRecord& c = *ColliderRec(h);
        EnsureShape(c);
        c.link.known = LocalPose(c, b.object, c.local);
        RememberLink(c, b.object);
        c.dirty = false;
        if (c.shape) (c.trigger ? triggers : solids).push_back(h);
    }
    const bool triggerOnly = solids.empty() && !triggers.empty();
    const std::vector<Handle>& inShape = solids.empty() ? triggers : solids;
    b.shapeColliders.assign(inShape.begin(), inShape.end());

    Bury(std::unique_ptr<btCollisionShape>(std::move(b.compound)));
    btCollisionShape* shape = b.empty.get();
    b.offset.setIdentity();
    // One collider is used directly, with offset moving Bullet's body frame to the collider's
    // centre. Several go into a compound whose frame is the object's own, so offset stays the
    // identity.
    if (b.shapeColliders.size() == 1) {
        const ColliderRecord& c = *ColliderRec(b.shapeColliders[0]);
        shape = c.shape.get();
        b.offset = c.local;
    } else if (b.shapeColliders.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.shapeColliders.size()));
        for (Handle h : b.shapeColliders) {
            const ColliderRecord& c = *ColliderRec(h);
            b.compound->addChildShape(c.local, c.shape.get());
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);
    b.offsetInverse = b.offset.inverse();

    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (rb->isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (triggerOnly) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    if (rb->isKinematic_) {
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        // The empty shape cannot work out an inertia, so a body without colliders gets that of a
        // solid unit cube, mass / 6 about each axis: a mass of 3 gives 0.5.
        if (shape != b.empty.get())
            shape->calculateLocalInertia(rb->mass_, inertia);
        else
            inertia = btVector3(1, 1, 1) * (rb->mass_ / 6.0f);
        body.setMassProps(rb->mass_, inertia);
    }
    body.updateInertiaTensor();

    // The object's pose times offset gives Bullet's: an unrotated object of scale 1 at (5, 0, 0)
    // with one collider centred at (0, 1, 0) puts the body at (5, 1, 0), and WriteBack uses
    // offsetInverse to get (5, 0, 0) back.
    const btTransform pose = ToBt(position, rotation) * b.offset;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    b.lastPosition = position;
    b.lastRotation = rotation;
    b.rotationWritten = false;  // placed from the transform: the next write-back reads Bullet afresh

    // With group and mask 0 the filter rejects every pair, yet the body stays in the world and
    // goes on moving.
    const bool none = b.shapeColliders.empty() || !rb->detectCollisions_;
    const int group = none ? 0 : (rb->isKinematic_ ? kGroupKinematic : kGroupDynamic);
    const int mask = none ? 0 : kMaskMoving;
    world.addRigidBody(&body, group, mask);
    b.inWorld = true;
    // Done after addRigidBody, which puts bodies without mass to sleep; a sleeping kinematic body
    // would get no velocity from its moves.
    if (rb->isKinematic_ || rb->driven_)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else
        body.activate(true);
    // Adding a dynamic body to the world gives it the world's gravity, so the component's own
    // settings go on afterwards.
    rb->ApplyMotionSettings();

    // Trigger volumes get their body's group, so they meet what the body would meet, and switching
    // off its collision detection silences them too.
    const int proxyGroup = rb->detectCollisions_ ? (rb->isKinematic_ ? kGroupKinematic : kGroupDynamic) : 0;
    if (!solids.empty())
        for (Handle h : triggers)
            RebuildSolo(*ColliderRec(h), proxyGroup, proxyGroup != 0 ? kMaskMoving : 0, true);
}

// Serves static colliders and, with proxy set, trigger volumes that follow a body. Proxies count
// as kinematic because they move without being simulated.
void PhysicsWorldImpl::RebuildSolo(ColliderRecord& c, int group, int mask, bool proxy) {
    RemoveSolo(c);
    EnsureShape(c);
    c.dirty = false;
    const Collider* collider = LiveCollider(c.collider);
    const Object* o = scene.Get(c.object);
    if (!c.shape || collider == nullptr || o == nullptr) return;
    if (!c.solo) {
        c.solo = std::make_unique<btCollisionObject>();
        c.solo->setUserIndex(static_cast<int>(c.collider.index));
        c.solo->setUserIndex2(kSoloKind);
    }
    c.solo->setCollisionShape(c.shape.get());
    int flags = proxy ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.solo->setCollisionFlags(flags);
    const Transform& t = o->GetTransform();
    c.lastPosition = t.Position();
    c.lastRotation = t.Rotation();
    const btTransform pose = ToBt(t.TransformPoint(collider->Center()), c.lastRotation);
    c.solo->setWorldTransform(pose);
    c.solo->setInterpolationWorldTransform(pose);
    // Bullet skips a pair when both sides sleep; a proxy kept awake is still tested against
    // sleeping bodies.
    if (proxy) c.solo->forceActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(c.solo.get(), group, mask);
    c.soloInWorld = true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorldImpl::SyncFromTransforms() {
    // Must follow Flush: the record lookups below are dereferenced unchecked, and it is Flush that
    // rids the carried lists of removed colliders.
    for (Handle h : bodyOrder_) {
        BodyRecord& b = *BodyRec(h);
        const Object* o = scene.Get(b.object);
        if (o == nullptr || !b.inWorld) continue;
        const Transform& t = o->GetTransform();
        const glm::vec3 position = t.Position();
        const glm::quat rotation = t.Rotation();
        // A new scale, or a carried collider that moved against the body, changes the body's make-up.
        bool rebuild = t.LossyScale() != b.scale;
        for (size_t i = 0; i < b.carried.size() && !rebuild; ++i) {
            const ColliderRecord& c = *ColliderRec(b.carried[i]);
            // Such a collider moves with the body, its scale is the body's, checked above, and a
            // new centre arrives through ColliderChanged.
            if (c.object == b.object) continue;
            btTransform local;
            const Object* co = scene.Get(c.object);
            if (co == nullptr || co->GetTransform().LossyScale() != c.shapeScale) {
                rebuild = true;
            } else if (!LinkUnchanged(c, b.object) && LocalPose(c, b.object, local) &&
                       !(local.getOrigin() == c.local.getOrigin() &&
                         local.getBasis() == c.local.getBasis())) {
                rebuild = true;
            }
        }
        if (rebuild) {
            RebuildBody(b);
            continue;
        }
        if (position == b.lastPosition && rotation == b.lastRotation) continue;
        // Moved by code: carry the body along.
        auto* rb = static_cast<Rigidbody*>(scene.GetComponent(b.rigidbody));
        const btTransform pose = ToBt(position, rotation) * b.offset;
        b.body->setWorldTransform(pose);
        // For a kinematic body the interpolation pose stays at the old place, because Bullet takes
        // the body's velocity from the difference: 0.1 units in a 0.02 s step gives 5 units per
        // second. A dynamic body is placed anew, so both poses move and no such gap is left.
        if (!b.body->isKinematicObject()) {
            b.body->setInterpolationWorldTransform(pose);
            if (rb != nullptr) rb->MarkDriven();
        }
        b.lastPosition = position;
        b.lastRotation = rotation;
        b.rotationWritten = false;  // placed from the transform: the next write-back reads Bullet afresh
    }
    // Static colliders and trigger proxies. Bodies come first because rebuilding one places its
    // proxies, which then compare equal here.
    for (Handle h : colliderOrder_) {
        ColliderRecord& c = *ColliderRec(h);
        if (!c.soloInWorld) continue;
        const Object* o = scene.Get(c.object);
        const Collider* collider = LiveCollider(h);
        if (o == nullptr || collider == nullptr) continue;
        const Transform& t = o->GetTransform();
        if (!c.holder && t.LossyScale() != c.shapeScale) {
            RebuildSolo(c, kGroupStatic, kMaskStatic, false);
            continue;
        }
        const glm::vec3 position = t.Position();
        const glm::quat rotation = t.Rotation();
        if (position == c.lastPosition && rotation == c.lastRotation) continue;
        c.solo->setWorldTransform(ToBt(t.TransformPoint(collider->Center()), rotation));
        c.lastPosition = position;
        c.lastRotation = rotation;
    }
}

void PhysicsWorldImpl::WriteBack() {
    for (Handle h : bodyOrder_) {
        BodyRecord& b = *BodyRec(h);
        // Kinematic bodies take their pose from the transform, not the other way round, and a
        // sleeping body has not moved.
        if (!b.inWorld || b.body->isKinematicObject() || !b.body->isActive()) continue;
        Object* o = scene.Get(b.object);
        if (o == nullptr) continue;
        const btTransform& placed = b.body->getWorldTransform();
        Transform& t = o->GetTransform();
        // Applies the inverse offset to get from Bullet's body frame to the object's origin; only
        // a point is needed here, so there is no full transform product.
        t.SetPosition(ToGlm(placed(b.offsetInverse.getOrigin())));
        // A body that does not turn (most are frozen) would write the very rotation it wrote last step.
        if (!(b.rotationWritten && placed.getBasis() == b.writtenBasis && t.Rotation() == b.lastRotation)) {
            t.SetRotation(ToGlm((placed * b.offsetInverse).getRotation()));
            b.writtenBasis = placed.getBasis();
            b.rotationWritten = true;
        }
        // Remember what the transform reads back, so only a real move by code counts as one.
        b.lastPosition = t.Position();
        b.lastRotation = t.Rotation();
    }
}

void PhysicsWorldImpl::GatherContacts() {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;  // only the bounding boxes overlap
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        // With several colliders on a side, the points between two bodies can belong to different
        // colliders, so each point is reported on its own; otherwise one sample per manifold will
        // do.
        const bool perPoint = IsMulti(oa) || IsMulti(ob);
        Handle ca = ColliderAt(oa, -1), cb = ColliderAt(ob, -1);
        float closest = std::numeric_limits<float>::max();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (perPoint) {
                ca = ColliderAt(oa, pt.m_index0);
                cb = ColliderAt(ob, pt.m_index1);
                const ColliderRecord* ra = ColliderRec(ca);
                const ColliderRecord* rb = ColliderRec(cb);
                if (ra != nullptr && rb != nullptr && !IsIgnored(ca, cb))
                    tracker.AddSample(ca, cb, pt.getDistance(), ra->trigger || rb->trigger);
            } else {
                // Keeps the smallest distance, which is negative when the shapes overlap: points
                // at 0.01 and -0.02 give -0.02.
                closest = std::min(closest, pt.getDistance());
            }
        }
        if (perPoint) continue;
        const ColliderRecord* ra = ColliderRec(ca);
        const ColliderRecord* rb = ColliderRec(cb);
        if (ra == nullptr || rb == nullptr || IsIgnored(ca, cb)) continue;
        tracker.AddSample(ca, cb, closest, ra->trigger || rb->trigger);
    }
}

// Emptying a manifold leaves the solver nothing to push with. The manifold itself stays with its
// algorithm, and the next narrow phase may fill it again, so this has to run in every step.
void PhysicsWorldImpl::DropIgnoredManifolds() {
    if (ignored_.empty()) return;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        // Each compound child pair has its own manifold, so its first point names the pair.
        const btManifoldPoint& pt = m->getContactPoint(0);
        if (IsIgnored(ColliderAt(m->getBody0(), pt.m_index0), ColliderAt(m->getBody1(), pt.m_index1)))
            m->clearManifold();
    }
}

void PhysicsWorldImpl::Step() {
    Flush();
    SyncFromTransforms();
    // Every object in the world now points at live shapes only.
    buriedShapes_.clear();
    buriedObjects_.clear();
    const float dt = scene.GetTime().fixedDeltaTime;
    if (dt != stepLength) {
        // Drag is converted to Bullet's damping for one step length.
        stepLength = dt;
        // Bodies rebuilt earlier in this step were still set up with the old step length, so every
        // body is gone through, not only those left untouched.
        for (Handle h : bodyOrder_)
            if (auto* rb = static_cast<Rigidbody*>(scene.GetComponent(h))) rb->ApplyMotionSettings();
    }
    // The engine keeps its own accumulator: exactly one Bullet step of the fixed length.
    world.stepSimulation(dt, 0, dt);
    ++steps;
    // Poses go back before the events, so handlers see where this step left the objects.
    WriteBack();
    GatherContacts();
    // Comes last because handlers may destroy objects or disable colliders: the manifolds have
    // been read by now, and the changes wait for the next step's Flush.
    tracker.Update();
}

}  // namespace engine
