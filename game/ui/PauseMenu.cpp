/*
 * Binds the four buttons of the pause panel to callbacks and lays them out in a column. Awake must
 * run first: it finds the buttons and labels, connects the clicks, and measures the column's top
 * and step, which ShowResume later uses to place the buttons again. A missing child, button or
 * label throws in Awake, while the later methods skip a button or label whose handle has become
 * empty.
 */
#include "game/ui/PauseMenu.h"

#include <stdexcept>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace {
engine::Object& Child(engine::Object& parent, const char* name) {
    engine::Transform* t = parent.GetTransform().Find(name);
    if (t == nullptr)
        throw std::runtime_error("pause menu: no \"" + std::string(name) + "\" under \"" + parent.Name() +
                                 "\"");
    return t->GetObject();
}

engine::Button& ButtonOf(engine::Object& o) {
    auto* b = o.GetComponent<engine::Button>();
    if (b == nullptr) throw std::runtime_error("pause menu: \"" + o.Name() + "\" has no button");
    return *b;
}

engine::Text& LabelOf(engine::Object& button) {
    auto* t = button.GetComponentInChildren<engine::Text>(true);
    if (t == nullptr) throw std::runtime_error("pause menu: \"" + button.Name() + "\" has no label");
    return *t;
}

// The listener keeps a reference to the slot and not a copy of its function, so a handler assigned
// after Awake still works and an empty one ignores the click. The slot must therefore live as long
// as the listener can be called.
void Listen(engine::Button& b, std::function<void()>& slot) {
    b.AddListener([&slot] {
        if (slot) slot();
    });
}

// Gives the label getters something to return by reference when there is no text object; a local
// string would be gone by then.
const std::string kNoLabel;
}  // namespace

void PauseMenu::Awake() {
    engine::Object& root = GetObject();
    engine::Object& resume = Child(root, ResumeObjName);
    engine::Object& sound = Child(root, SoundObjName);
    engine::Object& assist = Child(root, AssistObjName);
    engine::Object& quit = Child(root, QuitObjName);
    resume_ = &ButtonOf(resume);
    sound_ = &ButtonOf(sound);
    assist_ = &ButtonOf(assist);
    quit_ = &ButtonOf(quit);
    soundLabel_ = &LabelOf(sound);
    assistLabel_ = &LabelOf(assist);
    Listen(*resume_, onResume);
    Listen(*sound_, onSound);
    Listen(*assist_, onAssist);
    Listen(*quit_, onQuit);
    // the buttons stand in a column at even steps, Resume on top
    auto* top = resume.GetComponent<engine::RectTransform>();
    auto* next = sound.GetComponent<engine::RectTransform>();
    if (top != nullptr && next != nullptr) {
        // Resume at 90 and Sound at 30 give a step of 60. The step is positive when the column
        // runs downwards, and ShowResume subtracts it for each button.
        firstY_ = top->AnchoredPosition().y;
        spacing_ = firstY_ - next->AnchoredPosition().y;
    }
}

// With the top at 90 and a step of 60, the three other buttons stand at 30, -30 and -90 under
// Resume. Without it they stand at 60, 0 and -60, so the middle stays at 0. Positions are computed
// from the values measured in Awake, so repeated calls do not drift.
void PauseMenu::ShowResume(bool shown) {
    engine::Button* resume = resume_.Get();
    if (resume == nullptr) return;
    resume->GetObject().SetActive(shown);
    // without Resume the column closes up around the same middle
    const float start = shown ? firstY_ : firstY_ - spacing_ * 0.5f;
    float y = start - (shown ? spacing_ : 0.0f);
    for (engine::Button* b : {sound_.Get(), assist_.Get(), quit_.Get()}) {
        // A missing button takes up no step, so the ones after it move up.
        if (b == nullptr) continue;
        if (auto* r = b->GetObject().GetComponent<engine::RectTransform>())
            r->SetAnchoredPosition({r->AnchoredPosition().x, y});
        y -= spacing_;
    }
}

void PauseMenu::ShowSettings(bool soundOn, bool assistOn) {
    if (engine::Text* t = soundLabel_.Get()) t->SetText(soundOn ? "SOUND: ON" : "SOUND: OFF");
    if (engine::Text* t = assistLabel_.Get()) t->SetText(assistOn ? "COLOUR-BLIND: ON" : "COLOUR-BLIND: OFF");
}

const std::string& PauseMenu::SoundLabel() const {
    engine::Text* t = soundLabel_.Get();
    return t != nullptr ? t->GetText() : kNoLabel;
}

const std::string& PauseMenu::AssistLabel() const {
    engine::Text* t = assistLabel_.Get();
    return t != nullptr ? t->GetText() : kNoLabel;
}
