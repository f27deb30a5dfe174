// The one UI controller: opens and closes the screen's sections with tweens and follows the session
// through main menu, game screen and end panels.
#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/UIEnums.h"

#include "engine/core/Object.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class SceneManager;
class LevelManager;
class AnimationManager;
namespace Managers {
class AudioManager;
}

// Where a saved level sits in the levels strip: its box (1 to 5) and the number of levels before its group.
struct LevelStrip {
    int current = 1;
    int base = 0;
};
LevelStrip LevelStripFor(int savedLevel);

class GUIManager : public engine::Component {
public:
    // --- names of the UI tree ---
    static constexpr const char* SafeAreaObjName = "SafeArea";
    static constexpr const char* DimObjBgName = "DIMBg";
    static constexpr const char* ControllerUiObjName = "ControllerSection";
    static constexpr const char* LevelsSectionObjName = "LevelsSection";
    static constexpr const char* LevelProgressSectionObjName = "CurrentLevelProgress";
    static constexpr const char* CollectibleUiObjName = "CollectibleSection";
    static constexpr const char* LevelSuccessSectionUiObjName = "LevelSuccessSection";
    static constexpr const char* LevelFailedSectionUiObjName = "LevelFailedSection";
    static constexpr const char* PopUpTextObjName = "PopUpText";
    static constexpr const char* MenuNoticeObjName = "MenuNotice";

    // --- screen transitions and the dim background ---
    static constexpr float DimDuration = 0.25f;
    static constexpr float DimAmount = 0.5f;
    static constexpr float TransitionDelay = 0.25f;
    static constexpr float ShortTransitionDelay = 0.1f;

    // --- levels strip ---
    static constexpr int LevelCount = 5;
    static constexpr int KeyLevelsDivider = 2;
    static constexpr bool BossLevelActive = true;
    static constexpr bool KeysLevelsActive = true;
    static constexpr float LevelsAnimDuration = 0.25f;

    // --- drag hint and progress section ---
    static constexpr UI::ControllerType ControllerType = UI::ControllerType::DragSideWays;
    static constexpr UI::GameType GameType = UI::GameType::Normal;
    static constexpr float ControllSectionFadeInDuration = 0.5f;
    static constexpr float ControllerUiFingerSpeed = 1.0f;
    static constexpr const char* ControllerUiTitle = "DRAG TO MOVE";

    // --- coin counter ---
    static constexpr int MaxIconAmount = 20;
    static constexpr float DefaultCollectibleSpreadFactor = -200.0f;

    // --- end panels ---
    static constexpr int RewardedCoinMultiplier = 4;
    static constexpr float NonRewardedButtonDelay = 1.5f;
    static constexpr float UiNotSpecificAnimDuration = 0.5f;

    GUIManager();
    ~GUIManager() override;

    void Awake() override;   // wires the UI tree, the managers it needs on creation and the buttons
    void Start() override;   // finds the session's managers and asks for the main menu
    void Update() override;  // developer keyboard shortcuts, when enabled
    // J pops a praise text, K plays the coin sound, G opens the main menu, H the level's screen. They can
    // leave the game in a state no player reaches, so only developers turn them on.
    void EnableDeveloperKeys(bool on = true) { developerKeys = on; }
    void OnDestroy() override;

    // --- screens (UI states and transitions) ---
    // Starts the transition to `uiState`; dropped while a section is opening. The two floats are read
    // only by SucessLevel. Throws std::out_of_range naming "uiState" for Preload or a foreign value.
    void SetUIState(UI::UIState uiState, bool delayBeforeTransition = true,
                    float levelCoinCollectedAmount = 0.0f, float gainedMultiplier = 1.0f);
    void LevelSuccessButtons(UI::ButtonType buttonType);
    void LevelFailButtons(UI::ButtonType buttonType);
    // Fades the dimming panel in, then runs doOnComplete, unless this UI is gone by then.
    void DoDimBg(std::function<void()> doOnComplete);
    void KillDimBg();
    void SetPlayer(engine::Transform& player);

    engine::Slider* LevelProgressBar() const;
    void SetLevelProgressBar(engine::Slider* slider);

    // --- levels strip ---
    void InitLevelsSection();
    void KillLevelsSection();

