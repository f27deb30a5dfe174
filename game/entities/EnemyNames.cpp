/*
 * Sets the label's rotation afresh each frame, so the half turn does not add up; without a main
 * camera the label stays put.
 */
#include "game/entities/EnemyNames.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void EnemyNames::Update() {
    const engine::Camera* cam = engine::Camera::Main(GetScene());
    if (cam == nullptr) return;
    engine::Transform& t = GetTransform();
    t.LookAt(cam->GetTransform().Position());
    t.Rotate({0.0f, 180.0f, 0.0f});
}
