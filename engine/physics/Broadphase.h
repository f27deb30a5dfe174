// The world's broadphase: Bullet's bounding-volume tree, except for objects that can pair with nothing.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace engine {

// A body without colliders, or one that detects no collisions, joins the world with filter group and
// mask zero: it still moves every step, but no pair can ever include it. Such objects get a proxy kept
// outside the tree, so moving them costs the tree nothing; everything else goes to the tree as usual.
class Broadphase : public btBroadphaseInterface {
public:
    Broadphase();
    ~Broadphase() override;
    Broadphase(const Broadphase&) = delete;
    Broadphase& operator=(const Broadphase&) = delete;

    btDbvtBroadphase& Tree() { return tree_; }
    // Objects that hold a proxy outside the tree.
    size_t PairlessCount() const { return chunks_.size() * kChunk - free_.size(); }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin, const btVector3& aabbMax) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override;
    const btOverlappingPairCache* getOverlappingPairCache() const override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override;

private:
    // The tree numbers its proxies from one up; these carry negative numbers.
    static bool IsPairless(const btBroadphaseProxy* proxy) { return proxy->m_uniqueId < 0; }

    // Proxies come in chunks made ahead, so a ring whose collider goes off allocates nothing.
    static constexpr size_t kChunk = 64;
    void AddChunk();

    btDbvtBroadphase tree_;
    std::vector<std::unique_ptr<btBroadphaseProxy[]>> chunks_;
    std::vector<btBroadphaseProxy*> free_;
};

}  // namespace engine
