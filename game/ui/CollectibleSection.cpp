// The coin counter with its flying coin icons, the pop text and the floating amount text.
#include <algorithm>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/fx/AudioManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UITweens.h"

namespace {
constexpr float CounterFadeDuration = 0.5f;
constexpr float IconRise = 100.0f;  // the icons burst around a point this far above the start
constexpr const char* PopTextSeqId = "popTextSeq";
constexpr const char* PopTextOutroId = "popTextOutro";
constexpr const char* FloatIntroId = "FloatIntro";
constexpr const char* FloatOutroId = "FloatOutro";
constexpr const char* FloatingTextCompleteName = "FloatingTextComplete";
constexpr float FloatingTextHold = 1.75f;
}  // namespace

// Opens the counter only if it is closed. An open one keeps its number, and changing that number
// is then the job of ResetCoinNumerator.
void GUIManager::InitCollectibleSection() {
    engine::Object& section = *_collectibleUi.Get();
    if (section.ActiveSelf()) return;
    section.SetActive(true);
    engine::Text& number = uitweens::TextOn(*_collectibleUiText.Get());
    number.SetText(std::to_string(CurrentCoinAmount));
    uitweens::Fade(*_collectibleUiBg.Get(), 1.0f, CounterFadeDuration);
    uitweens::Fade(*_collectibleUiIcon.Get(), 1.0f, CounterFadeDuration);
    uitweens::FadeText(number, 1.0f, CounterFadeDuration);
}

// Fades the three parts out over half a second. The section object stays active until the number's
// fade ends, because hiding it at once would cut the fades short.
void GUIManager::KillCollectibleSection() {
    engine::Object& section = *_collectibleUi.Get();
    if (!section.ActiveSelf()) return;
    uitweens::Fade(*_collectibleUiBg.Get(), 0.0f, CounterFadeDuration);
    uitweens::Fade(*_collectibleUiIcon.Get(), 0.0f, CounterFadeDuration);
    engine::ObjectRef sectionRef = &section;
    uitweens::FadeText(uitweens::TextOn(*_collectibleUiText.Get()), 0.0f, CounterFadeDuration)
        .OnComplete(sectionRef, [sectionRef] { sectionRef->SetActive(false); });
}

// Works on an open counter only. The running count is completed before the write, or its next step
// would overwrite the new number.
void GUIManager::ResetCoinNumerator(int amount) {
    if (!_collectibleUi->ActiveSelf()) return;
    engine::Text& number = uitweens::TextOn(*_collectibleUiText.Get());
    engine::Tweens::Complete(GetScene(), number);
    number.SetText(std::to_string(amount));
}

glm::vec3 GUIManager::PlayerScreenPosition() {
    // Searched by tag only while the reference is empty, so a player handed over through SetPlayer
    // or found earlier is kept.
    if (!_playerTransform) _playerTransform = GetScene().FindWithTag("Player");
    engine::Camera* camera = _mainCamera ? _mainCamera->GetComponent<engine::Camera>() : nullptr;
    if (!_playerTransform || camera == nullptr) {
        // Nothing to start from: the flight starts at the middle of the screen.
        const engine::PixelRect r = uitweens::CanvasRect(GetObject());
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f};
    }
    return camera->WorldToScreenPoint(_playerTransform->GetTransform().Position());
}

