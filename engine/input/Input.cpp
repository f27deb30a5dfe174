#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

Input::Input(Scene& scene) : scene_(scene) {
    scene_.OnStage(Stage::Input, [this] { BeginFrame(); });
}

Input::~Input() = default;

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kPointerButtons && buttonDown_[button];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kPointerButtons && buttonUp_[button];
}
bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kPointerButtons && buttonHeld_[button];
}

void Input::PushPointer(PointerAction action, glm::vec2 position, int button) {
    queue_.push_back(InputEvent::Pointer(action, position, button));
}

void Input::PushKey(Key key, bool down) {
    queue_.push_back(InputEvent::KeyEvent(key, down));
}

void Input::Play(InputScript script) {
    script_ = std::make_unique<InputScript>(std::move(script));
    scripted_.clear();
    for (const InputScript::Entry& e : script_->Entries()) scripted_.push_back(&e);
    // Frame entries and timed entries each keep their file order; at one frame a frame entry comes first.
    std::stable_sort(scripted_.begin(), scripted_.end(), [](const auto* a, const auto* b) {
        if (a->frame && b->frame) return *a->frame < *b->frame;
        if (!a->frame && !b->frame) return a->time < b->time;
        return false;
    });
    nextScripted_ = 0;
}

void Input::StartRecording(const std::filesystem::path& file) {
    record_.close();
    record_.clear();
    record_.open(file, std::ios::binary | std::ios::trunc);
    if (!record_) throw InputFileError(file.string() + ": cannot create the input record");
    record_ << "input 1\n";
    record_.flush();
}

void Input::StopRecording() {
    record_.close();
}

void Input::BeginFrame() {
    std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
    std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
    keyDown_.reset();
    keyUp_.reset();

    const Time& t = scene_.GetTime();
    applying_.clear();
    // Scripted events due by this frame first, then what was pushed since the last frame.
    if (script_ != nullptr) {
        // Entries are sorted within each kind, so collect every due one from both kinds.
        for (size_t i = nextScripted_; i < scripted_.size(); ++i) {
            const InputScript::Entry* e = scripted_[i];
            const bool due = e->frame ? *e->frame <= t.frameCount : e->time <= t.unscaledTime + kTimeEpsilon;
            if (!due) continue;
            applying_.push_back(e->event);
            scripted_[i] = nullptr;
        }
        while (nextScripted_ < scripted_.size() && scripted_[nextScripted_] == nullptr) ++nextScripted_;
        scripted_.erase(std::remove(scripted_.begin() + static_cast<std::ptrdiff_t>(nextScripted_),
                                    scripted_.end(), nullptr),
                        scripted_.end());
    }
    applying_.insert(applying_.end(), queue_.begin(), queue_.end());
    queue_.clear();

    if (record_.is_open()) record_ << FormatDeltaLine(t.frameCount, t.unscaledDeltaTime);
    for (const InputEvent& e : applying_) {
        Apply(e);
        if (record_.is_open()) record_ << FormatInputLine(t.frameCount, e);
    }
    if (record_.is_open()) record_.flush();
}

void Input::Apply(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        const auto i = static_cast<size_t>(e.key);
        if (e.key == Key::None || i >= keyHeld_.size()) return;
        if (e.down && !keyHeld_[i]) {
            keyHeld_[i] = true;
            keyDown_[i] = true;
        } else if (!e.down && keyHeld_[i]) {
            keyHeld_[i] = false;
            keyUp_[i] = true;
        }
        return;
    }
    position_ = e.position;
    if (e.button < 0 || e.button >= kPointerButtons) return;
    const int b = e.button;
    if (e.action == PointerAction::Down && !buttonHeld_[b]) {
        buttonHeld_[b] = true;
        buttonDown_[b] = true;
    } else if (e.action == PointerAction::Up && buttonHeld_[b]) {
        buttonHeld_[b] = false;
        buttonUp_[b] = true;
    }
}

}  // namespace engine
