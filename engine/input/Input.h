// The input service: this frame's pointer and key state, fed by the window, a script or a replay.
#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/InputScript.h"
#include "engine/input/Key.h"

namespace engine {

// Events pushed during a frame are applied together at the start of the next frame (the Input stage),
// so the pressed and released flags hold for that whole frame. A press and release inside one frame
// read as both pressed and released this frame, and not held.
//
// Physics steps do not run on every frame, so inside a step the pressed and released flags read the
// edges that no step has seen yet, however many frames ago they came: a press on a frame without a step
// is seen by the next one, and of several steps in one frame only the first sees it. A press that comes
// after a release no step has seen reads as a fresh press, not as a release.
class Input : public SceneService {
public:
    static constexpr int kPointerButtons = 3;

    explicit Input(Scene& scene);
    ~Input() override;

    // The primary pointer is button 0 (the mouse's left button, or the first finger).
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool GetMouseButton(int button) const;
    // In game-screen pixels, origin bottom-left, x right, y up.
    glm::vec2 MousePosition() const { return position_; }
    bool GetKeyDown(Key key) const { return KeyBit(InStep() ? stepKeyDown_ : keyDown_, key); }
    bool GetKeyUp(Key key) const { return KeyBit(InStep() ? stepKeyUp_ : keyUp_, key); }
    bool GetKey(Key key) const { return KeyBit(keyHeld_, key); }

    void PushPointer(PointerAction action, glm::vec2 position, int button = 0);
    void PushKey(Key key, bool down);
    void Push(const InputEvent& e) { queue_.push_back(e); }

    // Feeds a script's events at their frames or times (replacing any script playing).
    void Play(InputScript script);
    bool Playing() const { return nextByFrame_ < byFrame_.size() || nextByTime_ < byTime_.size(); }
    // Writes every applied event and each frame's length to a file from the next frame on.
    // Throws InputFileError when the file cannot be created.
    void StartRecording(const std::filesystem::path& file);
    // Closes the record; throws InputFileError when any of it could not be written (a full disk).
    void StopRecording();

private:
    void BeginFrame();
    void Apply(const InputEvent& e);
    void ClearStepEdges();
    bool InStep() const { return scene_.GetTime().inFixedStep; }
    static bool KeyBit(const std::bitset<static_cast<size_t>(Key::Count)>& bits, Key key) {
        const auto i = static_cast<size_t>(key);
        return i < bits.size() && bits[i];
    }

    Scene& scene_;
    std::vector<InputEvent> queue_, applying_;
    glm::vec2 position_{0.0f};
    bool buttonDown_[kPointerButtons] = {};
    bool buttonUp_[kPointerButtons] = {};
    bool buttonHeld_[kPointerButtons] = {};
    std::bitset<static_cast<size_t>(Key::Count)> keyDown_, keyUp_, keyHeld_;
    // The edges since the last physics step ended.
    bool stepDown_[kPointerButtons] = {};
    bool stepUp_[kPointerButtons] = {};
    std::bitset<static_cast<size_t>(Key::Count)> stepKeyDown_, stepKeyUp_;

    std::unique_ptr<InputScript> script_;
    // The script's entries by frame and by time, each in due order (file order among equals).
    std::vector<const InputScript::Entry*> byFrame_, byTime_;
    size_t nextByFrame_ = 0, nextByTime_ = 0;

    std::ofstream record_;
    std::filesystem::path recordFile_;
    int recordError_ = 0;  // errno of the first write that failed
};

}  // namespace engine
