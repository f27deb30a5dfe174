/*
 * Ties a scene object to the NavWorld service: Load stores the settings, Awake builds the mesh
 * with them and Update toggles the debug view. Load has to run before Awake for its values to
 * count in that first build.
 */
#include "engine/nav/NavMeshSurface.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/nav/NavWorld.h"

namespace engine {

void NavMeshSurface::Build() {
    GetScene().Service<NavWorld>().Build(settings_);
}

void NavMeshSurface::Awake() {
    // Any failure is rethrown as a plain runtime_error, so the object's name is added but the
    // NavBuildError type is lost.
    try {
        Build();
    } catch (const std::exception& e) {
        throw std::runtime_error("NavMeshSurface on \"" + GetObject().Name() + "\": " + e.what());
    }
}

void NavMeshSurface::Update() {
    // Only read the keys when something feeds them; the surface must not create the input service.
    if (auto* input = GetScene().FindService<Input>(); input != nullptr && input->GetKeyDown(Key::N)) {
        NavWorld& nav = GetScene().Service<NavWorld>();
        nav.SetShowDebug(!nav.ShowDebug());
    }
}

void NavMeshSurface::Load(const nlohmann::json& props) {
    try {
        // FromJson throws before the assignment, so bad values leave the earlier settings
        // untouched.
        settings_ = NavMeshSettings::FromJson(props);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(std::string("NavMeshSurface: ") + e.what());
    }
}

}  // namespace engine
