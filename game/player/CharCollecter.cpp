/*
 * Passes the ball's collisions and trigger entries on to the scene manager, chosen by the tag of
 * the object met. Start has to run before either handler, since both call through the reference it
 * sets.
 */
#include "game/player/CharCollecter.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"

void CharCollecter::Start() {
    sceneManager =
        &scenelookup::OnTagged<SceneManager>(*this, "CharCollecter", "SceneManager", "SceneManager");
}

void CharCollecter::OnCollisionEnter(const engine::Collision& collision) {
    engine::Object* o = collision.other;
    if (o == nullptr) return;
    if (o->CompareTag("Trap") && engine::ObjectRef(o) != activeCollisionObject) sceneManager->Die();
    // Stored whatever the tag, so touching something else between two hits on one trap makes the
    // second hit count again.
    activeCollisionObject = o;
}

void CharCollecter::OnTriggerEnter(engine::Collider& other) {
    engine::Object& o = other.GetObject();
    const engine::ObjectRef entered(&o);
    const bool repeated = entered == activeTriggerObject;
    if (o.CompareTag("Coin") && !repeated) {
        sceneManager->GainCoin(o.GetTransform().Position());
        GetScene().Destroy(&o);
    }
    if (o.CompareTag("Ring") && !repeated) sceneManager->OnEnteredRing(o);
    if (o.CompareTag("ColorTube") && !repeated) sceneManager->OnEnteredColorTube(o);
    activeTriggerObject = entered;
}
