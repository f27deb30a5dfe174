// The UI controller's wiring, screen transitions, dim background, panel buttons and developer shortcuts.
#include "game/ui/GUIManager.h"

#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/camera/VirtualCamera.h"  // the animation manager reads its rig inline
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/AudioManager.h"
#include "game/ui/MenuNotice.h"
#include "game/ui/UITweens.h"

namespace {

// Throws instead of returning null, so callers can bind the reference straight away and a widget
// missing from the layout stops Awake with the object's name.
template <class T>
T& WidgetOn(engine::Object& object) {
    T* c = object.GetComponent<T>();
    if (c == nullptr) throw std::runtime_error("UI tree: \"" + object.Name() + "\" lacks its widget");
    return *c;
}

}  // namespace

GUIManager::GUIManager()
    : _successTexts{"Great!", "Awesome!", "Perfect!", "Success!"},
      _failTexts{"Unlucky", "Failed", "Try Again"} {
    RegisterMethod("FloatingTextComplete", [this] { FloatingTextComplete(); });
}

GUIManager::~GUIManager() = default;

// Never returns null: a missing name throws with both names in the message, which is why callers
// dereference the result unchecked. The name must match the layout's exactly as Find expects it.
engine::Object* GUIManager::Child(engine::Object& parent, std::string_view name) const {
    engine::Transform* t = parent.GetTransform().Find(name);
    if (t == nullptr)
        throw std::runtime_error("UI tree: no \"" + std::string(name) + "\" under \"" + parent.Name() + "\"");
    return &t->GetObject();
}

engine::Object* GUIManager::SafeArea() const {
    return _safeArea.Get();
}

// The safe area has to be found first, because most sections are looked up beneath it; the popup
// text and the success and fail panels hang from the root instead. The references gathered here
// are used unchecked by the section methods, so this must finish before any screen is opened.
void GUIManager::Awake() {
    engine::Scene& scene = GetScene();
    engine::Object& root = GetObject();

    // 1. The safe-area panel holds every in-game section.
    engine::Object& safeArea = *Child(root, SafeAreaObjName);
    _safeArea = &safeArea;

    // 2. Managers needed while the UI is being built.
    _audioManager =
        &scenelookup::OnTagged<Managers::AudioManager>(*this, "GUIManager", "AudioManager", "AudioManager");
    _animManager =
        &scenelookup::OnTagged<AnimationManager>(*this, "GUIManager", "AnimationManager", "AnimationManager");
    _mainCamera = scene.FindWithTag("MainCamera");
    if (!_mainCamera) throw std::runtime_error("no object tagged \"MainCamera\" in the scene");

    // 3. The three looks of a level box.
    _levelCompletedSprite = engine::Resources::Load<engine::Sprite>("Canvas/levelCompleted");
    _levelNextSprite = engine::Resources::Load<engine::Sprite>("Canvas/levelNext");
    _levelCurrentSprite = engine::Resources::Load<engine::Sprite>("Canvas/levelCurrent");

    // 4.-7. The sections.
    _dimBgPanel = Child(safeArea, DimObjBgName);
    _controllerUi = Child(safeArea, ControllerUiObjName);
    _levelsSectionUi = Child(safeArea, LevelsSectionObjName);
    _levelSuccessSectionUi = Child(root, LevelSuccessSectionUiObjName);
    _popupText = &WidgetOn<engine::Text>(*Child(root, PopUpTextObjName));
    _menuNotice = &WidgetOn<engine::Text>(*Child(safeArea, MenuNoticeObjName));
    _levelFailedSectionUi = Child(root, LevelFailedSectionUiObjName);
    _levelProgressSectionUi = Child(safeArea, LevelProgressSectionObjName);
    _levelProgressBar = _levelProgressSectionUi->GetComponentInChildren<engine::Slider>(true);
    if (!_levelProgressBar) throw std::runtime_error("UI tree: no slider in \"CurrentLevelProgress\"");
    engine::Object& collectible = *Child(safeArea, CollectibleUiObjName);
    _collectibleUi = &collectible;
    _collectibleUiBg = Child(collectible, "CollectibleBG");
    _collectibleUiText = Child(collectible, "CollectibleText");
    _collectibleUiIcon = Child(collectible, "CollectibleIcon");

    // 8.-9. The panels' buttons.
    _rewardedSuccessButton =
        &WidgetOn<engine::Button>(*Child(*_levelSuccessSectionUi.Get(), "ButtonRewarded"));
    _normalSuccessButton = &WidgetOn<engine::Button>(*Child(*_levelSuccessSectionUi.Get(), "ButtonNormal"));
    _rewardedFailButton = &WidgetOn<engine::Button>(*Child(*_levelFailedSectionUi.Get(), "ButtonRewarded"));
    _normalFailButton = &WidgetOn<engine::Button>(*Child(*_levelFailedSectionUi.Get(), "ButtonNormal"));
    // The listeners hold a Ref and test it on each press, so a button that outlives this
    // controller does nothing instead of calling into a destroyed object.
    engine::Ref<GUIManager> self(this);
    _rewardedSuccessButton->AddListener([self] {
        if (self) self->LevelSuccessButtons(UI::ButtonType::Rewarded);
    });
    _normalSuccessButton->AddListener([self] {
        if (self) self->LevelSuccessButtons(UI::ButtonType::Normal);
    });
    _rewardedFailButton->AddListener([self] {
        if (self) self->LevelFailButtons(UI::ButtonType::Rewarded);
    });
    _normalFailButton->AddListener([self] {
        if (self) self->LevelFailButtons(UI::ButtonType::Normal);
    });
}

