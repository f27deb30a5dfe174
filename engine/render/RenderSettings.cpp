#include "engine/render/RenderSettings.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/render/JsonMath.h"

namespace engine {

void RenderEnvironment::Load(const nlohmann::json& props) {
    props_ = props;
    // read everything now, so a bad file fails while loading rather than later
    (void)ReadOr(props_, "fogColor", glm::vec4(0), ReadColor);
    (void)ReadOr(props_, "fogStart", 0.0f, ReadFloat);
    (void)ReadOr(props_, "fogEnd", 0.0f, ReadFloat);
    if (auto it = props_.find("skybox"); it != props_.end() && it->is_string()) {
        try {
            sky_ = Resources::Load<Material>(it->get<std::string>());
        } catch (const ResourceError& e) {
            // the scene names this component and its object; the sky's own file is in e.what()
            throw std::invalid_argument("\"skybox\": " + std::string(e.what()));
        }
    }
}

void RenderEnvironment::Awake() {
    RenderSettings& s = GetScene().Service<RenderSettings>();
    if (!props_.is_object()) return;
    if (auto it = props_.find("fog"); it != props_.end() && it->is_boolean()) s.fog = it->get<bool>();
    s.fogColor = ReadOr(props_, "fogColor", s.fogColor, ReadColor);
    s.fogStartDistance = ReadOr(props_, "fogStart", s.fogStartDistance, ReadFloat);
    s.fogEndDistance = ReadOr(props_, "fogEnd", s.fogEndDistance, ReadFloat);
    if (sky_) {
        s.skybox = std::make_shared<Material>();
        s.skybox->CopyPropertiesFrom(*sky_);
    }
}

}  // namespace engine
