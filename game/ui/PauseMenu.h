// The pause menu's panel: its four buttons, their labels, and whether Resume is offered.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class PauseMenu : public engine::Component {
public:
    static constexpr const char* ResumeObjName = "Resume";
    static constexpr const char* SoundObjName = "Sound";
    static constexpr const char* AssistObjName = "Assist";
    static constexpr const char* QuitObjName = "Quit";

    void Awake() override;  // finds the buttons; a tree without one of them is an error naming it

    // Told when a button is clicked.
    std::function<void()> onResume, onSound, onAssist, onQuit;

    // Resume is offered only over a level; without it the other buttons close up towards the title.
    void ShowResume(bool shown);
    void ShowSettings(bool soundOn, bool assistOn);

    engine::Button* ResumeButton() const { return resume_.Get(); }
    engine::Button* SoundButton() const { return sound_.Get(); }
    engine::Button* AssistButton() const { return assist_.Get(); }
    engine::Button* QuitButton() const { return quit_.Get(); }
    const std::string& SoundLabel() const;
    const std::string& AssistLabel() const;

private:
    engine::Ref<engine::Button> resume_, sound_, assist_, quit_;
    engine::Ref<engine::Text> soundLabel_, assistLabel_;
    float firstY_ = 0.0f, spacing_ = 0.0f;
};
