// Short timed animations and delayed callbacks walked every frame, and the framing of the virtual camera.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/fx/AnimationData.h"

namespace engine {
class Object;
class VirtualCamera;
}  // namespace engine

// Every running animation is one record in `animations`; a record may carry a callback that runs once its
// time is up. The session and the UI schedule all their delayed transitions through RunAfterSomeTime.
class AnimationManager : public engine::Component {
public:
    using Callback = std::function<void()>;
    using AnimationData = ::AnimationData;

    AnimationManager();

    // Finds the rig on the object tagged "VCAM" and gives it the default framing.
    void Start() override;
    // The frame walk.
    void Update() override;

    // Each appends one record that starts from the value the object has now; nothing changes before the
    // next walk. `isTimeIrrelevant` runs the record's clock on unscaled time.
    void AnimatePosition(engine::Object* animatedObject, glm::vec3 targetTranslation, float duration,
                         Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    // Follow form: moves towards targetObject's local position + offset, speeding up as time runs out.
    void AnimatePosition(engine::Object* animatedObject, engine::Object* targetObject, glm::vec3 offset,
                         float duration, Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    void AnimateVelocity(engine::Object* animatedObject, engine::Rigidbody* rigidbody,
                         glm::vec3 targetVelocity, float duration, Callback doAfterEnd = nullptr,
                         bool isTimeIrrelevant = false);
    void AnimateScale(engine::Object* animatedObject, glm::vec3 targetScale, float duration,
                      Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    // Euler angles in degrees; the world rotation is interpolated.
    void AnimateRotation(engine::Object* animatedObject, glm::vec3 targetRotation, float duration,
                         Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    // The alpha of the object's image (AnimateOpacity) or text (AnimateTextOpacity) colour.
    void AnimateOpacity(engine::Object* animatedObject, float targetOpacity, float duration,
                        Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    void AnimateTextOpacity(engine::Object* animatedObject, float targetOpacity, float duration,
                            Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    void AnimateSoundPitch(engine::AudioSource* audio, float targetValue, float duration,
                           Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    // Moves the rig's follow offset and tracked-object offset together.
    void AnimateCamera(glm::vec3 transporterTargetValues, glm::vec3 composerTargetValues, float duration,
                       Callback doAfterEnd = nullptr, bool isTimeIrrelevant = false);
    // Runs doAfterEnd once, on the first walk at which `duration` seconds have gone by, unless `owner` (the
    // object or component whose work it does) has been destroyed by then: the callback is then dropped, so
    // it may use its owner without checking. Cannot be cancelled.
    void RunAfterSomeTime(engine::TweenTarget owner, float duration, Callback doAfterEnd,
                          bool isTimeIrrelevant = false);

    // Camera operations act at once; they do nothing until Start has found the rig.
    void SetCameraOffset(glm::vec3 offset);
    void ResetCamera(float duration);
    // Puts the framing back to its default; running records keep running.
    void Reset();
    void StartShakeCam(float multiplier);
    void StopShakeCam();

    const std::vector<AnimationData>& Animations() const { return animations; }
    glm::vec3 InitialTransporterValues() const { return initialTransporterValues; }
    glm::vec3 InitialComposerValues() const { return initialComposerValues; }

private:
    // Gives a record its duration, callback and clock, and puts it at the end of the walk.
    void Append(AnimationData record, float duration, Callback doAfterEnd, bool isTimeIrrelevant);
    // Applies one record at eased progress s; picks its branch by which references are still alive.
    void Apply(AnimationData& record, float s, float scaledDelta);

    std::vector<AnimationData> animations;
    // The rig's body (follow offset), aim (tracked-object offset) and noise stages are parts of the virtual
    // camera, reached through it, so they can never outlive it.
    engine::Ref<engine::VirtualCamera> vcam;
    glm::vec3 initialTransporterValues{15.5f, 50.0f, -20.0f};
    glm::vec3 initialComposerValues{348.0f, -195.0f, 75.0f};
};

// Registers AnimationManager with the component registry.
void RegisterAnimationFxComponents();
