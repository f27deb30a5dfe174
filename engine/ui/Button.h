// A pressable widget: listeners run when a press that began on it is released on it; shows a pressed look.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;

class Button : public Component {
public:
    // {"interactable":true, "pressedColor":[…], "disabledColor":[…], "pressedScale":0.95}
    void Load(const nlohmann::json& props) override;
    void Awake() override;
    void OnDisable() override { SetPressed(false); }

    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool Pressed() const { return pressed_; }

    // Tints applied to the target graphic (the image on the same object, unless set).
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void SetTargetGraphic(Graphic* g) { target_ = g; }

    // Called by the UI's pointer handling.
    void SetPressed(bool pressed);
    // Runs the listeners once, in the order they were added; a listener may add or remove listeners.
    void Click();

private:
    void ApplyLook();
    std::vector<std::function<void()>> listeners_;
    Ref<Graphic> target_;
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine
