// The animator component: plays its controller's states on the joint objects below its object, driven by
// named parameters, cross-fading between states and calling the operations its clips' events name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;

class Animator : public Component {
public:
    void Awake() override;
    // {"controller": "Characters/HeroAnimator"}
    void Load(const nlohmann::json& props) override;

    // Starts over with this controller: parameters at their defaults, the default state from its start.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    // A name the controller does not have, or a parameter of another kind, changes nothing.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // False or 0 for a name the controller does not have or a parameter of another kind. GetBool also
    // reads triggers (set and not yet consumed).
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    // The state playing (the one being left during a cross-fade), -1 before the first update.
    int CurrentState() const { return current_.state; }
    // The state being faded to, or -1.
    int NextState() const { return inTransition_ ? next_.state : -1; }
    bool InTransition() const { return inTransition_; }
    // How far the cross-fade has come, 0 to 1.
    float TransitionWeight() const;
    // Seconds of clip time the current state has played (counting every loop).
    double StateTime() const { return current_.time; }

    // One animation update of `dt` seconds; the engine calls it at the animation stage of every frame for
    // each active and enabled animator.
    void Advance(float dt);

private:
    struct Joint {
        ObjectRef object;
        Transform* transform = nullptr;
        JointPose rest;
    };
    struct StateBinding {
        std::vector<int> channelJoint;  // joint index of each channel of the state's clip, -1 when missing
        std::vector<int> events;        // indices of the clip's events, by time
    };
    struct Playing {
        int state = -1;
        double time = 0.0;      // clip seconds since the state began (unwrapped when it loops)
        double previous = 0.0;  // the same at the previous update
        bool fresh = true;      // nothing has played yet: an event at 0 is still ahead
    };

    int Param(std::string_view name, ParameterType type) const;
    void Bind();
    bool BindingsAlive() const;
    void Step(Playing& p, float dt);
    void CollectEvents(const Playing& p);
    bool EndedAPass(const Playing& p) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void CheckTransitions();
    void Begin(const AnimatorTransition& t);
    void Evaluate(const Playing& p, std::vector<JointPose>& out) const;
    void DeliverEvents();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;
    std::vector<Joint> joints_;
    std::vector<StateBinding> bindings_;
    std::vector<JointPose> poseA_, poseB_, frozen_;
    std::vector<const AnimationEvent*> pendingEvents_, delivering_;
    Playing current_, next_;
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
    bool inTransition_ = false;
    bool fromFrozen_ = false;  // an interrupted cross-fade fades from the pose it had reached
    bool bound_ = false;
};

// Registers the animator and the model instance with the component registry, and controllers, models and
// their clips with the resource store.
void RegisterAnimComponents();

}  // namespace engine
