// The scene's navigation: the nav mesh, the query over it and the crowd that moves every agent.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSettings.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtPathCorridor;

namespace engine {

class NavMeshAgent;

// A polygon of the nav mesh (Detour's polygon reference).
using NavPolyRef = unsigned int;

// Reached as scene.Service<NavWorld>(). Every physics step, in the scene's physics stage, the crowd moves
// the agents one fixed step along their paths and each agent writes back what it drives (position,
// rotation, up axis). Agents are stepped in the order they joined, so runs repeat exactly.
class NavWorld : public SceneService {
public:
    explicit NavWorld(Scene& scene);
    ~NavWorld() override;

    // Builds the mesh from every active NavMeshSource of the scene and places the agents on it again.
    // With nothing walkable the scene has no mesh and every agent is off it. Any other failure throws
    // NavBuildError (bad settings, a voxel grid too big), leaving the previous mesh in place.
    void Build(const NavMeshSettings& settings);
    void Build(const NavGeometry& geometry, const NavMeshSettings& settings);
    // Builds again with the last settings, for a scene whose walkable objects moved or changed.
    void Rebuild();
    NavGeometry CollectGeometry() const;

    bool HasMesh() const { return mesh_ != nullptr; }
    const NavMeshSettings& Settings() const { return settings_; }
    int PolygonCount() const;
    // Every polygon's triangles (three corners each, world space), for the debug view and tests.
    void PolygonTriangles(std::vector<glm::vec3>& out) const;

    // The nearest point of the mesh within `extents` of p (half sizes of the box searched).
    bool SamplePosition(const glm::vec3& p, const glm::vec3& extents, glm::vec3* onMesh) const;
    // The corners of the shortest path from one point to another; false when either is off the mesh.
    // `complete` says whether it reaches `to` (false: it ends at the nearest reachable point).
    bool FindPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
                  bool* complete = nullptr) const;

    // Drawn over the scene by the renderer's nav overlay while on.
    bool ShowDebug() const { return showDebug_; }
    void SetShowDebug(bool show) { showDebug_ = show; }

    // One fixed step of every agent; the scene calls it from its physics stage.
    void Step(float dt);

    // --- used by NavMeshAgent ---
    void Join(NavMeshAgent& agent);
    void Leave(NavMeshAgent& agent);
    // (Re)places the agent in the crowd at a point; its crowd slot is -1 when there is no mesh.
    void Place(NavMeshAgent& agent, const glm::vec3& position);
    void Unplace(NavMeshAgent& agent);
    dtCrowd* Crowd() const { return crowd_.get(); }
    dtNavMeshQuery* Query() const { return query_.get(); }
    // Half sizes of the box searched for the mesh under a destination (the player may be in the air).
    static constexpr float kDestinationReach = 3.0f, kDestinationDrop = 10.0f;
    // The polygon and nearest mesh point under a destination, searched within the box above; false when
    // there is none. The last answer is kept until the mesh changes: a crowd chasing one target asks
    // for the same point once per agent every step.
    bool DestinationOnMesh(const glm::vec3& target, NavPolyRef* ref, glm::vec3* nearest) const;
    // Moves the end of an agent's path to `to` along the mesh surface, as the corridor's own move of its
    // target does, with the same result; false (and no change) when the move fails. Agents chasing one
    // point end their paths at the same spot, so the walk over the surface is kept for the last start
    // and end until the mesh changes.
    bool SlidePathEnd(dtPathCorridor& corridor, const glm::vec3& to) const;

private:
    struct CrowdDeleter {
        void operator()(dtCrowd* c) const;
    };
    struct MeshDeleter {
        void operator()(dtNavMesh* m) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* q) const;
    };
    void ReplaceAll();

    Scene& scene_;
    NavMeshSettings settings_;
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
    std::vector<Handle> agents_;  // in joining order
    struct DestinationAnswer {
        bool valid = false;
        glm::vec3 target{0.0f};
        NavPolyRef ref = 0;
        glm::vec3 nearest{0.0f};
    };
    mutable DestinationAnswer lastDestination_;
    static constexpr int kSlideVisits = 16;  // polygons a slide may cross, as the corridor allows
    struct SlideAnswer {
        bool valid = false;
        NavPolyRef start = 0;
        glm::vec3 from{0.0f}, to{0.0f};
        bool moved = false;
        glm::vec3 end{0.0f};
        NavPolyRef visited[kSlideVisits] = {};
        int visitedCount = 0;
    };
    mutable SlideAnswer lastSlide_;
    bool showDebug_ = false;
};

}  // namespace engine
