// Finding the managers a component needs: a missing one is a fault of the scene, reported by who looked
// for what, never a null pointer to crash on later.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

// A scene that lacks an object or a component the game's code relies on.
class SceneFaultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace scenelookup {

[[noreturn]] inline void Missing(const engine::Component& who, const char* whoType, const char* what,
                                 const std::string& where) {
    throw SceneFaultError("scene fault: " + std::string(whoType) + " on \"" + who.GetObject().Name() +
                          "\" needs a " + what + " on " + where + ", and the scene has none");
}

// The T on the object tagged `tag`.
template <class T>
T& OnTagged(const engine::Component& who, const char* whoType, const char* tag, const char* typeName) {
    engine::Object* o = who.GetScene().FindWithTag(tag);
    T* c = o != nullptr ? o->GetComponent<T>() : nullptr;
    if (c == nullptr) Missing(who, whoType, typeName, "an object tagged \"" + std::string(tag) + "\"");
    return *c;
}

// The T on the object named `name`.
template <class T>
T& OnNamed(const engine::Component& who, const char* whoType, const char* name, const char* typeName) {
    engine::Object* o = who.GetScene().Find(name);
    T* c = o != nullptr ? o->GetComponent<T>() : nullptr;
    if (c == nullptr) Missing(who, whoType, typeName, "an object named \"" + std::string(name) + "\"");
    return *c;
}

}  // namespace scenelookup
