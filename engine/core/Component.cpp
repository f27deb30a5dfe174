/*
 * Forwards a component's requests to its object and scene, and keeps its table of named methods.
 * Timers and routines are handed to the scene together with the component, and CallMethod finds
 * the function behind a name. Whatever reaches the scene goes through object_, so it needs a
 * component already attached to an object.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}

Scene& Component::GetScene() const {
    return object_->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the scene is told, so that the scene sees the new state if it asks.
    enabled_ = enabled;
    object_->GetScene().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->ActiveInHierarchy();
}

void Component::RegisterMethod(std::string name, std::function<void()> fn) {
    for (auto& m : methods_) {
        // Registering a name again replaces its function, so names in methods_ stay unique.
        if (m.first == name) {
            m.second = std::move(fn);
            return;
        }
    }
    methods_.emplace_back(std::move(name), std::move(fn));
}

bool Component::CallMethod(std::string_view name) {
    for (auto& m : methods_) {
        if (m.first == name) {
            m.second();
            return true;
        }
    }
    return false;
}

bool Component::HasMethod(std::string_view name) const {
    for (const auto& m : methods_)
        if (m.first == name) return true;
    return false;
}

void Component::Invoke(std::string_view name, float delay) {
    // The name is copied because the caller's view may be gone when the timer fires.
    GetScene().AddTimer(*this, std::string(name), delay, 0.0f, false);
}

void Component::InvokeRepeating(std::string_view name, float firstDelay, float period) {
    GetScene().AddTimer(*this, std::string(name), firstDelay, period, true);
}

void Component::CancelInvoke(std::string_view name) {
    GetScene().CancelTimers(*this, name, false);
}

void Component::CancelInvoke() {
    GetScene().CancelTimers(*this, {}, true);
}

bool Component::IsInvoking(std::string_view name) const {
    return GetScene().HasTimer(*this, name);
}

void Component::StartRoutine(Routine routine) {
    GetScene().AddRoutine(*this, std::move(routine));
}

}  // namespace engine
