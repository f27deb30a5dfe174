/*
 * Copies the pose of the director's best virtual camera onto this object. Awake enrols the brain
 * with the scene's director, whose run then calls Place.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraDirector.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

namespace engine {

void CameraBrain::Awake() {
    GetScene().Service<CameraDirector>().Add(*this);
}

void CameraBrain::Place() {
    VirtualCamera* best = GetScene().Service<CameraDirector>().Best();
    live_ = best;
    if (best == nullptr || !best->HasPose()) return;
    Transform& t = GetTransform();
    t.SetPosition(best->Position());
    t.SetRotation(best->Rotation());
    // Zero or less leaves the real camera's field of view as it is.
    if (best->FieldOfView() > 0.0f)
        if (auto* camera = GetComponent<Camera>()) camera->fieldOfView = best->FieldOfView();
}

}  // namespace engine
