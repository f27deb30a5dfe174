// Builds components by type name, and holds each type's creation order and the properties files may give it.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

// Raised when a file names a component type that nobody registered.
class UnknownComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names of the properties a component type reads from a scene or template file. A file that gives a
// component any other name is at fault: a misspelt property would otherwise be ignored without a word.
class PropertyNames {
public:
    PropertyNames(std::initializer_list<std::string_view> names);
    // These names followed by `more`: a type that reads what its base reads and some of its own.
    PropertyNames With(std::initializer_list<std::string_view> more) const;

    bool Contains(std::string_view name) const;
    const std::vector<std::string>& Names() const { return names_; }
    // The declared name a misspelt one most likely meant (a letter or so off, or two swapped); empty
    // when none is that close.
    std::string Closest(std::string_view misspelt) const;

private:
    std::vector<std::string> names_;
};

class ComponentRegistry {
public:
    using Factory = std::function<Component&(Object&)>;

    // Registers T under `name`, reading `properties` from files; a lower creationOrder is created (awoken)
    // first when a file is loaded.
    template <class T>
    static void Register(const std::string& name, PropertyNames properties, int creationOrder = 0) {
        Entry e{[](Object& o) -> Component& { return o.AddComponent<T>(); }, creationOrder,
                std::move(properties)};
        Entries().insert_or_assign(name, std::move(e));
        Orders()[std::type_index(typeid(T))] = creationOrder;
    }
    // Sets the creation order of a type without a factory (components added by code).
    template <class T>
    static void SetCreationOrder(int order) {
        Orders()[std::type_index(typeid(T))] = order;
    }
    static bool Has(std::string_view name) { return Entries().count(std::string(name)) != 0; }
    // Throws UnknownComponentError for a name nobody registered.
    static Component& Create(std::string_view name, Object& object);
    static int CreationOrderOf(std::type_index type);
    // What a file may give the type registered under `name`; null when nobody registered it.
    static const PropertyNames* PropertiesOf(std::string_view name);

private:
    struct Entry {
        Factory factory;
        int order = 0;
        PropertyNames properties;
    };
    static std::unordered_map<std::string, Entry>& Entries();
    static std::unordered_map<std::type_index, int>& Orders();
};

}  // namespace engine
