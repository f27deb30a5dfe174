/*
 * Keeps a list of running animation records and moves them all forward in Update. Each Animate
 * function notes the value at the time of the call as the start, fills in the target and hands the
 * record to Append; Update then eases the progress and Apply writes the result to the object,
 * sound or camera rig. When the time is up the record's callback runs and the record is erased.
 * Records do not replace one another: when two change the same property, the later one in the list
 * has the last word in a frame. The camera functions need the rig that Start looks up.
 */
#include "game/fx/AnimationManager.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

// A missing image or text counts as fully transparent, so callers need not check for one.
float Alpha(const engine::Graphic* g) {
    return g != nullptr ? g->Color().a : 0.0f;
}

void SetAlpha(engine::Graphic* g, float a) {
    if (g == nullptr) return;
    glm::vec4 c = g->Color();  // red, green and blue as they are now: others may have changed them
    c.a = a;
    g->SetColor(c);
}

// Steps from one point towards another without overshooting: from 0 to 10 along x with a step of 3
// gives 3, and a target within reach is returned exactly. Equal points return before the division
// by their distance.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len <= maxStep || len == 0.0f) return to;
    return from + d / len * maxStep;
}

}  // namespace

AnimationManager::AnimationManager() = default;

void AnimationManager::Start() {
    // Without a rig tagged "VCAM" the camera operations have nothing to act on and do nothing.
    if (engine::Object* o = GetScene().FindWithTag("VCAM")) vcam = o->GetComponent<engine::VirtualCamera>();
    // Puts the rig on the manager's initial offsets at once, whatever the scene had set.
    ResetCamera(0.0f);
}

