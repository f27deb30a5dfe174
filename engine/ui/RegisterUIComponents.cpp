/*
 * Connects the UI to the engine's registries: component types with the property names they read, a
 * font loader, and overlays for the renderer. The calls only store types and callbacks; fonts are
 * built and the UI is drawn when those callbacks run.
 */
#include "engine/ui/RegisterUIComponents.h"

#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/RegisterRenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/WorldText.h"

namespace engine {

void RegisterUIComponents() {
    static bool done = false;
    // The flag is set before the work, so a repeated call registers nothing twice. It is a plain
    // bool, so first calls must not come from several threads at once.
    if (done) return;
    done = true;
    RegisterRenderComponents();  // sprites and images come from there
    // what every drawn widget reads, beside its own properties
    const PropertyNames graphic{"color", "raycastTarget"};
    // rectangles are placed before anything reads a widget's position on creation
    ComponentRegistry::Register<RectTransform>(
        "RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"}, -900);
    // One above the rectangles' order, so a canvas comes just after them.
    ComponentRegistry::Register<Canvas>("Canvas", {"referenceWidth", "sortingOrder"}, -899);
    ComponentRegistry::Register<Image>("Image", graphic.With({"sprite", "preserveAspect"}));
    ComponentRegistry::Register<Text>(
        "Text", graphic.With({"fontSize", "lineSpacing", "outlineColor", "outlineWidth", "shadowColor",
                              "shadowOffset", "minFontSize", "text", "bestFit", "alignment", "font"}));
    ComponentRegistry::Register<Button>("Button", {"pressedColor", "disabledColor", "interactable"});
    ComponentRegistry::Register<Slider>("Slider", {"minValue", "maxValue", "value", "wholeNumbers", "fill"});
    ComponentRegistry::Register<WorldText>(
        "WorldText", {"text", "height", "color", "outlineColor", "outlineWidth", "font"});
    // The path serves only to name the file in Font's errors; bytes it cannot use make the
    // constructor throw.
    Resources::RegisterLoader<Font>(".ttf", [](const std::filesystem::path& f, const std::string& b) {
        return std::make_shared<Font>(f, b);
    });
    // Labels standing in the scene go under the screen's UI.
    AddWorldTextOverlay();
    // Captures nothing and looks the UISystem up in the scene it is given, so one registration
    // serves every scene; a scene without one draws no UI.
    Renderer::AddOverlay("UI", [](Scene& scene, Renderer& renderer, glm::ivec2 size) {
        if (UISystem* ui = scene.FindService<UISystem>()) ui->Draw(renderer, size);
    });
}

}  // namespace engine
