// The jelly ball's endless bounce and squash, its bulge wobble, the splat it leaves at each landing, and
// the landings that let the spawner send the next row.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
struct ObjectDesc;
class BulgeDeformer;
class SquashStretchDeformer;
}  // namespace engine
namespace Managers {
class AudioManager;
}
class SceneManager;

class BallController : public engine::Component {
public:
    static constexpr float SquashMin = -0.45f;
    static constexpr float SquashMax = 0.015f;
    static constexpr float JumpSpeed = 0.3735f;
    static constexpr float JumpHeight = 15.0f;
    static constexpr float BulgeSpeed = 0.09f;
    static constexpr float BulgeFactor = 0.12f;
    static constexpr const char* SplatClonerName = "SplatCloner";
    // The splat cloner is an instance of this template; its copies are built from it.
    static constexpr const char* SplatTemplatePath = "Prefabs/Player/Splat";

    BallController();
    void Start() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    float SquashCur() const { return _squashCur; }
    int PlayedSound() const { return playedSound; }

    // The next bulge factor: a draw from [-0.12, 0], moved by 0.06 when it repeats the current factor.
    static float NextBulge(float drawn, float current) { return drawn == current ? drawn + 0.06f : drawn; }

private:
    void UpdateBulge();
    void OnPassEnd();
    void Splat();

    engine::Ref<Managers::AudioManager> _audioManager;
    engine::Ref<SceneManager> sceneManager;
    engine::Ref<engine::SquashStretchDeformer> _squashController;
    float _squashCur = SquashMin;
    engine::Ref<engine::BulgeDeformer> _bulgeController;
    int playedSound = 1;
    std::shared_ptr<const engine::ObjectDesc> splatTemplate;
};
