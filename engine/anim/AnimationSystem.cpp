/*
 * Ties the animators of a scene to its frame: the constructor hooks Update onto the animation
 * stage, and Update advances each live, active animator held through weak references in
 * animators_.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem(Scene& scene) : scene_(scene) {
    scene_.OnStage(Stage::Animation, [this] { Update(scene_.GetTime().deltaTime); });
}

void AnimationSystem::Add(Animator& animator) {
    animators_.emplace_back(&animator);
}

void AnimationSystem::Update(float dt) {
    bool dead = false;
    // Events may create animators; those join from the next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i].Get();
        if (a == nullptr) {
            dead = true;
        } else if (a->IsActiveAndEnabled()) {
            a->Advance(dt);
        }
    }
    // Erased only after the loop, so the indices in use above keep pointing at the same animators.
    if (dead)
        animators_.erase(
            std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
            animators_.end());
}

}  // namespace engine
