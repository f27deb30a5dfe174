// The main menu's strip of five level boxes: the group of five levels that holds the saved level.
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/GUIManager.h"

#include <cstdint>
#include "game/ui/UITweens.h"

using uitweens::Fade;

// Splits a level into its place in the strip, 1 to LevelCount, and the number of levels before the
// strip. With five boxes, level 7 gives current 2 and base 5, so the boxes show 6 to 10. Level 10
// has remainder 0, which becomes 5, and base 5 keeps it in that same strip instead of opening the
// next.
LevelStrip LevelStripFor(int savedLevel) {
    LevelStrip s;
    s.current = savedLevel % GUIManager::LevelCount == 0 ? GUIManager::LevelCount
                                                         : savedLevel % GUIManager::LevelCount;
    s.base = savedLevel - s.current;
    return s;
}

// Sets up the boxes while the strip is still inactive, then activates it and starts the remaining
// fades. The MainMenu state is reported only when the shine has faded in.
void GUIManager::InitLevelsSection() {
    engine::Object& strip = *_levelsSectionUi.Get();
    if (strip.ActiveSelf()) return;

    engine::Scene& scene = GetScene();
    const int level = CurrentLevel;
    const LevelStrip s = LevelStripFor(level);
    // Counts the boxes below the saved level and later drives the progress bar. For level 8 the
    // boxes 6 and 7 are completed, 8 is current, and 9 and 10 are still to come.
    int completed = 0;
    for (int i = 1; i <= LevelCount; ++i) {
        engine::Object& box = *Child(strip, "LevelBox" + std::to_string(i));
        engine::Image& image = uitweens::ImageOn(box);
        engine::Text& number = uitweens::TextIn(box);
        // Wide: a saved level at the top of int would overflow in the strip's last boxes.
        const int64_t boxLevel = static_cast<int64_t>(s.base) + i;
        number.SetText(std::to_string(boxLevel));
        uitweens::FadeImage(image, 1.0f, LevelsAnimDuration);
        uitweens::FadeText(number, 1.0f, LevelsAnimDuration);

        // A pulse left running by the last opening goes back to its start and stops.
        engine::Transform& t = box.GetTransform();
        // Rewind has to come before Kill, because a killed tween can no longer be rewound. The
        // scale is then set to 1 so that each box starts equal, whatever state it had last time.
        engine::Tweens::Rewind(scene, t);
        engine::Tweens::Kill(scene, t);
        t.SetLocalScale(1.0f);

        if (boxLevel < level) {
            image.SetSprite(_levelCompletedSprite);
            t.SetLocalScale(0.85f);
            ++completed;
        } else if (boxLevel > level) {
            image.SetSprite(_levelNextSprite);
        } else {
            image.SetSprite(_levelCurrentSprite);
            // Swings between 1 and 1.15, one second each way. KillLevelsSection does not stop it;
            // the next opening does, at the top of this loop.
            engine::TweenScale(t, 1.15f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
        }
        // Keys mark the boxes still ahead (or current) on every second box.
        if (KeysLevelsActive && i % KeyLevelsDivider == 0 && i >= s.current)
            Fade(*Child(strip, "Level" + std::to_string(i) + "KeyIcon"), 1.0f, LevelsAnimDuration);
    }

    // The skull fades in for every strip, but pulses only when the saved level is the strip's last
    // one and boss levels are on.
    engine::Object& skull = *Child(strip, "Level5SkullIcon");
    if (BossLevelActive && s.current == LevelCount)
        engine::TweenScale(skull.GetTransform(), 0.85f, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);

    strip.SetActive(true);

    Fade(skull, 1.0f, LevelsAnimDuration);
    engine::Object& progress = *Child(strip, "LevelProgress");
    // Each completed box is worth 20. The current box does not count, so the value runs from 0 to
    // 80; level 8, with two completed, gives 40.
    uitweens::SliderOn(progress).SetValue(20.0f * static_cast<float>(completed));

    engine::Object& shine = *Child(strip, "ShineEffect");
    // A full turn ends at the angle where it began, so with linear easing the restart every five
    // seconds shows no jump.
    engine::TweenRotate(shine.GetTransform(), {0.0f, 0.0f, -360.0f}, 5.0f, engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);

    _isTransition = true;
    Fade(shine, 1.0f, LevelsAnimDuration).OnComplete(this, [this] {
        _isTransition = false;
        SetGuiActiveState(UI::UIState::MainMenu);
    });

    engine::ObjectRef progressRef = &progress;
    // The bar grows only after the chest has faded in. Two halves of LevelsAnimDuration follow
    // each other, so both are done in about the time of the other fades.
    Fade(*Child(strip, "ChestIcon"), 1.0f, LevelsAnimDuration * 0.5f).OnComplete(progressRef, [progressRef] {
        engine::TweenScale(progressRef->GetTransform(), 1.0f, LevelsAnimDuration * 0.5f);
    });
}

void GUIManager::KillLevelsSection() {
    engine::Object& strip = *_levelsSectionUi.Get();
    if (!strip.ActiveSelf()) return;

    const float half = LevelsAnimDuration * 0.5f;
    // Kept as a pointer so that the callbacks, which run after this method returns, can copy it.
    engine::Scene* scene = &GetScene();

    engine::ObjectRef skull = Child(strip, "Level5SkullIcon");
    // May be empty, so the callback tests it before hiding the object.
    engine::ObjectRef hint = _controllerUi;
    Fade(*skull.Get(), 0.0f, half).OnComplete(skull, [scene, skull, hint] {
        // The rewind returns the skull to its starting scale before the pulse is dropped. The
        // shine below is only killed and keeps whatever angle it had reached.
        engine::Tweens::Rewind(*scene, skull->GetTransform());
        engine::Tweens::Kill(*scene, skull->GetTransform());
        if (hint) hint->SetActive(false);
    });

    engine::ObjectRef shine = Child(strip, "ShineEffect");
    Fade(*shine.Get(), 0.0f, half).OnComplete(shine, [scene, shine] {
        engine::Tweens::Kill(*scene, shine->GetTransform());
    });

    for (int i = 1; i <= LevelCount; ++i) {
        // Key icons are looked up for every box but the last, whose icon is the skull faded above.
        if (i < LevelCount) Fade(*Child(strip, "Level" + std::to_string(i) + "KeyIcon"), 0.0f, half);
        engine::Object& box = *Child(strip, "LevelBox" + std::to_string(i));
        uitweens::FadeImage(uitweens::ImageOn(box), 0.0f, half);
        uitweens::FadeText(uitweens::TextIn(box), 0.0f, half);
    }

    engine::TweenScale(Child(strip, "LevelProgress")->GetTransform(), 0.0f, LevelsAnimDuration * 0.25f);

    engine::ObjectRef stripRef = &strip;
    // The strip goes inactive after half of LevelsAnimDuration. The bar's shrink takes a quarter,
    // so it has finished by then.
    Fade(*Child(strip, "ChestIcon"), 0.0f, half).OnComplete(stripRef, [stripRef] {
        stripRef->SetActive(false);
    });
}
