// Sits on the real camera's object and moves it every late frame to the pose of the highest-priority live
// virtual camera (after the late-frame callbacks, at the scene's camera stage).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class VirtualCamera;

class CameraBrain : public Component {
public:
    void Awake() override;

    // The virtual camera that placed the camera last (null before the first frame, or if none lives).
    VirtualCamera* Live() const { return live_.Get(); }
    // Places this object from the best virtual camera now; the camera stage calls it.
    void Place();

private:
    Ref<VirtualCamera> live_;
};

}  // namespace engine
