/*
 * Runs the camera stage in a fixed order: drop dead references, update the active virtual cameras,
 * then let the active brains place themselves. Brains call back into Best and copy its pose, so
 * the poses must be worked out first.
 */
#include "engine/camera/CameraDirector.h"

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"

namespace engine {

CameraDirector::CameraDirector(Scene& scene) : scene_(scene) {
    // The time is read inside the callback, so each run gets the current frame's delta.
    scene_.OnStage(Stage::Camera, [this] { Run(scene_.GetTime().deltaTime); });
}

void CameraDirector::Add(VirtualCamera& camera) {
    cameras_.emplace_back(&camera);
}

void CameraDirector::Add(CameraBrain& brain) {
    brains_.emplace_back(&brain);
}

VirtualCamera* CameraDirector::Best() const {
    VirtualCamera* best = nullptr;
    for (const auto& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        if (c == nullptr || !c->IsActiveAndEnabled()) continue;
        // The >= lets a later camera win a tie: with priorities 5, 10, 10 the third is chosen.
        if (best == nullptr || c->Priority() >= best->Priority()) best = c;
    }
    return best;
}

void CameraDirector::Run(float dt) {
    // Forget what is gone, so the lists do not grow over scene reloads.
    std::erase_if(cameras_, [](const Ref<VirtualCamera>& r) { return !r; });
    std::erase_if(brains_, [](const Ref<CameraBrain>& r) { return !r; });
    for (const auto& ref : cameras_)
        if (VirtualCamera* c = ref.Get(); c != nullptr && c->IsActiveAndEnabled()) c->UpdatePose(dt);
    for (const auto& ref : brains_)
        if (CameraBrain* b = ref.Get(); b != nullptr && b->IsActiveAndEnabled()) b->Place();
}

}  // namespace engine
