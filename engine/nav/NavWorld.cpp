/*
 * Owns a scene's nav mesh, the query over it and the crowd, and steps the crowd in the physics
 * stage. Build creates the three as a set, swaps them in and places the joined agents again;
 * without floor all three are cleared, so testing one tells about the others. Agents are kept as
 * handles and looked up at each use, and one that no longer resolves is skipped. The two
 * remembered answers hold polygon references, so they are dropped whenever the mesh changes.
 */
#include "engine/nav/NavWorld.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuild.h"
#include "engine/nav/NavMeshSource.h"

namespace engine {

// The header spells the reference as unsigned int, so it needs no Detour header. A Detour built
// with 64-bit references would stop the compile here.
static_assert(std::is_same_v<NavPolyRef, dtPolyRef>);

namespace {
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
// The crowd gives every agent's corridor room for this many polygons.
constexpr int kCorridorCapacity = 256;

// Bit for bit: a kept answer is reused only for exactly the same question (+0 and -0 differ).
bool Same(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool Same(const glm::vec3& a, const float* b) {
    return std::memcmp(&a, b, sizeof a) == 0;
}
}  // namespace

void NavWorld::CrowdDeleter::operator()(dtCrowd* c) const {
    dtFreeCrowd(c);
}
void NavWorld::MeshDeleter::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}
void NavWorld::QueryDeleter::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

NavWorld::NavWorld(Scene& scene) : scene_(scene) {
    scene.OnStage(Stage::PhysicsStep, [this] { Step(scene_.GetTime().fixedDeltaTime); });
}

// Members go in reverse order of declaration: crowd, query, then the mesh that both point into.
NavWorld::~NavWorld() = default;

NavGeometry NavWorld::CollectGeometry() const {
    NavGeometry g;
    scene_.ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        o.ForEachComponent<NavMeshSource>([&](NavMeshSource& s) {
            if (s.Enabled()) s.AddTo(g);
        });
    });
    return g;
}

void NavWorld::Build(const NavMeshSettings& settings) {
    Build(CollectGeometry(), settings);
}

void NavWorld::Build(const NavGeometry& geometry, const NavMeshSettings& settings) {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    try {
        // The new mesh, query and crowd stay in locals until all have succeeded, so an exception
        // that leaves this method finds the old ones still in place.
        mesh.reset(BuildNavMesh(geometry, settings));
    } catch (const NavNothingWalkable&) {
        // No floor is not a fault: the scene simply has no mesh, and every agent is off it.
        for (Handle h : agents_)
            if (auto* a = static_cast<NavMeshAgent*>(scene_.GetComponent(h))) Unplace(*a);
        // Unplace takes each agent out of the old crowd, so the crowd may go only after that loop,
        // and the mesh last.
        crowd_.reset();
        query_.reset();
        mesh_.reset();
        lastDestination_.valid = false;
        lastSlide_.valid = false;
        settings_ = settings;
        return;
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
    if (!query || !crowd || dtStatusFailed(query->init(mesh.get(), kQueryNodes)) ||
        !crowd->init(settings.maxAgents, settings.agentRadius, mesh.get()))
        throw NavBuildError("nav mesh: out of memory for the query or the crowd");
    // The agents leave the old crowd before it goes.
    for (Handle h : agents_)
        if (auto* a = static_cast<NavMeshAgent*>(scene_.GetComponent(h))) a->slot_ = -1;
    // Clearing the slots is enough, since the whole old crowd is thrown away; a slot kept from it
    // would make ReplaceAll remove some other agent from the new one. This order also frees the
    // old crowd and query before the mesh they use.
    crowd_ = std::move(crowd);
    query_ = std::move(query);
    mesh_ = std::move(mesh);
    lastDestination_.valid = false;
    lastSlide_.valid = false;
    settings_ = settings;
    ReplaceAll();
}

void NavWorld::Rebuild() {
    Build(settings_);
}

void NavWorld::ReplaceAll() {
    // Starts from the object's position, not the simulated one: an object at height 1.5 with
    // offset 0.5 is placed at height 1. Joining order decides who gets a slot when there are more
    // agents than maxAgents.
    for (Handle h : agents_)
        if (auto* a = static_cast<NavMeshAgent*>(scene_.GetComponent(h)))
            Place(*a, a->GetTransform().Position() - glm::vec3(0, a->baseOffset_, 0));
}

int NavWorld::PolygonCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& m = *mesh_;
    int n = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t != nullptr && t->header != nullptr)
            n += t->header->polyCount;
    return n;
}

