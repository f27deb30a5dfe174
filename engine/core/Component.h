// The base of every behaviour attached to a scene object, with the lifecycle hooks the engine calls.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;
class Collider;
class Routine;
struct Collision;

// Which hooks a component type overrides; the engine only calls those.
enum Hook : uint32_t {
    kHookAwake = 1u << 0,
    kHookStart = 1u << 1,
    kHookUpdate = 1u << 2,
    kHookLateUpdate = 1u << 3,
    kHookFixedUpdate = 1u << 4,
    kHookTriggerEnter = 1u << 5,
    kHookTriggerExit = 1u << 6,
    kHookCollisionEnter = 1u << 7,
    kHookCollisionExit = 1u << 8,
    kHookDestroy = 1u << 9,
    kHookEnable = 1u << 10,
    kHookDisable = 1u << 11,
};

// The other side of a collision, as the physics reports it.
struct Collision {
    Object* other = nullptr;       // the object that carries the other collider
    Collider* collider = nullptr;  // the other collider
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // On creation, with the object; every component of a loaded scene exists by then.
    virtual void Awake() {}
    // On first activation, before the component's first frame or physics step.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    // Exactly once, whichever way the component ends (destroyed, parent destroyed, scene unloaded).
    virtual void OnDestroy() {}
    // When the component starts or stops taking part (its enabled flag or its object's activity).
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Reads the properties a scene or template file gives the component.
    virtual void Load(const nlohmann::json& /*props*/) {}

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Handle GetHandle() const { return handle_; }
    uint32_t Hooks() const { return hooks_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return started_; }

    // Named operations that engine timers call ("UpdateBulge").
    void RegisterMethod(std::string name, std::function<void()> fn);
    bool CallMethod(std::string_view name);
    bool HasMethod(std::string_view name) const;
    // One-shot and repeating timers on scaled time, calling a registered operation by name.
    void Invoke(std::string_view name, float delay);
    void InvokeRepeating(std::string_view name, float firstDelay, float period);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    // Runs a routine owned by this component; it ends with the component.
    void StartRoutine(Routine routine);

    template <class T>
    T* GetComponent() const;

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    Handle handle_;
    uint32_t hooks_ = 0;
    int typeOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool ending_ = false;     // its on-destruction callbacks are running
    bool wasActive_ = false;  // last activity reported through OnEnable / OnDisable
    std::vector<std::pair<std::string, std::function<void()>>> methods_;
};

// Computes at compile time which hooks T overrides.
template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::Awake), void (Component::*)()>) m |= kHookAwake;
    if (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kHookStart;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= kHookTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) m |= kHookTriggerExit;
    if (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        m |= kHookCollisionEnter;
    if (!std::is_same_v<decltype(&T::OnCollisionExit), void (Component::*)(const Collision&)>)
        m |= kHookCollisionExit;
    if (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) m |= kHookDestroy;
    if (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) m |= kHookEnable;
    if (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) m |= kHookDisable;
    return m;
}

}  // namespace engine