    // --- drag hint and progress section ---
    void InitControlsSection();
    void KillControlsSection();
    // Rewinds and stops every tween with this tag (the tween pool is the scene's, hence a member).
    void KillObjAnimLoop(std::string_view animName);
    void InitLevelProgressSection();
    void KillLevelProgressSection();
    void UpdateRacingPos(int playerPos);

    // --- coin counter and texts ---
    void InitCollectibleSection();
    void KillCollectibleSection();
    void ResetCoinNumerator(int amount = 0);
    void AddCollectibleToUI(int amountToAdd = 1, float iconSpreadFactor = DefaultCollectibleSpreadFactor,
                            float animSpeedMultiplier = 1.0f, bool textActive = true,
                            bool centerPlayer = true, glm::vec3 fromPosition = glm::vec3(0.0f));
    void CollectibleUpdatedAnim();
    // No text picks one of the praise texts at random.
    void PopText(std::optional<std::string> popText = std::nullopt, const std::string& textColor = "#FFFFFF");
    void AddFloatingText(float amountToAdd, float textAnimDuration, glm::vec3 textStartPos);
    void FloatingTextComplete();

    // --- end panels ---
    void InitLevelSuccessSectionUi(float levelCoinCollectedAmount, float gainedMultiplier);
    void InitLevelFailedSectionUi();
    void KillLevelSuccessSectionUi();
    void KillLevelFailedSectionUi();

    // Class-wide flags: the transition guard and the floating amount text.
    static bool IsTransition() { return _isTransition; }
    static bool FloatingTextOnGoing() { return _floatingTextOnGoing; }
    bool ButtonState() const { return _buttonState; }

    // Told every time guiActiveState changes (traces and bots listen here).
    void SetStateListener(std::function<void(UI::UIState)> listener) { stateListener = std::move(listener); }

    // The saved level and coin total, read at every transition that passes the guard.
    int CurrentLevel = 1;
    int CurrentCoinAmount = 0;
    // The screen whose opening has finished; written only by the openings' completions.
    UI::UIState guiActiveState = UI::UIState::Preload;

private:
    bool developerKeys = false;
    // Both panels' buttons: bank the coins, record the result, back to the main menu; once per panel.
    void EndLevelFromPanel(UI::ButtonType buttonType, void (LevelManager::*recordResult)());
    engine::Object* SafeArea() const;
    engine::Object* Child(engine::Object& parent, std::string_view name) const;
    void ShowPanelButtons(engine::Object& panel);
    // Where the ball is on screen (pixels, z the depth); the screen centre when there is no ball or camera.
    glm::vec3 PlayerScreenPosition();
    void SetGuiActiveState(UI::UIState state);
    // The line about a problem (MenuNotice), shown on the main menu only and only when there is one.
    void ShowMenuNotice(bool onMainMenu);

    engine::Ref<LevelManager> levelManager;
    engine::Ref<SceneManager> sceneManager;
    engine::Ref<Managers::AudioManager> audioManager;
    engine::Ref<Managers::AudioManager> _audioManager;
    engine::Ref<AnimationManager> _animManager;
    engine::ObjectRef _mainCamera;
    engine::ObjectRef _playerTransform;

    std::array<std::string, 4> _successTexts;
    std::array<std::string, 3> _failTexts;

    static inline bool _isTransition = false;
    static inline bool _floatingTextOnGoing = false;
    bool _buttonState = false;

    engine::Ref<engine::Text> _popupText;
    engine::Ref<engine::Text> _menuNotice;
    engine::Ref<engine::Button> _rewardedSuccessButton, _normalSuccessButton;
    engine::Ref<engine::Button> _rewardedFailButton, _normalFailButton;
    engine::ObjectRef _safeArea;
    engine::ObjectRef _levelSuccessSectionUi, _levelFailedSectionUi;
    engine::ObjectRef _levelProgressSectionUi;
    engine::Ref<engine::Slider> _levelProgressBar;
    engine::ObjectRef _collectibleUi, _collectibleUiBg, _collectibleUiText, _collectibleUiIcon;
    engine::ObjectRef _controllerUi;
    engine::ObjectRef _levelsSectionUi;
    std::shared_ptr<const engine::Sprite> _levelCompletedSprite, _levelNextSprite, _levelCurrentSprite;
    engine::ObjectRef _dimBgPanel;
    std::function<void(UI::UIState)> stateListener;
};
