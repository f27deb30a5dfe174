// The character's skeleton, body mesh and clips as plain data, in glTF's frame: y up, the character
// facing +z, its left side towards +x.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace character {

struct Joint {
    std::string name;
    int parent;        // -1 for the hips
    glm::vec3 offset;  // from the parent, in the bind pose (every joint unrotated)
};

// The joints, parents before children.
const std::vector<Joint>& Skeleton();
int JointIndex(const std::string& name);
// Each joint's bind position in the model's space.
std::vector<glm::vec3> BindPositions();

struct BodyVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::u16vec4 joints;
    glm::vec4 weights;
};
struct Body {
    std::vector<BodyVertex> vertices;
    std::vector<uint32_t> indices;
};
// One smooth skin over the whole skeleton.
Body BuildBody();
// The eyes, a second part with its own colour.
Body BuildEyes();

struct Track {
    int joint;
    bool rotation;  // else translation
    bool cubic;     // cubic spline keys (value and tangents) instead of linear ones
    std::vector<float> times;
    std::vector<glm::vec4> values;  // linear: one a key; cubic: in-tangent, value, out-tangent a key
};
struct Clip {
    std::string name;
    std::vector<Track> tracks;
};
// Idle, Walk, Win and Fall.
std::vector<Clip> BuildClips();

// When the winning cheer's punch lands, in seconds into "Win".
constexpr float kHandHitTime = 0.9f;

}  // namespace character
