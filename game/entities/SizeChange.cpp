/*
 * Polls two keys every frame to change the z scale, and logs contacts with enemies.
 */
#include "game/entities/SizeChange.h"

#include <algorithm>

#include "engine/core/DebugLog.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"

void SizeChange::Update() {
    const engine::Input& input = GetScene().Service<engine::Input>();
    // The step is per frame, not per second: going from 0.1 to 1.25 takes about 230 frames.
    if (input.GetKey(engine::Key::Keypad7)) ChangeSize(0.005f);
    if (input.GetKey(engine::Key::Keypad8)) ChangeSize(-0.005f);
}

void SizeChange::ChangeSize(float step) {
    engine::Transform& t = GetTransform();
    // Clamping the sum stops the scale at either end.
    const float z = std::clamp(t.LocalScale().z + step, 0.1f, 1.25f);
    t.SetLocalScale({1.0f, 0.75f, z});
}

void SizeChange::OnTriggerEnter(engine::Collider& other) {
    if (other.GetObject().CompareTag("Enemy")) engine::DebugLog("touched");
}
