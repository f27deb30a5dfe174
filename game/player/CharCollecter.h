// Turns the ball's contacts into the session's rules: coins, rings and colour tubes entered, traps hit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SceneManager;

class CharCollecter : public engine::Component {
public:
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::Object* ActiveCollisionObject() const { return activeCollisionObject.Get(); }
    engine::Object* ActiveTriggerObject() const { return activeTriggerObject.Get(); }

private:
    engine::Ref<SceneManager> sceneManager;
    // The same object twice in a row counts once: a collider can report its entry again.
    engine::ObjectRef activeCollisionObject;
    engine::ObjectRef activeTriggerObject;
};