// Adds a gain to the counter and sends icons to it in two legs: a burst around the start, then the
// flight to the counter's icon. With centerPlayer set, fromPosition is overwritten, so a caller
// with its own start point must pass false.
void GUIManager::AddCollectibleToUI(int amountToAdd, float iconSpreadFactor, float animSpeedMultiplier,
                                    bool /*textActive*/, bool centerPlayer, glm::vec3 fromPosition) {
    engine::Scene& scene = GetScene();
    engine::Object& iconTemplate = *_collectibleUiIcon.Get();
    engine::Text& number = uitweens::TextOn(*_collectibleUiText.Get());

    if (centerPlayer) fromPosition = PlayerScreenPosition();

    _audioManager->Play(Managers::SoundEffect::CoinCollect, 1.0f, 1.0f);

    // A count still running jumps to its end first, so successive gains add up.
    engine::Tweens::Complete(scene, number);
    // The number on display is the running total, not CurrentCoinAmount: a counter showing 45 with
    // a gain of 3 counts from 45 to 48.
    const int current = uitweens::ParseWhole(number.GetText(), "the coin counter");
    // The count waits as long as it runs. At speed 1 it goes from 0.75 to 1.5 seconds, the same
    // span in which the icons land, since each flies two legs of 0.375 to 0.75 seconds. The
    // multiplier is a divisor, so it must not be 0.
    const float countTime = 0.75f / animSpeedMultiplier;
    uitweens::CountText(number, current, current + amountToAdd, countTime, false).SetDelay(countTime);

    // Caps the icons, not the gain: 50 coins send 20 icons and still add 50. Zero or a negative
    // amount sends none, though the sound and the count have already been started.
    const int icons = std::min(amountToAdd, MaxIconAmount);
    if (icons < 1) return;

    engine::RandomGenerator& random = engine::SharedRandom();
    for (int i = 0; i < icons; ++i) {
        engine::Object& copy = uitweens::CloneWidget(iconTemplate, _collectibleUi->GetTransform());
        engine::Transform& t = copy.GetTransform();
        const glm::vec3 target = iconTemplate.GetTransform().Position();
        t.SetPosition({fromPosition.x, fromPosition.y + IconRise, fromPosition.z});
        t.SetLocalScale(t.LocalScale() * 0.1f);

        // With the default spread of -200 both offsets lie between -200 and about -67, so the
        // burst goes left of the start and from 100 below it to about 33 above.
        const float dx = random.Range(iconSpreadFactor, iconSpreadFactor / 3.0f);
        const float dy = random.Range(iconSpreadFactor, iconSpreadFactor / 3.0f);
        const float time = random.Range(0.375f, 0.75f) / animSpeedMultiplier;

        engine::TweenScale(t, 0.85f, time).SetEase(engine::Ease::OutSine);
        const glm::vec3 burst{fromPosition.x + dx, fromPosition.y + IconRise + dy, fromPosition.z};
        engine::ObjectRef copyRef = &copy;
        const bool several = icons > 1;
        engine::TweenMove(t, burst, time)
            .SetEase(engine::Ease::OutSine)
            .OnComplete(copyRef, [this, copyRef, target, time, several] {
                engine::TweenMove(copyRef->GetTransform(), target, time)
                    .SetEase(engine::Ease::OutSine)
                    .OnComplete(this, [this, copyRef, several] {
                        if (several) _audioManager->Play(Managers::SoundEffect::CoinCollect, 1.0f, 1.0f);
                        CollectibleUpdatedAnim();
                        if (copyRef) GetScene().Destroy(copyRef.Get());
                    });
            });
    }
}

void GUIManager::CollectibleUpdatedAnim() {
    engine::Scene& scene = GetScene();
    for (engine::Object* o : {_collectibleUiBg.Get(), _collectibleUiIcon.Get()}) {
        engine::Transform& t = o->GetTransform();
        // Several icons can land close together. Completing the last pulse first brings the scale
        // back to rest, so the new pulse does not take a half-finished size as its end value.
        engine::Tweens::Complete(scene, t);
        engine::TweenScale(t, 1.25f, 0.25f).From();
    }
}

