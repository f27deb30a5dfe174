/*
 * Fits a child rectangle to the part of the screen that is free to use, by turning that area into
 * anchors. Each instance enters itself in helpers and fits itself once in Awake. After that only
 * the first one in the list polls the screen in Update: a changed safe area refits every listed
 * instance, while a changed orientation or resolution raises an event for listeners.
 */
#include "game/ui/UISafeArea.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

// Expresses the area as fractions of the given size. An area at (0, 100) measuring 1000 by 1800 in
// 1000 by 2000 pixels gives min (0, 0.05) and max (1, 0.95). Width and height must not be zero.
SafeAreaAnchors AnchorsForSafeArea(const engine::PixelRect& s, float width, float height) {
    SafeAreaAnchors a;
    a.min = {s.x / width, s.y / height};
    a.max = {(s.x + s.width) / width, (s.y + s.height) / height};
    return a;
}

// Stores the listener under the current id and returns that same id, then moves on. Removing a
// listener does not free its number for reuse.
int SafeAreaEvent::Add(std::function<void()> fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
}

void SafeAreaEvent::Remove(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void SafeAreaEvent::Raise() const {
    // A listener may add or remove listeners; walk a copy.
    const auto listeners = listeners_;
    // Because of the copy, a listener removed during this pass is still called in it, and one
    // added has to wait for the next Raise.
    for (const auto& l : listeners)
        if (l.second) l.second();
}

void UISafeArea::Awake() {
    const engine::Ref<UISafeArea> self(this);
    // Keeps an instance from being listed twice.
    if (std::find(helpers.begin(), helpers.end(), self) == helpers.end()) helpers.push_back(self);

    canvas = GetComponent<engine::Canvas>();
    if (engine::Transform* child = GetTransform().Find(SafeAreaObjName))
        safeAreaTransform = child->GetObject().GetComponent<engine::RectTransform>();

    // Only the first instance records the starting values. A later one overwriting them could hide
    // a change that Update has not yet noticed.
    if (!screenChangeVarsInitialized) {
        const engine::Screen& screen = GetScene().Service<engine::Screen>();
        lastOrientation = screen.Orientation();
        lastResolution = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
        lastSafeArea = screen.SafeArea();
        screenChangeVarsInitialized = true;
    }
    // Comes last because it needs the canvas and the child found above.
    ApplySafeArea();
}

// Without a fitting child there is nothing to do and it returns quietly; a child without a canvas
// is a setup error and throws, since the canvas supplies the size to divide by.
void UISafeArea::ApplySafeArea() {
    engine::RectTransform* target = safeAreaTransform.Get();
    if (target == nullptr) return;
    if (!canvas)
        throw std::runtime_error("\"" + GetObject().Name() + "\" fits a safe area but has no canvas");
    const engine::PixelRect safe = GetScene().Service<engine::Screen>().SafeArea();
    const engine::PixelRect pixels = canvas->PixelRectangle();
    const SafeAreaAnchors a = AnchorsForSafeArea(safe, pixels.width, pixels.height);
    target->SetAnchorMin(a.min);
    target->SetAnchorMax(a.max);
}

void UISafeArea::Update() {
    // Limits the polling to one instance, so a change is handled once and not once per instance.
    if (helpers.empty() || helpers.front().Get() != this) return;
    const engine::Screen& screen = GetScene().Service<engine::Screen>();
    // Tested before the resolution on purpose: OrientationChanged also stores the new width and
    // height, so a rotation that swaps them does not raise the same event again below.
    if (screen.IsMobilePlatform() && screen.Orientation() != lastOrientation) OrientationChanged(screen);
    if (screen.SafeArea() != lastSafeArea) SafeAreaChanged(screen);
    if (static_cast<float>(screen.Width()) != lastResolution.x ||
        static_cast<float>(screen.Height()) != lastResolution.y)
        ResolutionChanged(screen);
}

void UISafeArea::OnDestroy() {
    const engine::Ref<UISafeArea> self(this);
    // Also drops handles that have become empty. If the polling instance leaves, the next one in
    // the list takes over.
    std::erase_if(helpers, [&](const engine::Ref<UISafeArea>& h) { return h == self || !h; });
}

void UISafeArea::OrientationChanged(const engine::Screen& screen) {
    lastOrientation = screen.Orientation();
    lastResolution = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    OnResolutionOrOrientationChanged.Raise();
}

void UISafeArea::ResolutionChanged(const engine::Screen& screen) {
    lastResolution = {static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
    OnResolutionOrOrientationChanged.Raise();
}

void UISafeArea::SafeAreaChanged(const engine::Screen& screen) {
    // Stored before the refit, so the next Update does not see the same change again.
    lastSafeArea = screen.SafeArea();
    // Refitting may not add or remove instances, but walk a copy all the same.
    const auto all = helpers;
    for (const engine::Ref<UISafeArea>& h : all)
        if (UISafeArea* instance = h.Get()) instance->ApplySafeArea();
}
