// The scene's list of virtual cameras and camera brains, run at the frame's camera stage.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class VirtualCamera;
class CameraBrain;

class CameraDirector : public SceneService {
public:
    explicit CameraDirector(Scene& scene);

    void Add(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    // The active virtual camera of highest priority (the latest added among equals), or null.
    VirtualCamera* Best() const;
    // Works out every active virtual camera's pose, then lets every brain place its camera.
    void Run(float dt);

private:
    Scene& scene_;
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
};

}  // namespace engine