void GUIManager::Start() {
    levelManager = &scenelookup::OnTagged<LevelManager>(*this, "GUIManager", "LevelManager", "LevelManager");
    sceneManager = &scenelookup::OnTagged<SceneManager>(*this, "GUIManager", "SceneManager", "SceneManager");
    audioManager =
        &scenelookup::OnTagged<Managers::AudioManager>(*this, "GUIManager", "AudioManager", "AudioManager");
    // Opening the menu comes last: SetUIState relies on the animation manager and sections found
    // in Awake, and the panel buttons it leads to need the level, scene and audio managers found
    // just above.
    SetUIState(UI::UIState::MainMenu, true, 0.0f, 1.0f);
}

void GUIManager::OnDestroy() {
    // The guard and the floating-text flag belong to the class: a controller that goes away in the middle
    // of an opening must not leave the next one locked.
    _isTransition = false;
    _floatingTextOnGoing = false;
}

// The state is stored before the listener runs, so a listener that reads it back sees the new
// value. For the game screen this is called when the level text has finished fading in, not when
// SetUIState is asked for the screen.
void GUIManager::SetGuiActiveState(UI::UIState state) {
    guiActiveState = state;
    if (stateListener) stateListener(state);
}

// Closes what the old screen showed at once and opens the new one after a delay, or, for the two
// result panels, once the dim background has faded in. The coin amount and multiplier matter only
// to the success panel.
void GUIManager::SetUIState(UI::UIState uiState, bool delayBeforeTransition, float levelCoinCollectedAmount,
                            float gainedMultiplier) {
    // A request made during a transition is dropped, not queued. InitLevelProgressSection raises
    // the flag while its level text fades in, so for those 0.55 seconds a call here changes
    // nothing, not even the cached level and coins.
    if (_isTransition) return;

    PlayerPreferences& prefs = PlayerPreferences::Instance();
    // Cached before any section opens, since the delayed steps read these members when they run:
    // the progress section prints CurrentLevel and the menu's counter starts from
    // CurrentCoinAmount.
    CurrentLevel = prefs.GetLevel();
    CurrentCoinAmount = prefs.coins();

    const float delay = delayBeforeTransition ? TransitionDelay : ShortTransitionDelay;
    switch (uiState) {
        case UI::UIState::MainMenu:
            KillLevelProgressSection();
            KillLevelSuccessSectionUi();
            KillLevelFailedSectionUi();
            _animManager->RunAfterSomeTime(
                *this, delay,
                [this] {
                    ResetCoinNumerator(CurrentCoinAmount);
                    InitLevelsSection();
                    InitControlsSection();
                    InitCollectibleSection();
                    ShowMenuNotice(true);
                },
                false);
            break;
        case UI::UIState::InGame:
            ShowMenuNotice(false);
            // The counter restarts from 0 for the level, while the menu branch sets it to the
            // saved total.
            ResetCoinNumerator(0);
            KillLevelsSection();
            KillControlsSection();
            KillLevelSuccessSectionUi();
            KillLevelFailedSectionUi();
            _animManager->RunAfterSomeTime(
                *this, delay,
                [this] {
                    InitCollectibleSection();
                    InitLevelProgressSection();
                },
                false);
            break;
        case UI::UIState::FailLevel:
            // The panel is opened by the dim's completion callback, so it appears only if DoDimBg
            // accepts the request.
            DoDimBg([this] { InitLevelFailedSectionUi(); });
            break;
        case UI::UIState::SucessLevel:
            DoDimBg([this, levelCoinCollectedAmount, gainedMultiplier] {
                InitLevelSuccessSectionUi(levelCoinCollectedAmount, gainedMultiplier);
            });
            break;
        default:
            throw std::out_of_range("uiState: " + std::to_string(static_cast<int>(uiState)) +
                                    " is not a screen the UI can switch to");
    }
}

