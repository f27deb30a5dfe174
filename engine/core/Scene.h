// The scene: owns every object, runs the frame loop, the timers, the routines and deferred destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectDesc.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

// Points of the frame where engine services (input, physics, tweens, camera) do their work.
enum class Stage {
    Input,        // before anything else in the frame
    PhysicsStep,  // inside each fixed step, after the every-physics-step callbacks
    Tweens,       // after timers and routines
    Animation,    // after the tweens, before the late-frame callbacks (which may adjust posed joints)
    Camera,       // after the late-frame callbacks
    FrameEnd,     // after the last destruction flush of the frame
    StepEnd,      // at the end of each fixed step, after its deferred destruction
    StepBegin,    // at the start of each fixed step, before anything of it runs
    Count
};

// A service owned by the scene and reached by type: scene.Service<PhysicsWorld>(). Services outlive
// every object of the scene, so components may use them in OnDestroy.
class SceneService {
public:
    virtual ~SceneService() = default;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- objects ---
    Object& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a template's tree at a position and rotation, optionally under a parent; awakes it at once.
    Object& Instantiate(const ObjectDesc& desc, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
    Object& Instantiate(const ObjectDesc& desc, Transform* parent = nullptr);
    // Adds a whole file's objects: every component is created first, then all are awoken in order of
    // their type's creation order, then file order.
    void Load(const std::vector<ObjectDesc>& roots);
    // After Load or Instantiate threw from a component reading its properties: which component, on which
    // object, and where the file gives it. Empty otherwise.
    const std::string& LoadFailure() const { return loadFailure_; }

    // Destruction at the end of the current step (or after `delay` seconds of scaled time).
    void Destroy(Object* object, float delay = 0.0f);
    void Destroy(Component* component);
    // Destruction now, with every callback, before returning.
    void DestroyImmediate(Object* object);
    // Destroys every object (the scene is unloaded); services stay.
    void Clear();

    Object* Get(Handle h) const { return objects_.Get(h); }
    Component* GetComponent(Handle h) const { return components_.Get(h); }

    // The earliest created active object with exactly this tag; every one of them, in creation order.
    Object* FindWithTag(std::string_view tag) const;
    std::vector<Object*> FindObjectsWithTag(std::string_view tag) const;
    // The earliest created active object with exactly this name.
    Object* Find(std::string_view name) const;
    template <class T>
    T* FindObjectOfType() const {
        for (size_t i = 0; i < components_.Capacity(); ++i)
            if (Component* c = components_.At(i); c != nullptr && c->IsActiveAndEnabled())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // Live objects in slot order.
    std::vector<Object*> Objects() const;
    // The same walk without building a list, for readers that run every frame. The callback must not
    // create or destroy objects.
    template <class Fn>
    void ForEachObject(Fn&& fn) const {
        for (size_t i = 0; i < objects_.Capacity(); ++i)
            if (Object* o = objects_.At(i)) fn(*o);
    }
    size_t ObjectCount() const { return objectCount_; }
    // Counts up whenever a component is added or destroyed or an object changes parent, so a reader may
    // keep what it looked up on an object or its ancestors for as long as the count stays the same.
    uint64_t StructureVersion() const { return structureVersion_; }
    // Which birth of a scene at this address this is, for the checks on references (0 in release builds).
    uint32_t LifeSerial() const { return lifeSerial_; }
    void NoteStructureChanged() { ++structureVersion_; }

    // --- the frame ---
    // Runs one frame of `unscaledDelta` seconds in the engine's order (see Scene.cpp).
    void Frame(float unscaledDelta);
    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }

    // Registers a service callback for a stage; called in registration order.
    void OnStage(Stage stage, std::function<void()> fn);

    // A service of type T, created (with this scene) on first use.
    template <class T>
    T& Service() {
        const std::type_index key(typeid(T));
        for (auto& s : services_)
            if (s.type == key) return static_cast<T&>(*s.service);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        services_.push_back({key, std::move(owned)});
        return ref;
    }
    template <class T>
    T* FindService() const {
        const std::type_index key(typeid(T));
        for (auto& s : services_)
            if (s.type == key) return static_cast<T*>(s.service.get());
        return nullptr;
    }

    // --- timers and routines (used through Component) ---
    void AddTimer(Component& owner, std::string name, float delay, float period, bool repeating);
    void CancelTimers(const Component& owner, std::string_view name, bool all);
    bool HasTimer(const Component& owner, std::string_view name) const;
    void AddRoutine(Component& owner, Routine routine);

    // FNV-1a 64 over every live object's name, active flag and world transform, in creation order.
    uint64_t StateHash() const;

    // --- used by Object and Component ---
    void RegisterComponent(Component& c, uint32_t hooks, std::type_index type);
    void OnActivityChanged(Object& root);
    void OnComponentEnabledChanged(Component& c);
    // True while Load or Instantiate builds objects: their components are awoken together once all exist.
    bool Loading() const { return loadDepth_ > 0; }
    // True while the scene is being unloaded; services may skip end-of-contact work then.
    bool Clearing() const { return clearing_; }

private:
    struct TimerRec {
        Handle owner;
        std::string name;
        double due;
        float period;
        bool repeating;
        uint64_t seq;
    };
    struct RoutineRec {
        Handle owner;
        Routine routine;
        double due;
        bool realtime;
        bool nextFrame;
        uint64_t startedFrame;
    };
    struct TimedDestroy {
        Handle object;
        double due;
    };
    struct ServiceRec {
        std::type_index type;
        std::unique_ptr<SceneService> service;
    };
    struct DispatchList {
        std::vector<Handle> items;
        bool dirty = false;
    };

    template <class Match>
    Object* FirstCreated(const Match& match) const;
    void AwakeComponent(Component& c);
    void AwakeCreated(std::vector<Component*>& created);
    void FlushStarts();
    void Dispatch(Hook hook);
    void RunTimers();
    void RunRoutines();
    void RunStage(Stage s);
    void FlushDestroyed();
    void DestroyTree(Object& object);
    void DestroyComponentNow(Component& c);
    void Compact(DispatchList& list);
    Object& Build(const ObjectDesc& desc, Transform* parent, std::vector<Component*>* created);
    void UpdateActivity(Object& object);

    SlotTable<Object> objects_;
    SlotTable<Component> components_;
    std::vector<std::unique_ptr<Object>> owned_;  // index = slot index
    size_t objectCount_ = 0;
    std::vector<Handle> pendingStart_;
    std::vector<Handle> startKeep_;
    DispatchList update_, lateUpdate_, fixedUpdate_;
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<TimerRec> timers_;
    std::vector<RoutineRec> routines_;
    std::vector<std::function<void()>> stages_[static_cast<int>(Stage::Count)];
    std::vector<ServiceRec> services_;
    Time time_;
    int loadDepth_ = 0;
    uint64_t timerSeq_ = 0;
    uint64_t creationSeq_ = 0;
    uint64_t structureVersion_ = 1;
    bool clearing_ = false;
    std::string loadFailure_;
    uint32_t lifeSerial_ = 0;
};

}  // namespace engine
