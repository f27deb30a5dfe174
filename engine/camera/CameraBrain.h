// Sits on the real camera's object and moves it every late frame to the pose of the highest-priority live
// virtual camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // The virtual camera that placed the camera last frame (null before the first frame, or if none lives).
    VirtualCamera* Live() const { return live_.Get(); }
    // Places this object now; the scene calls it at its camera stage.
    void Place(float dt);

private:
    Ref<VirtualCamera> live_;
    bool registered_ = false;
};

}  // namespace engine
