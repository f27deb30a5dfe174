// The scene service that runs every animator at the animation stage of the frame.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class Animator;

class AnimationSystem : public SceneService {
public:
    explicit AnimationSystem(Scene& scene);
    void Add(Animator& animator);
    // Every active, enabled animator, in the order they were created, by this frame's scaled time.
    void Update(float dt);

private:
    Scene& scene_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
