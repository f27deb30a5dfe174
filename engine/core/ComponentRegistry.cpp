/*
 * Keeps two process-wide tables that Register fills: one maps a type name to its factory and
 * property names, the other maps a C++ type to its creation order. Create and PropertiesOf look up
 * by name, CreationOrderOf by type. Closest ranks the declared property names by edit distance to
 * suggest one for a misspelt key.
 */
#include "engine/core/ComponentRegistry.h"

#include <algorithm>

namespace engine {

namespace {

// Edits that turn one name into the other, a swap of two neighbours counting as one.
size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // "Rnig" against "Ring" costs 1 here, where two substitutions would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// Names longer than this are not compared: a file's keys may be any length.
constexpr size_t kLongestComparedName = 64;

}  // namespace

PropertyNames::PropertyNames(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) names_.emplace_back(n);
}

PropertyNames PropertyNames::With(std::initializer_list<std::string_view> more) const {
    PropertyNames all = *this;
    for (std::string_view n : more) all.names_.emplace_back(n);
    return all;
}

bool PropertyNames::Contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string PropertyNames::Closest(std::string_view misspelt) const {
    if (misspelt.size() > kLongestComparedName) return {};
    std::string best;
    // At most one edit in three letters of the longer name; the closest wins, the first declared on a tie.
    size_t bestDistance = 0;
    for (const std::string& n : names_) {
        const size_t d = EditDistance(misspelt, n);
        // Integer division: "sped" against "speed" allows 5 / 3 = 1 edit, while names of one or
        // two letters allow none.
        const size_t allowed = std::max(misspelt.size(), n.size()) / 3;
        if (d <= allowed && (best.empty() || d < bestDistance)) {
            best = n;
            bestDistance = d;
        }
    }
    return best;
}

// Built on the first call, so a Register that runs during static initialization still finds a
// constructed map.
std::unordered_map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Entries() {
    static std::unordered_map<std::string, Entry> entries;
    return entries;
}

std::unordered_map<std::type_index, int>& ComponentRegistry::Orders() {
    static std::unordered_map<std::type_index, int> orders;
    return orders;
}

Component& ComponentRegistry::Create(std::string_view name, Object& object) {
    auto it = Entries().find(std::string(name));
    if (it == Entries().end())
        throw UnknownComponentError("unknown component type \"" + std::string(name) + "\" on object \"" +
                                    object.Name() + "\"");
    return it->second.factory(object);
}

// A type without an entry gets 0, the same as Register's default.
int ComponentRegistry::CreationOrderOf(std::type_index type) {
    auto it = Orders().find(type);
    return it == Orders().end() ? 0 : it->second;
}

// The pointer leads into the map's entry: later insertions leave it valid, but registering the
// same name again overwrites what it points at.
const PropertyNames* ComponentRegistry::PropertiesOf(std::string_view name) {
    auto it = Entries().find(std::string(name));
    return it == Entries().end() ? nullptr : &it->second.properties;
}

}  // namespace engine
