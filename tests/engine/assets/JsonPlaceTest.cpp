// The file:line:column a JSON file gives for a value: remembered places agree with a walk from the top,
// whatever order they are asked in, for values that are there and for ones that are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"

namespace {

using nlohmann::json;

// Every value's pointer in document order, and after each array and object one member that is not there.
void Pointers(const json& v, const json::json_pointer& at, std::vector<json::json_pointer>& out) {
    out.push_back(at);
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) Pointers(v[i], at / i, out);
        out.push_back(at / v.size());
    } else if (v.is_object()) {
        for (const auto& [key, value] : v.items()) Pointers(value, at / key, out);
        out.push_back(at / "absent" / 0);
    }
}

std::string Walked(const std::string& file, const std::string& bytes, const json::json_pointer& where) {
    int line = 0, column = 0;
    engine::LineColumnOf(bytes, engine::LocateJsonPointer(bytes, where), &line, &column);
    return file + ":" + std::to_string(line) + ":" + std::to_string(column);
}

TEST(JsonPlaceTest, RememberedPlacesAgreeWithAWalkFromTheTopInAnyOrder) {
    const std::string file = "Prefabs/UI/Canvas.json";
    std::ifstream in(engine::Resources::Root() / file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<json::json_pointer> pointers;
    Pointers(engine::JsonText(file, bytes).Root(), json::json_pointer(), pointers);
    ASSERT_GT(pointers.size(), 1000u);
    std::vector<json::json_pointer> backwards(pointers.rbegin(), pointers.rend());
    for (const auto* order : {&pointers, &backwards}) {
        const engine::JsonText text(file, bytes);
        for (const json::json_pointer& p : *order) ASSERT_EQ(text.Place(p), Walked(file, bytes, p)) << p;
    }
}

}  // namespace
