// A round shape whose surface a shader finds exactly for each pixel, in place of the mesh's many thin
// triangles. A software rasteriser pays for every 4x4 block of pixels each triangle touches, and the
// hundreds of slivers of a torus or a pipe touch the same blocks over and over. A traced shape is drawn
// instead as a few big triangles over its outline on the screen (a torus as a band along its centre line
// turned to face the camera, a pipe as an octagon round its outline), and each of their pixels casts its
// own ray into the shape and takes the surface's point, normal, texture coordinates and depth there.
#pragma once

#include <glm/glm.hpp>
#include <memory>

namespace engine {

class Mesh;

struct TracedShape {
    enum class Kind { Torus = 1, Pipe = 2 };
    Kind kind = Kind::Torus;
    // Torus (lying in the XZ plane): centre-line radius, tube radius, unused. Pipe (along y, open at both
    // ends): outer radius, inner radius, half its height.
    glm::vec3 size{0.0f};
    // Drawn traced only while the view to its centre lies within this cosine of its y axis: a torus seen
    // nearer edge on has an outline too sharply curved at its ends for its band to hold.
    float minAxisCosine = 0.0f;
    // Half the sides of a box about the origin that holds the shape and the points its outline is placed
    // from, which must all lie in front of the camera for it to be traced.
    glm::vec3 bounds{0.0f};
    // Drawn in the mesh's place, its corners placed by the vertex stage. A torus's band: each corner at a
    // point of the centre line (position) with the line's direction there (normal), and which side of the
    // band it is on (uv.x, -1 inside, 1 outside) with how much further out it reaches (uv.y) so that the
    // straight edges between corners hold the round outline. A pipe's octagon: corners numbered 0 to 7
    // (position x), placed round its outline on the screen.
    std::shared_ptr<const Mesh> drawn;

    // What the shaders read: the kind, then the sizes.
    glm::vec4 Uniform() const { return {static_cast<float>(kind), size}; }
};

// A torus with the texture coordinates of Mesh::Torus: x once round the ring, y once round the tube.
TracedShape TracedTorus(float major, float minor);
// A pipe with the texture coordinates of Mesh::Tube, whose outer diameter is 1 and height 1.
TracedShape TracedPipe(float thickness);

}  // namespace engine