void NavWorld::PolygonTriangles(std::vector<glm::vec3>& out) const {
    out.clear();
    if (!mesh_) return;
    const dtNavMesh& m = *mesh_;
    for (int ti = 0; ti < m.getMaxTiles(); ++ti) {
        const dtMeshTile* t = m.getTile(ti);
        if (t == nullptr || t->header == nullptr) continue;
        for (int pi = 0; pi < t->header->polyCount; ++pi) {
            const dtPoly& p = t->polys[pi];
            // Off-mesh connections have no surface and no entry in detailMeshes, so this test must
            // come before the lookup below.
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& d = t->detailMeshes[pi];
            for (int k = 0; k < d.triCount; ++k) {
                const unsigned char* tri = &t->detailTris[(d.triBase + static_cast<unsigned>(k)) * 4];
                for (int c = 0; c < 3; ++c) {
                    // A detail triangle is four bytes: three corner indices and flags. Indices
                    // below vertCount name the polygon's own corners, the rest its extra detail
                    // vertices: with 5 corners, index 3 is corner 3 and index 6 is detail vertex
                    // vertBase + 1.
                    const float* v = tri[c] < p.vertCount
                                         ? &t->verts[p.verts[tri[c]] * 3]
                                         : &t->detailVerts[(d.vertBase + tri[c] - p.vertCount) * 3];
                    out.emplace_back(v[0], v[1], v[2]);
                }
            }
        }
    }
}

bool NavWorld::SamplePosition(const glm::vec3& p, const glm::vec3& extents, glm::vec3* onMesh) const {
    if (!query_) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &extents.x, &filter, &ref, nearest)) || ref == 0)
        return false;
    if (onMesh != nullptr) *onMesh = glm::vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

bool NavWorld::FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
                        bool* complete) const {
    corners.clear();
    if (!query_) return false;
    dtQueryFilter filter;
    const float ext[3] = {kDestinationReach, kDestinationDrop, kDestinationReach};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    query_->findNearestPoly(&from.x, ext, &filter, &a, pa);
    query_->findNearestPoly(&to.x, ext, &filter, &b, pb);
    if (a == 0 || b == 0) return false;
    dtPolyRef path[kMaxPathPolys];
    int npath = 0;
    if (dtStatusFailed(query_->findPath(a, b, pa, pb, &filter, path, &npath, kMaxPathPolys)) || npath == 0)
        return false;
    // findPath still succeeds when it cannot reach the goal, ending at the closest polygon it
    // found, and a route of more than 256 polygons is cut short; either way the last polygon is
    // not b. The earlier returns leave complete unwritten.
    if (complete != nullptr) *complete = path[npath - 1] == b;
    float end[3] = {pb[0], pb[1], pb[2]};
    if (path[npath - 1] != b) query_->closestPointOnPoly(path[npath - 1], pb, end, nullptr);
    float straight[kMaxPathPolys * 3];
    int nstraight = 0;
    query_->findStraightPath(pa, end, path, npath, straight, nullptr, nullptr, &nstraight, kMaxPathPolys);
    for (int i = 0; i < nstraight; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return nstraight > 0;
}

bool NavWorld::DestinationOnMesh(const glm::vec3& target, NavPolyRef* ref, glm::vec3* nearest) const {
    if (!crowd_) return false;
    DestinationAnswer& last = lastDestination_;
    if (!last.valid || !Same(last.target, target)) {
        const float ext[3] = {kDestinationReach, kDestinationDrop, kDestinationReach};
        float p[3] = {0, 0, 0};
        dtPolyRef found = 0;
        query_->findNearestPoly(&target.x, ext, crowd_->getFilter(0), &found, p);
        // A miss is kept as well, with reference 0, so asking again for a point with no mesh under
        // it costs no search.
        last = {true, target, found, glm::vec3(p[0], p[1], p[2])};
    }
    if (last.ref == 0) return false;
    *ref = last.ref;
    *nearest = last.nearest;
    return true;
}

bool NavWorld::SlidePathEnd(dtPathCorridor& corridor, const glm::vec3& to) const {
    const int n = corridor.getPathCount();
    if (!crowd_ || n == 0) return false;
    const dtPolyRef start = corridor.getLastPoly();
    SlideAnswer& last = lastSlide_;
    // The walk depends on the start polygon, the corridor's current end and the wanted point, so a
    // match on all three serves another agent too. Failed walks are also kept, with moved false.
    if (!last.valid || last.start != start || !Same(last.from, corridor.getTarget()) || !Same(last.to, to)) {
        const float* from = corridor.getTarget();
        float end[3] = {0, 0, 0};
        last.visitedCount = 0;
        last.moved = dtStatusSucceed(query_->moveAlongSurface(
            start, from, &to.x, crowd_->getFilter(0), end, last.visited, &last.visitedCount, kSlideVisits));
        last.valid = true;
        last.start = start;
        last.from = glm::vec3(from[0], from[1], from[2]);
        last.to = to;
        last.end = glm::vec3(end[0], end[1], end[2]);
    }
    if (!last.moved) return false;
    dtPolyRef path[kCorridorCapacity];
    std::memcpy(path, corridor.getPath(), sizeof(dtPolyRef) * static_cast<size_t>(n));
    // Cuts the path at the first polygon the walk also visited and adds the rest of the walk. Path
    // 1 2 3 with visits 3 4 becomes 1 2 3 4; with visits 3 2 it shrinks to 1 2. The merge edits
    // its array in place, hence the copy.
    const int merged = dtMergeCorridorEndMoved(path, n, kCorridorCapacity, last.visited, last.visitedCount);
    // A full corridor is left to the corridor itself, which alone may hold its last slot.
    if (merged >= kCorridorCapacity)
        return corridor.moveTargetPosition(&to.x, query_.get(), crowd_->getFilter(0));
    corridor.setCorridor(&last.end.x, path, merged);
    return true;
}

void NavWorld::Join(NavMeshAgent& agent) {
    // An agent listed twice would be stepped twice. The handle stays listed even if Place finds no
    // mesh or no free slot, so the next Build tries it again.
    if (std::find(agents_.begin(), agents_.end(), agent.GetHandle()) == agents_.end())
        agents_.push_back(agent.GetHandle());
    Place(agent, agent.GetTransform().Position() - glm::vec3(0, agent.baseOffset_, 0));
}

void NavWorld::Leave(NavMeshAgent& agent) {
    Unplace(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent.GetHandle()), agents_.end());
}

