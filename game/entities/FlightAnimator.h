// The animator a pick-up switches off when it starts flying, looked up on the object or a child.
#pragma once

namespace engine {
class Component;
class Object;
}  // namespace engine

// The first animator on the object or among its descendants, or null when it has none.
engine::Component* FindFlightAnimator(const engine::Object& object);
