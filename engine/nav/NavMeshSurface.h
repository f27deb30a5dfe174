// The scene's nav-mesh settings; builds the mesh when the scene loads and lets a key show it.
#pragma once

#include "engine/core/Component.h"
#include "engine/nav/NavMeshSettings.h"

namespace engine {

// One per scene that has agents. On creation it builds the mesh from the scene's NavMeshSource objects
// (created with the scene, since surfaces are created after every other component of a file exists);
// Build() builds it again. While the window runs, the debug key (N) shows or hides the polygons.
class NavMeshSurface : public Component {
public:
    const NavMeshSettings& Settings() const { return settings_; }
    void SetSettings(const NavMeshSettings& settings) { settings_ = settings; }
    // Throws NavBuildError.
    void Build();

    void Awake() override;
    void Update() override;
    // Reads the settings (see NavMeshSettings::FromJson); bad values are an error naming the property.
    void Load(const nlohmann::json& props) override;

private:
    NavMeshSettings settings_;
};

}  // namespace engine