void NavWorld::Place(NavMeshAgent& agent, const glm::vec3& position) {
    Unplace(agent);
    if (!crowd_) return;
    dtCrowdAgentParams params{};
    params.radius = agent.radius_;
    params.height = agent.height_;
    params.maxAcceleration = agent.acceleration_;
    params.maxSpeed = agent.speed_;
    // Neighbours are looked for this far: enough for agents to push apart, small enough that a crowd
    // closing in on one point stays cheap. Separation keeps them apart; velocity-sampling avoidance
    // costs three times the rest of the step for a chasing crowd and is left off.
    params.collisionQueryRange = agent.radius_ * 4.0f;
    params.pathOptimizationRange = agent.radius_ * 30.0f;
    params.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    params.separationWeight = 2.0f;
    const int slot = crowd_->addAgent(&position.x, &params);
    if (slot < 0) return;  // the crowd is full: the agent stays off the mesh
    // A slot does not prove there is mesh here: addAgent also gives one when no polygon is near,
    // with the agent in an invalid state.
    agent.slot_ = slot;
    // A fresh crowd agent has no target, so a destination the agent still holds is asked for
    // again, once its slot is known.
    if (agent.hasDestination_) agent.RequestTarget();
}

void NavWorld::Unplace(NavMeshAgent& agent) {
    if (crowd_ && agent.slot_ >= 0) crowd_->removeAgent(agent.slot_);
    agent.slot_ = -1;
}

void NavWorld::Step(float dt) {
    if (!crowd_ || agents_.empty()) return;
    // Every agent is prepared before the one update that moves them all, and written back after
    // it. Join and Leave change agents_, so neither may run from inside these loops.
    for (Handle h : agents_)
        if (auto* a = static_cast<NavMeshAgent*>(scene_.GetComponent(h))) a->BeforeStep(*crowd_);
    crowd_->update(dt, nullptr);
    for (Handle h : agents_)
        if (auto* a = static_cast<NavMeshAgent*>(scene_.GetComponent(h))) a->AfterStep(*crowd_, dt);
}

}  // namespace engine
