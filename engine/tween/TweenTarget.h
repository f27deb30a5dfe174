// What a tween works on or belongs to: a scene object or a component, held by generational handle so a
// tween can tell when it is gone.
#pragma once

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"

namespace engine {

class Transform;

class TweenTarget {
public:
    enum class Kind : uint8_t { None, Object, Component };

    TweenTarget() = default;
    // Implicit, so that any of these can be passed where a target or an owner is asked for. An object and
    // its transform name the same target: the one transform tweens use.
    TweenTarget(const Object* object);               // NOLINT
    TweenTarget(const Object& object);               // NOLINT
    TweenTarget(const Transform& transform);         // NOLINT
    TweenTarget(const Component* component);         // NOLINT
    TweenTarget(const Component& component);         // NOLINT
    TweenTarget(const ObjectRef& object);            // NOLINT
    TweenTarget(const ComponentRefBase& component);  // NOLINT

    Kind GetKind() const { return kind_; }
    Handle GetHandle() const { return handle_; }
    bool Empty() const { return kind_ == Kind::None; }
    // True while what it names exists in the scene (an empty target is always alive: it owns nothing).
    bool Alive(const Scene& scene) const;
    Object* GetObject(const Scene& scene) const;
    Component* GetComponent(const Scene& scene) const;

    bool operator==(const TweenTarget&) const = default;

private:
    Handle handle_;
    Kind kind_ = Kind::None;
};

}  // namespace engine