void AnimationManager::Update() {
    const engine::Time& time = GetScene().GetTime();
    // A physics step longer than a second holds all records where they are, timers included.
    if (animations.empty() || time.fixedDeltaTime > 1.0f) return;
    // By index, reading the count again at every visit: a callback may append records, and those are
    // visited in this same walk.
    for (size_t i = 0; i < animations.size();) {
        // Tested before the time is advanced, so the end value is written on one visit and the
        // callback runs on the next. With a duration of 0.5 and frames of 0.2 the counter reaches
        // 0.6 in the third frame, which writes the target, and the record ends in the fourth.
        if (animations[i].timeCounter >= animations[i].duration) {
            // The record stays in the list while its callback runs; the callback is moved out first
            // because appending may move the list.
            Callback done = std::move(animations[i].doAfterEnd);
            // A timer whose owner has been destroyed is erased without running its callback.
            if (done && animations[i].owner.Alive(GetScene())) done();
            // New records go to the end, so i still points at the finished one even if the
            // callback appended some. The next record then moves to i, which must not advance.
            animations.erase(animations.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Taken only after the branch that runs callbacks, because an append may move the list and
        // leave a reference dangling.
        AnimationData& record = animations[i];
        // Time-irrelevant records count real time and so go on while the game is slowed or paused.
        record.timeCounter += record.isTimeIrrelevant ? time.unscaledDeltaTime : time.deltaTime;
        const float p =
            record.duration > 0.0f ? std::clamp(record.timeCounter / record.duration, 0.0f, 1.0f) : 1.0f;
        // Smoothstep: slow at both ends and fastest in the middle. A progress of 0.25 gives 0.1875
        // - 0.03125 = 0.15625, and 0.5 stays 0.5.
        const float s = 3.0f * p * p - 2.0f * p * p * p;
        Apply(record, s, time.deltaTime);
        ++i;
    }
}

// What a record acts on follows from which reference is alive: the object first, then the audio
// source, then the camera type. The scaled delta matters to follow moves only; the others are set
// from s.
void AnimationManager::Apply(AnimationData& r, float s, float scaledDelta) {
    if (engine::Object* object = r.animatedObject.Get()) {
        engine::Transform& t = object->GetTransform();
        switch (r.animationType) {
            case AnimationType::Position:
                if (engine::Object* followed = r.targetObject.Get()) {
                    // Speed from the start position, so the object hurries as the time left shrinks.
                    const glm::vec3 goal = followed->GetTransform().LocalPosition() + r.offset;
                    // The time left is taken as at least 0.1 seconds, which keeps the divisor
                    // positive at the end. For a start 5 units from the goal the speed thus tops
                    // out at 50 units a second.
                    const float speed =
                        glm::distance(r.startValues, goal) / std::max(r.duration - r.timeCounter, 0.1f);
                    // Moves on from where the object is now, not from its start, so it can chase a
                    // goal that itself moves.
                    t.SetLocalPosition(MoveTowards(t.LocalPosition(), goal, speed * scaledDelta));
                } else {
                    t.SetLocalPosition(glm::mix(r.startValues, r.targetValues, s));
                }
                break;
            case AnimationType::Scale:
                t.SetLocalScale(glm::mix(r.startValues, r.targetValues, s));
                break;
            case AnimationType::Rotation:
                // Blending quaternions instead of angles takes the short way round: from 350 to 10
                // degrees about one axis is a turn of 20, not 340.
                t.SetRotation(glm::slerp(engine::QuatFromEuler(r.startValues),
                                         engine::QuatFromEuler(r.targetValues), s));
                break;
            case AnimationType::Opacity:
                SetAlpha(object->GetComponent<engine::Image>(),
                         r.startValue + (r.targetValue - r.startValue) * s);
                break;
            // Reached only while the animated object exists, so a velocity record needs both the
            // object and its body.
            case AnimationType::Velocity:
                if (engine::Rigidbody* body = r.rigidbody.Get())
                    body->SetVelocity(glm::mix(r.startValues, r.targetValues, s));
                break;
            case AnimationType::TextOpacity:
                SetAlpha(object->GetComponent<engine::Text>(),
                         r.startValue + (r.targetValue - r.startValue) * s);
                break;
            // Pitch and camera records carry no object and are handled in the branches below.
            case AnimationType::Audio_Pitch:
            case AnimationType::Position_Curve:
            case AnimationType::Camera:
                break;
        }
    } else if (engine::AudioSource* audio = r.audioSource.Get()) {
        if (r.animationType == AnimationType::Audio_Pitch)
            audio->SetPitch(r.startValue + (r.targetValue - r.startValue) * s);
    } else if (r.animationType == AnimationType::Camera) {
        if (engine::VirtualCamera* rig = vcam.Get()) {
            rig->Body().followOffset = glm::mix(r.startValues, r.targetValues, s);
            rig->Aim().trackedObjectOffset = glm::mix(r.startValues2, r.targetValues2, s);
        }
    }
    // Otherwise a timer, or a record whose object or source is gone: it only counts its time.
}

// ---------------------------------------------------------------- appending records

void AnimationManager::Append(AnimationData r, float duration, Callback doAfterEnd, bool isTimeIrrelevant) {
    // The time counter keeps its initial zero, so the record begins at its first visit in Update.
    // One appended by a callback gets that visit in the same frame.
    r.duration = duration;
    r.doAfterEnd = std::move(doAfterEnd);
    r.isTimeIrrelevant = isTimeIrrelevant;
    animations.push_back(std::move(r));
}

// Moves in the parent's space. A null object leaves a record that changes nothing but still counts
// its time and runs the callback.
void AnimationManager::AnimatePosition(engine::Object* animatedObject, glm::vec3 targetTranslation,
                                       float duration, Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.animationType = AnimationType::Position;
    if (animatedObject != nullptr) r.startValues = animatedObject->GetTransform().LocalPosition();
    r.targetValues = targetTranslation;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

// Follows another object: the goal is worked out again at each visit from that object's local
// position plus the offset, so both positions are taken in their own parents' spaces. The start
// position is kept only to work out the speed.
void AnimationManager::AnimatePosition(engine::Object* animatedObject, engine::Object* targetObject,
                                       glm::vec3 offset, float duration, Callback doAfterEnd,
                                       bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.targetObject = targetObject;
    r.offset = offset;
    r.animationType = AnimationType::Position;
    if (animatedObject != nullptr) r.startValues = animatedObject->GetTransform().LocalPosition();
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

void AnimationManager::AnimateVelocity(engine::Object* animatedObject, engine::Rigidbody* rigidbody,
                                       glm::vec3 targetVelocity, float duration, Callback doAfterEnd,
                                       bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.rigidbody = rigidbody;
    r.animationType = AnimationType::Velocity;
    // The start is the body's velocity at the time of the call; whatever changes it during the
    // animation is overwritten at the next visit.
    if (rigidbody != nullptr) r.startValues = rigidbody->Velocity();
    r.targetValues = targetVelocity;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

void AnimationManager::AnimateScale(engine::Object* animatedObject, glm::vec3 targetScale, float duration,
                                    Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.animationType = AnimationType::Scale;
    if (animatedObject != nullptr) r.startValues = animatedObject->GetTransform().LocalScale();
    r.targetValues = targetScale;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

// Angles are world Euler angles, unlike position and scale, which are local.
void AnimationManager::AnimateRotation(engine::Object* animatedObject, glm::vec3 targetRotation,
                                       float duration, Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.animationType = AnimationType::Rotation;
    if (animatedObject != nullptr) r.startValues = animatedObject->GetTransform().EulerAngles();
    r.targetValues = targetRotation;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

// Fades the Image on the object itself; without one the record only counts down to its callback.
void AnimationManager::AnimateOpacity(engine::Object* animatedObject, float targetOpacity, float duration,
                                      Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.animationType = AnimationType::Opacity;
    if (animatedObject != nullptr) r.startValue = Alpha(animatedObject->GetComponent<engine::Image>());
    r.targetValue = targetOpacity;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

// The same fade for a Text component; an object with both an Image and a Text needs one record for
// each.
void AnimationManager::AnimateTextOpacity(engine::Object* animatedObject, float targetOpacity, float duration,
                                          Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animatedObject = animatedObject;
    r.animationType = AnimationType::TextOpacity;
    if (animatedObject != nullptr) r.startValue = Alpha(animatedObject->GetComponent<engine::Text>());
    r.targetValue = targetOpacity;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

void AnimationManager::AnimateSoundPitch(engine::AudioSource* audio, float targetValue, float duration,
                                         Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    // The object is left empty on purpose of the dispatch in Apply, which looks at the audio
    // source only when there is no object.
    r.audioSource = audio;
    r.animationType = AnimationType::Audio_Pitch;
    if (audio != nullptr) r.startValue = audio->Pitch();
    r.targetValue = targetValue;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

void AnimationManager::AnimateCamera(glm::vec3 transporterTargetValues, glm::vec3 composerTargetValues,
                                     float duration, Callback doAfterEnd, bool isTimeIrrelevant) {
    AnimationData r;
    r.animationType = AnimationType::Camera;
    // Without a rig the start values stay zero and nothing is written, but the callback still
    // comes when the time is up.
    if (engine::VirtualCamera* rig = vcam.Get()) {
        r.startValues = rig->Body().followOffset;
        r.startValues2 = rig->Aim().trackedObjectOffset;
    }
    r.targetValues = transporterTargetValues;
    r.targetValues2 = composerTargetValues;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

void AnimationManager::RunAfterSomeTime(engine::TweenTarget owner, float duration, Callback doAfterEnd,
                                        bool isTimeIrrelevant) {
    AnimationData r;
    // The record keeps the default Position type, which has no effect because there is no object
    // to move. The owner ties the callback to something's life; an empty owner lets it run in any
    // case.
    r.owner = owner;
    Append(std::move(r), duration, std::move(doAfterEnd), isTimeIrrelevant);
}

// ---------------------------------------------------------------- the camera

void AnimationManager::SetCameraOffset(glm::vec3 offset) {
    // Measured from the initial offset, not the present one, so repeated calls do not add up. A
    // camera record still running writes over it at its next visit.
    if (engine::VirtualCamera* rig = vcam.Get()) rig->Body().followOffset = initialTransporterValues + offset;
}

void AnimationManager::ResetCamera(float duration) {
    // A record without duration would end at its first visit before Apply wrote anything, so an
    // immediate reset sets the rig directly.
    if (duration == 0.0f) {
        if (engine::VirtualCamera* rig = vcam.Get()) {
            rig->Body().followOffset = initialTransporterValues;
            rig->Aim().trackedObjectOffset = initialComposerValues;
        }
        return;
    }
    AnimateCamera(initialTransporterValues, initialComposerValues, duration, nullptr, false);
}

// Only the camera goes back; the records in the list stay and run on.
void AnimationManager::Reset() {
    ResetCamera(0.0f);
}

// The multiplier scales the strength alone, while the frequency is fixed: 2 gives an amplitude of
// 1.7. The shake has no time limit and lasts until StopShakeCam.
void AnimationManager::StartShakeCam(float multiplier) {
    if (engine::VirtualCamera* rig = vcam.Get()) {
        rig->Noise().amplitudeGain = multiplier * 0.85f;
        rig->Noise().frequencyGain = 0.025f;
    }
}

// Clears the noise only and leaves the rig's offsets as they are, so it can be called during a
// camera move or when nothing shakes.
void AnimationManager::StopShakeCam() {
    if (engine::VirtualCamera* rig = vcam.Get()) {
        rig->Noise().amplitudeGain = 0.0f;
        rig->Noise().frequencyGain = 0.0f;
    }
}
