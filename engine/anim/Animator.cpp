/*
 * Turns a controller's states, transitions and parameters into joint transforms. Advance drives
 * each update: it binds joints if needed, steps the playing state and any state being faded to,
 * queues the events they passed, checks transitions, evaluates and blends the poses, writes them
 * to the transforms and delivers the events last. Parameters of all kinds are floats in one array,
 * in the order of the controller's list, so a value set between updates counts at the next
 * transition check. SetController resets playback and clears the bound flag, so the next Advance
 * rebinds before it reads joints or bindings.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ModelInstance.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void Animator::Awake() {
    GetScene().Service<AnimationSystem>().Add(*this);
}

// Without a "controller" key the animator keeps the controller it has; a value that is not a
// string throws.
void Animator::Load(const nlohmann::json& props) {
    if (props.contains("controller")) {
        if (!props["controller"].is_string()) throw std::runtime_error("\"controller\" is a resource path");
        SetController(Resources::Load<AnimatorController>(props["controller"].get<std::string>()));
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    if (controller_ != nullptr)
        for (const AnimatorParameter& p : controller_->Parameters()) values_.push_back(p.defaultValue);
    // A default Playing has state -1, which the next Advance replaces with the controller's
    // default state.
    current_ = Playing{};
    next_ = Playing{};
    inTransition_ = false;
    fromFrozen_ = false;
    // joints_ and bindings_ still describe the previous controller here; Advance rebuilds them
    // before it uses them.
    bound_ = false;
}

// ---------------------------------------------------------------- parameters

int Animator::Param(std::string_view name, ParameterType type) const {
    // An index that passes these checks also fits values_, which SetController fills in the order
    // of Parameters(). The setters and getters rely on that and do no range check of their own.
    if (controller_ == nullptr) return -1;
    const int i = controller_->FindParameter(name);
    if (i < 0 || controller_->Parameters()[static_cast<size_t>(i)].type != type) return -1;
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = Param(name, ParameterType::Bool); i >= 0)
        values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
// The value is kept as a float, which is exact for whole numbers up to 16,777,216; conditions
// compare it as a float too.
void Animator::SetInteger(std::string_view name, int value) {
    if (const int i = Param(name, ParameterType::Int); i >= 0)
        values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view name, float value) {
    if (const int i = Param(name, ParameterType::Float); i >= 0) values_[static_cast<size_t>(i)] = value;
}
// The trigger stays set over any number of updates until Begin consumes it, ResetTrigger clears it
// or SetController starts over.
void Animator::SetTrigger(std::string_view name) {
    if (const int i = Param(name, ParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (const int i = Param(name, ParameterType::Trigger); i >= 0) values_[static_cast<size_t>(i)] = 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, ParameterType::Bool);
    if (i < 0) i = Param(name, ParameterType::Trigger);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Param(name, ParameterType::Int);
    return i >= 0 ? static_cast<int>(values_[static_cast<size_t>(i)]) : 0;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Param(name, ParameterType::Float);
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}

// A fade 0.1 s into a duration of 0.4 s gives 0.25. The test on duration_ keeps the division away
// from zero.
float Animator::TransitionWeight() const {
    if (!inTransition_) return 0.0f;
    return duration_ > 0.0f ? std::min(1.0f, elapsed_ / duration_) : 1.0f;
}

// ---------------------------------------------------------------- binding

namespace {

// Walks one name at a time: "Hips/Spine" finds "Hips" below the root, then "Spine" below that. An
// empty path gives the root itself, and a name that is not found ends the walk with null.
Transform* FindPath(Transform& root, std::string_view path) {
    Transform* t = &root;
    while (t != nullptr && !path.empty()) {
        const size_t slash = path.find('/');
        t = t->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return t;
}

}  // namespace

// Joints are found by path once, and again only when one of them has gone; clips without a joint of
// theirs below this object simply leave it out.
void Animator::Bind() {
    bound_ = true;
    joints_.clear();
    bindings_.clear();
    if (controller_ == nullptr) return;
    // Runs parallel to joints_: paths[j] is the path of joints_[j]. It is shared by all states, so
    // a joint has the same index in each of them and their poses can be blended index by index.
    std::vector<std::string_view> paths;
    const auto& states = controller_->States();
    for (const AnimatorState& s : states) {
        StateBinding b;
        for (const AnimationChannel& c : s.clip->channels) {
            int joint = -1;
            for (size_t j = 0; j < paths.size(); ++j)
                if (paths[j] == c.target) joint = static_cast<int>(j);
            if (joint < 0) {
                if (Transform* t = FindPath(GetTransform(), c.target)) {
                    joint = static_cast<int>(joints_.size());
                    paths.push_back(c.target);
                    Joint jt;
                    jt.object = ObjectRef(&t->GetObject());
                    jt.transform = t;
                    // What the transform holds at binding becomes the rest pose, which Evaluate
                    // uses for any property the playing clip has no channel for.
                    jt.rest = {t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
                    joints_.push_back(jt);
                }
            }
            // Pushed even when it is -1, because Evaluate looks joints up by channel index.
            b.channelJoint.push_back(joint);
        }
        const auto& events = controller_->Events();
        for (size_t e = 0; e < events.size(); ++e)
            if (events[e].clip == s.clip) b.events.push_back(static_cast<int>(e));
        // CollectEvents queues in this order; the stable sort keeps events of equal time in the
        // controller's order.
        std::stable_sort(b.events.begin(), b.events.end(), [&](int x, int y) {
            return events[static_cast<size_t>(x)].time < events[static_cast<size_t>(y)].time;
        });
        bindings_.push_back(std::move(b));
    }
    // Evaluate and the blends index these by joint and never resize them, so their sizes must
    // match joints_.
    poseA_.assign(joints_.size(), JointPose{});
    poseB_.assign(joints_.size(), JointPose{});
    frozen_.assign(joints_.size(), JointPose{});
    // Room for four passes of every event, plus four: 3 events reserve at least 16 entries. Both
    // lists get it because DeliverEvents swaps them.
    pendingEvents_.reserve(controller_->Events().size() * 4 + 4);
    delivering_.reserve(pendingEvents_.capacity());
}

// Advance writes through the raw Transform pointers in joints_, so this must be checked before
// each update; one lost joint rebinds them all.
bool Animator::BindingsAlive() const {
    for (const Joint& j : joints_)
        if (!j.object) return false;
    return true;
}

// ---------------------------------------------------------------- playing

void Animator::Step(Playing& p, float dt) {
    const AnimatorState& s = controller_->States()[static_cast<size_t>(p.state)];
    // Saved before the time moves on: the span from `previous` to `time` is what CollectEvents and
    // EndedAPass work from.
    p.previous = p.time;
    p.time += static_cast<double>(dt) * s.speed;
    // A looping time grows without wrapping, so passes can be counted from it. Otherwise it stops
    // at the end: at 1.9 s of a 2 s clip, a 0.2 s step gives 2.0.
    if (!s.loop || s.clip->duration <= 0.0f) p.time = std::min(p.time, static_cast<double>(s.clip->duration));
}

// Queues every event the step from `previous` to `time` passed, pass by pass for a looping clip, so a
// long frame over several loops raises each event once per loop.
void Animator::CollectEvents(const Playing& p) {
    const StateBinding& b = bindings_[static_cast<size_t>(p.state)];
    // A clip held at its end has `time` equal to `previous` and raises nothing more. A fresh state
    // still goes on, so an event at 0 is raised even by a step of zero.
    if (b.events.empty() || (p.time == p.previous && !p.fresh)) return;
    const AnimatorState& s = controller_->States()[static_cast<size_t>(p.state)];
    const double d = s.clip->duration;
    const auto& events = controller_->Events();
    const bool loops = s.loop && d > 0.0;
    // With a 1 s clip stepping from 0.9 to 2.1, passes 0 to 2 are tried: an event at 0.5 is raised
    // once, at 1.5, and one at 0 twice, at 1.0 and 2.0.
    const double firstPass = loops ? std::floor(p.previous / d) : 0.0;
    const double lastPass = loops ? std::floor(p.time / d) : 0.0;
    for (double pass = firstPass; pass <= lastPass; pass += 1.0) {
        for (int e : b.events) {
            const double at = pass * d + events[static_cast<size_t>(e)].time;
            // The start of the span is left out and its end included, so an event exactly on the
            // border of two updates is raised by the first only.
            const bool after = at > p.previous || (p.fresh && at == p.previous);
            if (after && at <= p.time) pendingEvents_.push_back(&events[static_cast<size_t>(e)]);
        }
    }
}

bool Animator::EndedAPass(const Playing& p) const {
    const AnimatorState& s = controller_->States()[static_cast<size_t>(p.state)];
    const double d = s.clip->duration;
    if (d <= 0.0) return true;
    if (!s.loop) return p.time >= d;
    return std::floor(p.time / d) > std::floor(p.previous / d);
}

// All conditions must hold, and an empty list does. Triggers are only read here, so one stays set
// when another condition of its transition fails.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const float v = values_[static_cast<size_t>(c.parameter)];
        switch (c.mode) {
            case ConditionMode::IfTrue:
            case ConditionMode::Trigger:
                if (v == 0.0f) return false;
                break;
            case ConditionMode::IfFalse:
                if (v != 0.0f) return false;
                break;
            case ConditionMode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case ConditionMode::Less:
                if (!(v < c.threshold)) return false;
                break;
            case ConditionMode::Equals:
                if (v != c.threshold) return false;
                break;
        }
    }
    return true;
}

// Transitions from any state first, then those of the state that leads (the one being faded to during a
// cross-fade, which a new transition interrupts); the first whose conditions hold wins. A transition
// from any state never restarts the state it would lead to.
void Animator::CheckTransitions() {
    // Refers to next_ or current_ itself, which Begin overwrites, so it must not be read after
    // that call.
    const Playing& lead = inTransition_ ? next_ : current_;
    const auto& transitions = controller_->Transitions();
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : transitions) {
            if (pass == 0 ? t.from >= 0 : t.from != lead.state) continue;
            if (t.from < 0 && t.to == lead.state) continue;
            if (t.hasExitTime && !EndedAPass(lead)) continue;
            if (!ConditionsHold(t)) continue;
            Begin(t);
            return;
        }
    }
}

void Animator::Begin(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (c.mode == ConditionMode::Trigger) values_[static_cast<size_t>(c.parameter)] = 0.0f;  // consumed
    // Starts at time 0 and is first stepped by the next update, because transitions are checked
    // after stepping.
    Playing target;
    target.state = t.to;
    // A cut: any fade under way is dropped with it.
    if (t.duration <= 0.0f) {
        current_ = target;
        inTransition_ = false;
        fromFrozen_ = false;
        return;
    }
    if (inTransition_) {
        // Interrupted: the new fade starts from the pose this one had reached.
        if (fromFrozen_) {
            Evaluate(next_, poseB_);
            // The weight of the old fade, so it must be read before elapsed_ and duration_ are
            // reset below. Interrupted a quarter of the way, the frozen pose is 75% of the old
            // source and 25% of the old target.
            const float w = TransitionWeight();
            for (size_t j = 0; j < frozen_.size(); ++j) frozen_[j] = BlendPoses(frozen_[j], poseB_[j], w);
        } else {
            Evaluate(current_, poseA_);
            Evaluate(next_, poseB_);
            const float w = TransitionWeight();
            for (size_t j = 0; j < frozen_.size(); ++j) frozen_[j] = BlendPoses(poseA_[j], poseB_[j], w);
        }
        fromFrozen_ = true;
        // From here current_ only names the state being left: Advance neither steps it nor
        // evaluates it while the fade runs from the frozen pose.
        current_ = next_;
    }
    next_ = target;
    elapsed_ = 0.0f;
    duration_ = t.duration;
    inTransition_ = true;
}

void Animator::Evaluate(const Playing& p, std::vector<JointPose>& out) const {
    // The buffers are reused, so without this a property the clip does not move would keep the
    // value another state gave it.
    for (size_t j = 0; j < joints_.size(); ++j) out[j] = joints_[j].rest;
    const AnimatorState& s = controller_->States()[static_cast<size_t>(p.state)];
    const double d = s.clip->duration;
    double t = p.time;
    // Wrapped while still a double and narrowed to float only for sampling, so long play loses no
    // precision: 5 s into a 2 s loop samples at 1 s.
    if (s.loop && d > 0.0) t = std::fmod(t, d);
    const auto& channels = s.clip->channels;
    const auto& channelJoint = bindings_[static_cast<size_t>(p.state)].channelJoint;
    for (size_t c = 0; c < channels.size(); ++c) {
        const int j = channelJoint[c];
        if (j < 0) continue;
        const glm::vec4 v = SampleChannel(channels[c], static_cast<float>(t));
        JointPose& pose = out[static_cast<size_t>(j)];
        switch (channels[c].path) {
            case ChannelPath::Translation:
                pose.position = glm::vec3(v);
                break;
            case ChannelPath::Rotation:
                pose.rotation = glm::quat(v.w, v.x, v.y, v.z);
                break;
            case ChannelPath::Scale:
                pose.scale = glm::vec3(v);
                break;
        }
    }
}

void Animator::Advance(float dt) {
    if (controller_ == nullptr) return;
    if (!bound_ || !BindingsAlive()) Bind();
    if (current_.state < 0) current_.state = controller_->DefaultState();
    pendingEvents_.clear();

    // In an ordinary fade the state being left goes on playing and raising events.
    if (!(inTransition_ && fromFrozen_)) {
        Step(current_, dt);
        CollectEvents(current_);
        current_.fresh = false;
    }
    if (inTransition_) {
        Step(next_, dt);
        CollectEvents(next_);
        next_.fresh = false;
        elapsed_ += dt;
        if (elapsed_ >= duration_) {
            // next_ moves over with its time and previous time, so a pass that ended in this step
            // still counts for exit times below.
            current_ = next_;
            inTransition_ = false;
            fromFrozen_ = false;
        }
    }
    // After stepping, so exit times see this update's span, and before evaluating, so a new
    // transition already shapes this pose.
    CheckTransitions();

    if (inTransition_) {
        if (fromFrozen_)
            poseA_ = frozen_;
        else
            Evaluate(current_, poseA_);
        Evaluate(next_, poseB_);
        const float w = TransitionWeight();
        for (size_t j = 0; j < poseA_.size(); ++j) poseA_[j] = BlendPoses(poseA_[j], poseB_[j], w);
    } else {
        Evaluate(current_, poseA_);
    }
    // Writes position, rotation and scale of every bound joint at each update, so values set on
    // them elsewhere are replaced.
    for (size_t j = 0; j < joints_.size(); ++j) {
        Transform& t = *joints_[j].transform;
        t.SetLocalPosition(poseA_[j].position);
        t.SetLocalRotation(poseA_[j].rotation);
        t.SetLocalScale(poseA_[j].scale);
    }
    // Last, so the operations called find the joints already in this update's pose.
    if (!pendingEvents_.empty()) DeliverEvents();
}

// Each event calls the operation of its name on every component of this object that has one. The
// controller is held for the calls, since one of them may replace it.
void Animator::DeliverEvents() {
    // The queued pointers lead into this controller's event list and would dangle if SetController
    // dropped the last reference to it.
    const std::shared_ptr<const AnimatorController> keep = controller_;
    const Handle self = GetHandle();
    Scene& scene = GetScene();
    Object& object = GetObject();
    std::swap(pendingEvents_, delivering_);  // both keep their storage: no allocation per frame
    for (const AnimationEvent* e : delivering_) {
        if (scene.GetComponent(self) == nullptr) break;
        // By index: a call may add components.
        for (size_t i = 0; i < object.Components().size(); ++i) {
            Component& c = *object.Components()[i];
            if (c.IsActiveAndEnabled()) c.CallMethod(e->function);
        }
    }
    delivering_.clear();
}

void RegisterAnimComponents() {
    ComponentRegistry::Register<Animator>("Animator", {"controller"});
    ComponentRegistry::Register<ModelInstance>("ModelInstance", {"model"});
    RegisterAnimatorControllerLoader();
    RegisterModelLoaders();
}

}  // namespace engine