// Shows a text for about two seconds: half a second shrinking from 1.5 to normal size while fading
// in, one second still, half a second out. An earlier pop is replaced, not queued.
void GUIManager::PopText(std::optional<std::string> popText, const std::string& textColor) {
    engine::Scene& scene = GetScene();
    engine::Text& pop = *_popupText.Get();
    std::string text = popText ? *popText : _successTexts[engine::SharedRandom().Range(0, 4)];
    glm::vec4 color;
    // A colour that cannot be parsed becomes opaque black. Alpha given in textColor has no effect,
    // since it is set to 0 below and then faded to 1.
    if (!uitweens::ParseHtmlColor(textColor, color)) color = {0.0f, 0.0f, 0.0f, 1.0f};
    pop.SetColor(color);
    pop.SetText(std::move(text));

    engine::Tweens::Kill(scene, PopTextSeqId, false);
    // An earlier pop's fade-out must not eat into the new one.
    engine::Tweens::Kill(scene, PopTextOutroId, false);

    engine::Transform& t = pop.GetTransform();
    t.SetLocalScale(1.5f);
    glm::vec4 c = pop.Color();
    c.a = 0.0f;
    pop.SetColor(c);
    engine::Ref<engine::Text> popRef = &pop;
    engine::MakeSequence(scene)
        .SetId(PopTextSeqId)
        .Append(engine::TweenScale(t, 1.0f, 0.5f).SetEase(engine::Ease::InOutCubic))
        .Join(uitweens::FadeText(pop, 1.0f, 0.5f).SetEase(engine::Ease::InOutCubic))
        .Append(uitweens::FadeText(pop, 1.0f, 1.0f))
        .OnComplete(popRef, [popRef] {
            uitweens::FadeText(*popRef, 0.0f, 0.5f).SetId(PopTextOutroId);
            engine::TweenScale(popRef->GetTransform(), 0.0f, 0.5f).SetId(PopTextOutroId);
        });
}

// Gathers gains in one text: the first gain places it and starts its rise, later ones pulse it,
// raise the amount and renew the hold.
void GUIManager::AddFloatingText(float amountToAdd, float textAnimDuration, glm::vec3 textStartPos) {
    engine::Scene& scene = GetScene();
    engine::Object& floating = *Child(*_collectibleUi.Get(), "CollectedAmountText");
    engine::Text& text = uitweens::TextOn(floating);
    engine::Transform& t = floating.GetTransform();
    float value = 0.0f;
    if (_floatingTextOnGoing) {
        CancelInvoke(FloatingTextCompleteName);
        Invoke(FloatingTextCompleteName, FloatingTextHold);
        engine::Tweens::Complete(scene, t);
        engine::TweenScale(t, 1.35f, 0.25f).From();
        std::string shown = text.GetText();
        std::erase(shown, '+');
        // The label itself stores the sum, so it must stay readable as a number once the plus is
        // removed: "+5" gives 5, and a gain of 3 makes 8.
        value = uitweens::ParseNumber(shown, "the floating amount") + amountToAdd;
    } else {
        engine::Camera* camera = _mainCamera->GetComponent<engine::Camera>();
        const glm::vec3 screen = camera != nullptr ? camera->WorldToScreenPoint(textStartPos) : textStartPos;
        Invoke(FloatingTextCompleteName, FloatingTextHold);
        engine::Tweens::Complete(scene, t);
        engine::TweenScale(t, 1.35f, 0.25f).From();
        t.SetPosition(screen + glm::vec3(50.0f, 0.0f, 0.0f));
        engine::MakeSequence(scene)
            .SetId(FloatIntroId)
            .Append(engine::TweenMoveY(t, t.Position().y + 50.0f, textAnimDuration))
            .Join(uitweens::FadeText(text, 1.0f, textAnimDuration));
        _floatingTextOnGoing = true;
        value = amountToAdd;
    }
    std::string label = "+";
    label += uitweens::FormatFloat(value);
    text.SetText(std::move(label));
}

// Runs 1.75 seconds after the last gain. The flag is cleared only when the 0.35-second fade ends,
// so a gain more than about 2.1 seconds after the last one starts a fresh text.
void GUIManager::FloatingTextComplete() {
    engine::Object& floating = *Child(*_collectibleUi.Get(), "CollectedAmountText");
    engine::Transform& t = floating.GetTransform();
    engine::MakeSequence(GetScene())
        .SetId(FloatOutroId)
        .Append(uitweens::FadeText(uitweens::TextOn(floating), 0.0f, 0.35f))
        .Join(engine::TweenMoveY(t, t.Position().y + 50.0f, 0.35f))
        .OnComplete(this, [] { _floatingTextOnGoing = false; });
}
