/*
 * Keeps the ball bouncing, squashing and bulging, and leaves a coloured splat with a sound on each
 * landing. Start finds the managers and deformers, then launches two endless tweens, one for
 * height and one for squash, that share the duration JumpSpeed. The squash tween's step callback
 * doubles as the landing clock, so landings are counted from tween passes and not from physics
 * contacts. Collisions serve only to ask the scene manager for more scene entities.
 */
#include "game/player/BallController.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Deformer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/core/ResourceLoader.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"
#include "game/fx/AudioManager.h"
#include "game/player/SplatMover.h"

namespace {
// Gives null when either the child or the component on it is missing, so users of the result have
// to check it.
template <class T>
T* OnChild(engine::Transform& t, const char* name) {
    engine::Transform* child = t.Find(name);
    return child != nullptr ? child->GetObject().GetComponent<T>() : nullptr;
}
}  // namespace

BallController::BallController() {
    // The name must equal the one Start hands to InvokeRepeating.
    RegisterMethod("UpdateBulge", [this] { UpdateBulge(); });
}

void BallController::Start() {
    engine::Scene& scene = GetScene();
    sceneManager =
        &scenelookup::OnTagged<SceneManager>(*this, "BallController", "SceneManager", "SceneManager");
    _audioManager = &scenelookup::OnTagged<Managers::AudioManager>(*this, "BallController", "AudioManager",
                                                                   "AudioManager");
    _bulgeController = OnChild<engine::BulgeDeformer>(GetTransform(), "Bulge");
    _squashController = OnChild<engine::SquashStretchDeformer>(GetTransform(), "Squash and Stretch");

    InvokeRepeating("UpdateBulge", BulgeSpeed, BulgeSpeed);

    // Only the height is tweened, so the session and the steering may move the ball along x and z.
    engine::TweenMoveY(GetTransform(), JumpHeight, JumpSpeed)
        .SetEase(engine::Ease::OutCubic)
        .SetLoops(-1, engine::LoopType::Yoyo);
    // Started in the same frame as the bounce so the two stay in step: flat at the bottom, tall at the top.
    engine::Ref<BallController> self(this);
    // Set before the tween is created, because the tween's getter reads this field as its current
    // value.
    _squashCur = SquashMin;
    // The callbacks hold a checked reference instead of a bare this, so a pass that outlives the
    // ball changes nothing.
    engine::TweenFloat(
        scene, self, [self] { return self ? self->_squashCur : SquashMin; },
        [self](float v) {
            BallController* b = self.Get();
            if (b == nullptr) return;
            b->_squashCur = v;
            if (engine::SquashStretchDeformer* d = b->_squashController.Get()) d->SetFactor(v);
        },
        SquashMax, JumpSpeed)
        .SetEase(engine::Ease::OutQuart)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetId("Ball")
        .OnStepComplete(self, [self] {
            if (BallController* b = self.Get()) b->OnPassEnd();
        });
}

void BallController::UpdateBulge() {
    engine::BulgeDeformer* bulge = _bulgeController.Get();
    // Drawn before the null check, so the shared random sequence advances by the same amount with
    // or without a bulge child.
    const float drawn = engine::SharedRandom().Range(-BulgeFactor, 0.0f);
    if (bulge != nullptr) bulge->SetFactor(NextBulge(drawn, bulge->Factor()));
}

void BallController::OnPassEnd() {
    // Every second pass ends at the bottom: that is the landing that leaves a splat.
    playedSound = -playedSound;
    // The sign flips on every pass and only +1 goes on: from -1, one pass gives 1 and splats, the
    // next gives -1 and returns.
    if (playedSound != 1) return;
    if (sceneManager && sceneManager->state() == SceneState::DeadStage) return;
    Splat();
}

void BallController::Splat() {
    engine::Scene& scene = GetScene();
    // The cloner is only looked up as a switch; the copy is made from the template. Without it the
    // landing sound is skipped too.
    engine::Object* cloner = scene.Find(SplatClonerName);
    if (cloner == nullptr) return;  // a scene without a splat cloner simply leaves no splats
    // Loaded at the first landing and kept for all later ones.
    if (!splatTemplate) splatTemplate = ResourceLoader::LoadTemplate(SplatTemplatePath);

    engine::Transform& ball = GetTransform();
    const glm::vec3 ballPos = ball.Position();
    // The height is fixed at 3.6 whatever the ball's own height is; only x and z follow the ball.
    engine::Object& splat =
        scene.Instantiate(*splatTemplate, {ballPos.x + 0.15f, 3.6f, ballPos.z}, glm::quat(1, 0, 0, 0));
    // Copies keep a name of their own, so the cloner stays the one found by name.
    splat.SetName(std::string(SplatClonerName) + "(Clone)");

    if (engine::Transform* rotate = splat.GetTransform().Find("Rotate")) {
        const int degrees = engine::SharedRandom().Range(0, 360);
        rotate->Rotate({0.0f, static_cast<float>(degrees), 0.0f});
        engine::Object& r = rotate->GetObject();
        auto* renderer = r.GetComponent<engine::MeshRenderer>();
        if (renderer != nullptr) renderer->SetEnabled(true);
        if (auto* mover = r.GetComponent<SplatMover>()) mover->SetEnabled(true);
        const auto* ballRenderer = GetObject().GetComponent<engine::MeshRenderer>();
        // Tints the splat with the ball's present colour, read at the moment of landing, and
        // leaves the template's colour if either renderer or the ball's material is missing.
        if (renderer != nullptr && ballRenderer != nullptr && ballRenderer->SharedMaterial(0))
            renderer->GetMaterial(0).SetColor("_FlatRimColor",
                                              ballRenderer->SharedMaterial(0)->GetColor("_Color"));
    }
    // Sized from the ball's x scale alone: a ball at scale 5 leaves a splat at scale 1.
    splat.GetTransform().SetLocalScale(ball.LocalScale().x / 5.0f);

    const float pitch = engine::SharedRandom().Range(0.4f, 0.6f);
    if (Managers::AudioManager* audio = _audioManager.Get())
        audio->Play(Managers::SoundEffect::Blob, 1.0f, pitch);
}

// Contacts with objects not tagged "Wave" are ignored, and so is a contact while there is no live
// scene manager.
void BallController::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.other != nullptr && collision.other->CompareTag("Wave") && sceneManager)
        sceneManager->TrySpawnSceneEntities();
}
