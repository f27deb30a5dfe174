// Indexed triangle meshes, the built-in primitives addressed by name, and their copies on the GPU.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/TracedShape.h"

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

// Points attributes 0 to 2 of the bound vertex array at Vertex's fields in the bound array buffer.
void BindVertexLayout();

// The GPU side of a mesh; made by the renderer on first draw, freed only in the context that made it.
struct GpuMesh {
    uint32_t vao = 0, vbo = 0, ebo = 0;
    uint32_t skinVbo = 0;  // joints and weights, interleaved, for skinned meshes
    uint32_t generation = 0;
    uint64_t uploadedVersion = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;
    GpuMesh() = default;
    // A copied mesh gets its own GPU buffers; an assigned one uploads again.
    GpuMesh(const GpuMesh&) {}
    GpuMesh& operator=(const GpuMesh&) {
        uploadedVersion = 0;
        return *this;
    }
    ~GpuMesh();
    void Release();
};

class Mesh {
public:
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    // For a skinned mesh, one entry a vertex each: up to four joint indices, and their weights (summing to
    // 1).
    std::vector<glm::vec4> skinJoints;
    std::vector<glm::vec4> skinWeights;
    // Ranges of `indices` that material slots draw one each (slot i draws submesh i); without any, every
    // slot draws the whole mesh.
    struct Submesh {
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    std::vector<Submesh> submeshes;
    bool Skinned() const { return !skinJoints.empty() && skinJoints.size() == vertices.size(); }

    // Call after editing vertices or indices, so the GPU copy follows.
    void MarkChanged();
    uint64_t Version() const { return version_; }
    // Smallest box around the vertices, in the mesh's own space.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;
    // The radius of the smallest sphere about the mesh's origin that holds every vertex. Follows
    // MarkChanged.
    float BoundingRadius() const;
    void RecalculateNormals();
    // True when every triangle's corners share one normal (boxes, quads, discs): such faces can be lit
    // once per face instead of once per pixel. Follows MarkChanged.
    bool FlatFaces() const;
    // True for a closed mesh with volume whose every corner lies on or behind every face's plane: the
    // surface of a convex solid, which covers the same pixels whichever of its faces are drawn. Checked for
    // meshes of up to kConvexCheckTriangles triangles (boxes and the like); larger ones answer false.
    // Follows MarkChanged.
    bool ClosedConvex() const;
    static constexpr size_t kConvexCheckTriangles = 64;

    // Coarser versions of a round mesh for when it is small on screen. Each is drawn while the mesh's
    // bounding radius spans at most `maxPixels` on screen, which its maker chose so that the outline
    // strays less than a pixel from the full mesh's. They describe the mesh as it is when they are set:
    // a copy (say, one that deformers then bend) and an edit marked with MarkChanged go without them.
    struct Lod {
        float maxPixels = 0.0f;
        std::shared_ptr<const Mesh> mesh;
    };
    void SetLods(float boundingRadius, std::vector<Lod> lods);
    bool HasLods() const { return !lods_.finestFirst.empty(); }
    float LodBoundingRadius() const { return lods_.radius; }
    // The coarsest version good enough when the bounding radius spans `pixels`; the mesh itself if none.
    const Mesh& ForScreenRadius(float pixels) const;

    // The exact shape the mesh stands for, which shaders able to find it per pixel draw in place of its
    // triangles (see TracedShape); null for most meshes. Like the coarser versions, it describes the mesh as
    // it is when set, and a copy or an edit marked with MarkChanged goes without it.
    void SetTraced(TracedShape shape) { traced_.shape = std::move(shape); }
    const TracedShape* Traced() const { return traced_.shape ? &*traced_.shape : nullptr; }

    // Makes the GPU copy current; needs a live context. Returns the vertex array to draw.
    uint32_t Bind() const;

    // Primitives, centred on the origin, one unit across unless told otherwise.
    // A sphere of diameter 1.
    static std::shared_ptr<Mesh> Sphere(int segments = 32, int rings = 20);
    // A ring lying in the XZ plane: centre-line radius `major`, tube radius `minor`.
    static std::shared_ptr<Mesh> Torus(float major = 0.4f, float minor = 0.1f, int segments = 40,
                                       int sides = 12);
    // An open pipe along y, height 1, outer diameter 1, with walls `thickness` thick and closed rims.
    static std::shared_ptr<Mesh> Tube(float thickness = 0.08f, int segments = 32);
    static std::shared_ptr<Mesh> Box();
    // Flat primitives lie in the XZ plane and face up (+y), as floors and splats are seen.
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Disc(int segments = 40);
    // A flat ring of diameter 1 with a hole `hole` across, one band of quads: the outline of a torus seen
    // from above, for rings painted on a floor, with none of a squashed torus's slivers.
    static std::shared_ptr<Mesh> FlatRing(float hole = 0.6f, int segments = 40);

    // The shared built-in mesh with this name ("Sphere", "Torus", "Tube", "Box", "Quad", "Disc",
    // "FlatRing"); null for other names.
    static std::shared_ptr<const Mesh> Builtin(std::string_view name);

private:
    uint64_t version_ = 0;
    mutable GpuMesh gpu_;
    // Not copied with the mesh: the copy is meant to be changed.
    struct LodSet {
        std::vector<Lod> finestFirst;
        float radius = 0.0f;
        LodSet() = default;
        LodSet(const LodSet&) {}
        LodSet& operator=(const LodSet&) {
            finestFirst.clear();
            radius = 0.0f;
            return *this;
        }
        LodSet(LodSet&&) = default;
        LodSet& operator=(LodSet&&) = default;
    };
    LodSet lods_;
    struct TracedSet {
        std::optional<TracedShape> shape;
        TracedSet() = default;
        TracedSet(const TracedSet&) {}
        TracedSet& operator=(const TracedSet&) {
            shape.reset();
            return *this;
        }
        TracedSet(TracedSet&&) = default;
        TracedSet& operator=(TracedSet&&) = default;
    };
    TracedSet traced_;
    mutable uint64_t flatCheckedVersion_ = ~uint64_t{0};
    mutable bool flatFaces_ = false;
    mutable uint64_t convexCheckedVersion_ = ~uint64_t{0};
    mutable bool closedConvex_ = false;
    mutable uint64_t radiusVersion_ = ~uint64_t{0};
    mutable float radius_ = 0.0f;
};

}  // namespace engine
