// The success and failure panels that end a level.
#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UITweens.h"

using uitweens::Fade;

namespace {
// Times the first growth and also each leg of the pulse, so one full swing there and back takes
// 0.5 seconds.
constexpr float RewardedGrowDuration = 0.25f;
constexpr float RewardedGrowScale = 0.75f;
constexpr float RewardedPulseScale = 0.8f;
constexpr float NormalGrowScale = 0.65f;
constexpr float PanelFastFade = 0.25f;
constexpr float EarnedCountDuration = 0.75f;
// Added to the icon's position as read when the panel opens; the sum goes to AddCollectibleToUI.
const glm::vec3 FlightOffset{75.0f, -50.0f, 0.0f};
}  // namespace

// Only the rewarded button is started here. Both Init methods start the delayed growth of
// ButtonNormal themselves, after this call.
void GUIManager::ShowPanelButtons(engine::Object& panel) {
    // The rewarded button grows in at once and then pulses; the normal one waits before it grows in.
    engine::Transform& rewarded = Child(panel, "ButtonRewarded")->GetTransform();
    // The completion callback runs after this method has returned, so it captures a handle by
    // value and not the local reference.
    engine::ObjectRef rewardedRef = &rewarded.GetObject();
    engine::TweenScale(rewarded, RewardedGrowScale, RewardedGrowDuration)
        .OnComplete(rewardedRef, [rewardedRef] {
            // The pulse swings between 0.75, where the growth ended, and 0.8. It has no end of its
            // own: the Kill methods stop it before they shrink the button.
            engine::TweenScale(rewardedRef->GetTransform(), RewardedPulseScale, RewardedGrowDuration)
                .SetEase(engine::Ease::InOutSine)
                .SetLoops(-1, engine::LoopType::Yoyo);
        });
}

// Fills and fades in the whole panel. With 13 coins and a multiplier of 1.5, earned is 19.5: the
// count-up and the coin flight use the whole 19, while the normal button's label is formatted from
// 19.5.
void GUIManager::InitLevelSuccessSectionUi(float levelCoinCollectedAmount, float gainedMultiplier) {
    engine::Object& panel = *_levelSuccessSectionUi.Get();
    // The active flag is the guard against a second opening. The Kill method clears it only when
    // its fade ends, so a call during the fade-out is ignored too.
    if (panel.ActiveSelf()) return;
    panel.SetActive(true);

    const float earned = levelCoinCollectedAmount * gainedMultiplier;
    const int earnedWhole = static_cast<int>(std::trunc(earned));

    Fade(*Child(panel, "TitleBg"), 1.0f, UiNotSpecificAnimDuration);
    engine::Text& title = uitweens::TextOn(*Child(panel, "TitleText"));
    uitweens::FadeText(title, 1.0f, UiNotSpecificAnimDuration);
    // The index has to stay below the size, so this relies on Range leaving out its upper bound.
    title.SetText(_successTexts[engine::SharedRandom().Range(0, static_cast<int>(_successTexts.size()))]);

    engine::Text& multiplier = uitweens::TextOn(*Child(panel, "MultiplierAmountText"));
    uitweens::FadeText(multiplier, 1.0f, UiNotSpecificAnimDuration);
    multiplier.SetText(uitweens::FormatFloat(gainedMultiplier) + "x");

    engine::Object& icon = *Child(panel, "CollectibleIcon");
    // Read now and copied into the callback below, so the flight's position does not depend on
    // where the icon is when the fade ends.
    const glm::vec3 iconPos = icon.GetTransform().Position();

    engine::Text& earnedText = uitweens::TextOn(*Child(panel, "EarnedAmountText"));
    uitweens::FadeText(earnedText, 1.0f, UiNotSpecificAnimDuration);
    uitweens::CountText(earnedText, 0, earnedWhole, EarnedCountDuration, true);

    // The earned coins fly from the panel's coin into the counter once it is in.
    Fade(icon, 1.0f, PanelFastFade).OnComplete(this, [this, earnedWhole, iconPos] {
        // Gets the same whole number as the count-up above, so the amount shown and the amount
        // added agree.
        AddCollectibleToUI(earnedWhole, 100.0f, 1.0f, false, false, iconPos + FlightOffset);
    });

    engine::Object& rewarded = *Child(panel, "ButtonRewarded");
    // The rewarded labels scale both figures by the same factor: with a RewardedCoinMultiplier of
    // 2, say, a gained 1.5 is shown as 3 and 13 coins as 39.
    uitweens::TextOn(*Child(rewarded, "RewardedMultiplierAmountText"))
        .SetText(uitweens::FormatFloat(gainedMultiplier * RewardedCoinMultiplier) + "x");
    uitweens::TextOn(*Child(rewarded, "EarnedAmountTextButtonRewarded"))
        .SetText(uitweens::FormatFloat(levelCoinCollectedAmount * RewardedCoinMultiplier * gainedMultiplier));

    // Raised before the fade starts and lowered in its callback, where the buttons' flag and the
    // new screen state are set together. Until then the state still names the previous screen.
    _isTransition = true;
    Fade(*Child(panel, "ButtonBg"), 1.0f, UiNotSpecificAnimDuration).OnComplete(this, [this] {
        _isTransition = false;
        _buttonState = true;
        SetGuiActiveState(UI::UIState::SucessLevel);
    });

    ShowPanelButtons(panel);
    Fade(*Child(panel, "RewardedIcon"), 1.0f, UiNotSpecificAnimDuration);

    engine::Object& normal = *Child(panel, "ButtonNormal");
    uitweens::TextOn(*Child(normal, "NormalMultiplierAmountText"))
        .SetText(uitweens::FormatFloat(gainedMultiplier) + "x");
    uitweens::TextOn(*Child(normal, "EarnedAmountTextButtonNormal")).SetText(uitweens::FormatFloat(earned));
    // Ends at 0.65, below the rewarded button's range of 0.75 to 0.8, so the normal button stays
    // the smaller of the two.
    engine::TweenScale(normal.GetTransform(), NormalGrowScale, UiNotSpecificAnimDuration)
        .SetDelay(NonRewardedButtonDelay);
}

