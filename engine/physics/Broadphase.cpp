/*
 * Splits proxies into two kinds at creation: those with a filter group or mask go to Bullet's
 * tree, and those with neither come from a pool of slots held here. The sign of a proxy's
 * m_uniqueId records the kind, and the create, destroy and bounds calls branch on it. Queries and
 * pair finding go straight to the tree, so they never see a pooled proxy.
 */
#include "engine/physics/Broadphase.h"

namespace engine {

Broadphase::Broadphase() {
    // One search of the trees per step instead of one per moved proxy.
    tree_.m_deferedcollide = true;
    AddChunk();
}

void Broadphase::AddChunk() {
    // Each chunk is its own heap array, so proxies already handed out keep their addresses when
    // chunks_ grows.
    chunks_.push_back(std::make_unique<btBroadphaseProxy[]>(kChunk));
    // With room for every slot that exists, the push_back in destroyProxy never has to allocate.
    free_.reserve(chunks_.size() * kChunk);
    btBroadphaseProxy* chunk = chunks_.back().get();
    // Pushed from last to first, so that pop_back hands out chunk[0] first.
    for (size_t i = kChunk; i-- > 0;) free_.push_back(&chunk[i]);
}

Broadphase::~Broadphase() = default;

btBroadphaseProxy* Broadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    // One nonzero value is enough for the tree; only zero in both takes a slot from the pool.
    if (collisionFilterGroup != 0 || collisionFilterMask != 0)
        return tree_.createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                 collisionFilterMask, dispatcher);
    if (free_.empty()) AddChunk();
    btBroadphaseProxy& p = *free_.back();
    free_.pop_back();
    p = btBroadphaseProxy(aabbMin, aabbMax, userPtr, 0, 0);
    // Set by hand after the assignment, since IsPairless needs a negative number. All pooled
    // proxies share -1, so it marks the kind and identifies no single proxy.
    p.m_uniqueId = -1;
    return &p;
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!IsPairless(proxy)) {
        tree_.destroyProxy(proxy, dispatcher);
        return;
    }
    // No pair can hold this proxy, so there is no pair cache to clean up and the dispatcher is not
    // needed.
    proxy->m_clientObject = nullptr;
    free_.push_back(proxy);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    if (!IsPairless(proxy)) {
        tree_.setAabb(proxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
}

void Broadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    if (!IsPairless(proxy)) {
        tree_.getAabb(proxy, aabbMin, aabbMax);
        return;
    }
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void Broadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                         btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                         const btVector3& aabbMax) {
    tree_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void Broadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                          btBroadphaseAabbCallback& callback) {
    tree_.aabbTest(aabbMin, aabbMax, callback);
}

// With m_deferedcollide set, this is where the tree looks for the new pairs of the proxies moved
// since the last call.
void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    tree_.calculateOverlappingPairs(dispatcher);
}

btOverlappingPairCache* Broadphase::getOverlappingPairCache() {
    return tree_.getOverlappingPairCache();
}

const btOverlappingPairCache* Broadphase::getOverlappingPairCache() const {
    return tree_.getOverlappingPairCache();
}

void Broadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    tree_.getBroadphaseAabb(aabbMin, aabbMax);
}

void Broadphase::resetPool(btDispatcher* dispatcher) {
    tree_.resetPool(dispatcher);
}

void Broadphase::printStats() {
    tree_.printStats();
}

}  // namespace engine
