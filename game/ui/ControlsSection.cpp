// The drag hint of the main menu and the level progress section of the game screen.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UITweens.h"

using uitweens::Fade;

namespace {
constexpr const char* FingerMoveId = "fingerObjMove";
constexpr const char* HintOpeningId = "controllerUiOpening";
constexpr float FingerSweepX = -85.0f;
constexpr float HintFadeOutDuration = 0.25f;
constexpr float LevelTextFadeInDuration = 0.55f;
constexpr float ProgressFadeDuration = 0.5f;
}  // namespace

void GUIManager::InitControlsSection() {
    engine::Object& hint = *_controllerUi.Get();
    if (hint.ActiveSelf()) return;
    hint.SetActive(true);

    // The finger sweeps between where the layout puts it and x = -85.
    engine::Object& finger = *Child(hint, "Finger");
    engine::TweenLocalMoveX(finger.GetTransform(), FingerSweepX, ControllerUiFingerSpeed)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetId(FingerMoveId);

    // The arrow shows first, the finger after it.
    engine::MakeSequence(GetScene())
        .Append(Fade(*Child(hint, "Arrow"), 1.0f, ControllSectionFadeInDuration))
        .Append(Fade(finger, 1.0f, ControllSectionFadeInDuration))
        .SetId(HintOpeningId);

    // The title, the drag area and its track come in with the arrow, so every opening looks the same.
    engine::Text& title = uitweens::TextOn(*Child(hint, "Text"));
    title.SetText(ControllerUiTitle);
    uitweens::FadeText(title, 1.0f, ControllSectionFadeInDuration);
    Fade(*Child(hint, "Area"), 1.0f, ControllSectionFadeInDuration);
    Fade(*Child(hint, "Infinity"), 1.0f, ControllSectionFadeInDuration);
}

void GUIManager::KillControlsSection() {
    engine::Object& hint = *_controllerUi.Get();
    if (!hint.ActiveSelf()) return;

    // An opening cut short must not bring its finger in later, or the next opening starts with it shown.
    engine::Tweens::Kill(GetScene(), HintOpeningId);
    for (const char* name : {"Infinity", "Text", "Area", "Arrow"})
        Fade(*Child(hint, name), 0.0f, HintFadeOutDuration);
    engine::ObjectRef hintRef = &hint;
    Fade(*Child(hint, "Finger"), 0.0f, HintFadeOutDuration).OnComplete(this, [this, hintRef] {
        KillObjAnimLoop(FingerMoveId);
        if (hintRef) hintRef->SetActive(false);
    });
}

void GUIManager::KillObjAnimLoop(std::string_view animName) {
    // Back to the start (delay included), then stopped there: the finger rests where its sweep began.
    engine::Tweens::Restart(GetScene(), animName);
    engine::Tweens::Kill(GetScene(), animName, false);
}

void GUIManager::InitLevelProgressSection() {
    engine::Object& section = *_levelProgressSectionUi.Get();
    if (section.ActiveSelf()) return;
    section.SetActive(true);

    engine::Text& levelText = uitweens::TextIn(*Child(section, "CurrentLevelBox"));
    engine::Slider& bar = *_levelProgressBar.Get();
    bar.SetValue(bar.MinValue());
    levelText.SetText(std::to_string(CurrentLevel));

    _isTransition = true;
    uitweens::FadeText(levelText, 1.0f, LevelTextFadeInDuration).OnComplete(this, [this] {
        _isTransition = false;
        SetGuiActiveState(UI::UIState::InGame);
    });
    section.ForEachComponentInChildren<engine::Image>(
        [](engine::Image& image) { uitweens::FadeImage(image, 1.0f, ProgressFadeDuration); });
}

void GUIManager::KillLevelProgressSection() {
    engine::Object& section = *_levelProgressSectionUi.Get();
    if (!section.ActiveSelf()) return;

    // The first text to finish hides the section.
    engine::ObjectRef sectionRef = &section;
    for (engine::Text* text : section.GetComponentsInChildren<engine::Text>())
        uitweens::FadeText(*text, 0.0f, ProgressFadeDuration).OnComplete(sectionRef, [sectionRef] {
            sectionRef->SetActive(false);
        });
    for (engine::Image* image : section.GetComponentsInChildren<engine::Image>())
        uitweens::FadeImage(*image, 0.0f, ProgressFadeDuration);
}

void GUIManager::UpdateRacingPos(int /*playerPos*/) {
    // Only the racing game type shows a position; this game is the normal type.
}