// Follows the success panel's sequence without any earnings: guard, activate, fade in, then report
// FailLevel once ButtonBg has faded in.
void GUIManager::InitLevelFailedSectionUi() {
    engine::Object& panel = *_levelFailedSectionUi.Get();
    if (panel.ActiveSelf()) return;
    panel.SetActive(true);

    Fade(*Child(panel, "TitleBg"), 1.0f, UiNotSpecificAnimDuration);
    engine::Text& title = uitweens::TextOn(*Child(panel, "TitleText"));
    uitweens::FadeText(title, 1.0f, UiNotSpecificAnimDuration);
    Fade(*Child(panel, "SadFace"), 1.0f, UiNotSpecificAnimDuration);
    title.SetText(_failTexts[engine::SharedRandom().Range(0, static_cast<int>(_failTexts.size()))]);

    _isTransition = true;
    Fade(*Child(panel, "ButtonBg"), 1.0f, UiNotSpecificAnimDuration).OnComplete(this, [this] {
        _isTransition = false;
        _buttonState = true;
        SetGuiActiveState(UI::UIState::FailLevel);
    });

    ShowPanelButtons(panel);
    engine::TweenScale(Child(panel, "ButtonNormal")->GetTransform(), NormalGrowScale,
                       UiNotSpecificAnimDuration)
        .SetDelay(NonRewardedButtonDelay);
}

// Starts all the fade-outs at once and returns; the panel stays active until the callback on
// TitleBg runs.
void GUIManager::KillLevelSuccessSectionUi() {
    engine::Object& panel = *_levelSuccessSectionUi.Get();
    if (!panel.ActiveSelf()) return;
    engine::Scene& scene = GetScene();

    for (const char* name :
         {"TitleText", "MultiplierAmountText", "CollectibleIcon", "ButtonBg", "RewardedIcon"})
        Fade(*Child(panel, name), 0.0f, PanelFastFade);
    Fade(*Child(panel, "EarnedAmountText"), 0.0f, UiNotSpecificAnimDuration);

    for (const char* name : {"ButtonRewarded", "ButtonNormal"}) {
        engine::Transform& button = Child(panel, name)->GetTransform();
        // The endless pulse or a growth still waiting on its delay would fight the shrink over the
        // same scale. The kill must come first, since afterwards it would stop the shrink as well.
        engine::Tweens::Kill(scene, button);
        engine::TweenScale(button, 0.0f, PanelFastFade);
    }

    engine::ObjectRef panelRef = &panel;
    // At 0.3 seconds this fade outlasts the 0.25-second fades and shrinks, so switching the panel
    // off does not cut them short.
    Fade(*Child(panel, "TitleBg"), 0.0f, 0.3f).OnComplete(panelRef, [panelRef] {
        panelRef->SetActive(false);
    });
    KillDimBg();
}

void GUIManager::KillLevelFailedSectionUi() {
    engine::Object& panel = *_levelFailedSectionUi.Get();
    if (!panel.ActiveSelf()) return;
    engine::Scene& scene = GetScene();

    for (const char* name : {"TitleBg", "TitleText", "SadFace", "ButtonBg"})
        Fade(*Child(panel, name), 0.0f, PanelFastFade);

    engine::Transform& rewarded = Child(panel, "ButtonRewarded")->GetTransform();
    engine::Tweens::Kill(scene, rewarded);
    engine::TweenScale(rewarded, 0.0f, PanelFastFade);

    engine::Transform& normal = Child(panel, "ButtonNormal")->GetTransform();
    engine::Tweens::Kill(scene, normal);
    engine::ObjectRef panelRef = &panel;
    // Here the normal button's shrink is the 0.3-second tween that outlasts the rest, so it
    // carries the deactivation; TitleBg fades with the others in 0.25.
    engine::TweenScale(normal, 0.0f, 0.3f).OnComplete(panelRef, [panelRef] { panelRef->SetActive(false); });
    KillDimBg();
}
