// Where to draw objects that move in physics steps: between their last two step poses, by the part of a
// step the clock has built up, so that motion looks even on frames that run no step.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

namespace engine {

class Object;

// Only drawing reads these poses: the simulation, the transforms and the state hash never see them. An
// object's drawn pose is its current one moved back along the motion its last step made (not what code
// moved it by between steps), by the share of a step not yet built up: at a just-finished step it is
// drawn one step behind, and it catches up as the accumulator fills. Children are drawn with their
// tracked ancestor.
class DrawPoses : public SceneService {
public:
    explicit DrawPoses(Scene& scene);

    // Rigid bodies track their objects while enabled.
    void Track(const Object& object);
    void Untrack(const Object& object);

    // The world matrix to draw the object with.
    glm::mat4 DrawMatrix(const Object& object) const;
    // The part of a step built up since the last one, 0 to 1.
    float StepFraction() const;
    size_t TrackedCount() const { return entries_.size(); }

private:
    struct Entry {
        Handle object;
        glm::vec3 startPosition{0.0f}, endPosition{0.0f};
        glm::quat startRotation{1, 0, 0, 0}, endRotation{1, 0, 0, 0};
        uint64_t startedStep = 0;  // the step whose start pose was taken, plus one; 0 for none
    };
    const Entry* Find(const Object& object) const;
    void BeginStep();
    void EndStep();

    Scene& scene_;
    std::vector<Entry> entries_;
    std::vector<int> bySlot_;  // an entry's place by its object's slot index, -1 for none
};

}  // namespace engine
