#include "engine/nav/NavGeometry.h"

namespace engine {

void NavGeometry::AddBox(const glm::mat4& boxToWorld, bool isWalkable) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        const glm::vec3 w = glm::vec3(boxToWorld * glm::vec4(corner, 1.0f));
        vertices.insert(vertices.end(), {w.x, w.y, w.z});
    }
    // Faces wound so that their normals point out of the box (top: +y), as the slope test expects.
    static const int kFaces[6][4] = {
        {2, 6, 7, 3},  // top (+y)
        {0, 1, 5, 4},  // bottom
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    // A mirroring matrix (a negative scale) turns every face inside out: wind the other way then.
    const bool mirrored = glm::determinant(glm::mat3(boxToWorld)) < 0.0f;
    for (const auto& f : kFaces) {
        const int q[4] = {base + f[0], base + f[1], base + f[2], base + f[3]};
        if (mirrored)
            triangles.insert(triangles.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
        else
            triangles.insert(triangles.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        walkable.insert(walkable.end(), {uint8_t(isWalkable), uint8_t(isWalkable)});
    }
}

}  // namespace engine