// The dim panel's active flag doubles as the guard: while it is up, a further request returns
// early and its callback is never run. The callback may be empty, in which case only the dimming
// happens.
void GUIManager::DoDimBg(std::function<void()> doOnComplete) {
    engine::Object& dim = *_dimBgPanel.Get();
    if (dim.ActiveSelf()) return;
    dim.SetActive(true);
    uitweens::Fade(dim, DimAmount, DimDuration).OnComplete(*this, [done = std::move(doOnComplete)] {
        if (done) done();
    });
}

// The panel stays active until the fade-out completes, so DoDimBg turns requests away until then.
// The callback captures its own reference to the panel rather than this controller, and checks
// that the panel still exists.
void GUIManager::KillDimBg() {
    engine::ObjectRef dim = _dimBgPanel;
    if (!dim->ActiveSelf()) return;
    uitweens::Fade(*dim.Get(), 0.0f, DimDuration).OnComplete([dim] {
        if (dim) dim->SetActive(false);
    });
}

void GUIManager::LevelSuccessButtons(UI::ButtonType buttonType) {
    EndLevelFromPanel(buttonType, &LevelManager::OnLevelSuccess);
}

void GUIManager::LevelFailButtons(UI::ButtonType buttonType) {
    EndLevelFromPanel(buttonType, &LevelManager::OnLevelFail);
}

// Shared end of both result panels; recordResult is the LevelManager method that tells success
// from failure. _buttonState lets one press through: it is lowered before anything else happens,
// so a quick second tap on either button cannot record the result twice, and it must be raised
// again before a panel accepts another press.
void GUIManager::EndLevelFromPanel(UI::ButtonType buttonType, void (LevelManager::*recordResult)()) {
    if (!_buttonState) return;
    _buttonState = false;
    if (buttonType != UI::ButtonType::Rewarded && buttonType != UI::ButtonType::Normal)
        throw std::out_of_range("buttonType: " + std::to_string(static_cast<int>(buttonType)) +
                                " is not a panel button");
    // The session ends and the result is recorded before the menu is requested, because SetUIState
    // reads the level and coins from the preferences; asked earlier, it would cache the values
    // from before the result.
    sceneManager->EndSession();
    (levelManager.Get()->*recordResult)();
    SetUIState(UI::UIState::MainMenu, true, 0.0f, 1.0f);
    audioManager->Play(Managers::UISound::Button);
}

// The text is refreshed on every call, but the object is shown only on the main menu and only when
// there is a line to show; an empty line keeps it hidden.
void GUIManager::ShowMenuNotice(bool onMainMenu) {
    const std::string& line = MenuNotice::Line();
    _menuNotice->SetText(line);
    _menuNotice->GetObject().SetActive(onMainMenu && !line.empty());
}

void GUIManager::SetPlayer(engine::Transform& player) {
    _playerTransform = &player.GetObject();
}

engine::Slider* GUIManager::LevelProgressBar() const {
    return _levelProgressBar.Get();
}

// Replaces the slider Awake found. InitLevelProgressSection dereferences it without a check, so it
// must not be null when that section next opens.
void GUIManager::SetLevelProgressBar(engine::Slider* slider) {
    _levelProgressBar = slider;
}

// Does nothing unless developerKeys is set. G and H go through SetUIState like any other request,
// so they are ignored during a transition.
void GUIManager::Update() {
    if (!developerKeys) return;
    engine::Input& input = GetScene().Service<engine::Input>();
    if (input.GetKeyDown(engine::Key::J)) PopText(std::nullopt, "#88FF00");
    if (input.GetKeyDown(engine::Key::K)) audioManager->PlayWingCollectedAudio(1.0f);
    if (input.GetKeyDown(engine::Key::G)) SetUIState(UI::UIState::MainMenu, true, 0.0f, 1.0f);
    if (input.GetKeyDown(engine::Key::H)) SetUIState(UI::UIState::InGame, true, 0.0f, 1.0f);
}
