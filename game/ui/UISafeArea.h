// Fits a canvas's "SafeArea" child into the screen's safe area and keeps it fitted as the screen changes.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

// Minimum and maximum anchors that place a child over `safeArea` on a canvas of `width` × `height` pixels.
struct SafeAreaAnchors {
    glm::vec2 min{0.0f};
    glm::vec2 max{1.0f};
};
SafeAreaAnchors AnchorsForSafeArea(const engine::PixelRect& safeArea, float width, float height);

// A list of listeners without arguments.
class SafeAreaEvent {
public:
    int Add(std::function<void()> fn);
    void Remove(int id);
    void Raise() const;
    void Clear() { listeners_.clear(); }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextId_ = 1;
};

class UISafeArea : public engine::Component {
public:
    static constexpr const char* SafeAreaObjName = "SafeArea";

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Fits "SafeArea" to the current safe area; nothing when there is no such child.
    void ApplySafeArea();

    static void OrientationChanged(const engine::Screen& screen);
    static void ResolutionChanged(const engine::Screen& screen);
    static void SafeAreaChanged(const engine::Screen& screen);

    // Raised when the orientation or the resolution has changed.
    static inline SafeAreaEvent OnResolutionOrOrientationChanged;

    // The registered instances, in the order they were created; the first one watches the screen.
    static const std::vector<engine::Ref<UISafeArea>>& Helpers() { return helpers; }
    // Forgets the recorded screen values, so the next instance records them again (a fresh run in tests).
    static void ResetScreenRecord() { screenChangeVarsInitialized = false; }

    engine::RectTransform* SafeAreaTransform() const { return safeAreaTransform.Get(); }

private:
    static inline std::vector<engine::Ref<UISafeArea>> helpers;
    static inline bool screenChangeVarsInitialized = false;
    static inline engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::Portrait;
    static inline glm::vec2 lastResolution{0.0f};
    static inline engine::PixelRect lastSafeArea;

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::RectTransform> safeAreaTransform;
};
