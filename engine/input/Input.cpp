/*
 * Turns scripted and pushed events into pointer, button and key state that changes at one point of
 * the frame. Pushes wait in a queue until BeginFrame, at Stage::Input, applies them after the
 * script's due events and copies both to an open record. Press and release edges are kept twice:
 * one set lasts a frame, the other until a fixed step ends.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {
// Absorbs rounding in the summed clock: at 0.9999999999 an event set for 1.0 is already due.
constexpr double kTimeEpsilon = 1e-9;
}

Input::Input(Scene& scene) : scene_(scene) {
    // Both callbacks hold this, and Scene has no call to remove them, so the object must stay at
    // its address while frames run.
    scene_.OnStage(Stage::Input, [this] { BeginFrame(); });
    scene_.OnStage(Stage::StepEnd, [this] { ClearStepEdges(); });
}

Input::~Input() = default;

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kPointerButtons && (InStep() ? stepDown_ : buttonDown_)[button];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kPointerButtons && (InStep() ? stepUp_ : buttonUp_)[button];
}

// With several steps in a frame, the first alone sees an edge. With 0.01 s frames and 0.02 s
// steps, a press in a frame without a step waits for the next frame's step.
void Input::ClearStepEdges() {
    std::fill(std::begin(stepDown_), std::end(stepDown_), false);
    std::fill(std::begin(stepUp_), std::end(stepUp_), false);
    stepKeyDown_.reset();
    stepKeyUp_.reset();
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
    byFrame_.clear();
    byTime_.clear();
    // The lists point into script_'s entries, so they are rebuilt whenever it is replaced.
    for (const InputScript::Entry& e : script_->Entries()) (e.frame ? byFrame_ : byTime_).push_back(&e);
    // Stable, so entries of the same frame keep their script order.
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [](const auto* a, const auto* b) { return *a->frame < *b->frame; });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [](const auto* a, const auto* b) { return a->time < b->time; });
    nextByFrame_ = nextByTime_ = 0;
}

void Input::StartRecording(const std::filesystem::path& file) {
    record_.close();
    // Closing a stream that is not open sets its failbit; this drops it.
    record_.clear();
    recordFile_ = file;
    recordError_ = 0;
    record_.open(file, std::ios::binary | std::ios::trunc);
    if (!record_) throw InputFileError(file.string() + ": cannot create the input record");
    errno = 0;
    record_ << "input 1\n";
    record_.flush();
    // Kept for StopRecording to throw; EIO serves when the failure set no errno.
    if (!record_) recordError_ = errno != 0 ? errno : EIO;
}

void Input::StopRecording() {
    if (!record_.is_open()) return;
    record_.flush();
    if (!record_ && recordError_ == 0) recordError_ = errno != 0 ? errno : EIO;
    // Closing writes out what is still buffered, so it can fail too. It precedes the throw so the
    // file is closed either way.
    record_.close();
    if (record_.fail() && recordError_ == 0) recordError_ = errno != 0 ? errno : EIO;
    if (recordError_ != 0)
        throw InputFileError(recordFile_.string() +
                             ": the input record could not be written: " + std::strerror(recordError_));
}

void Input::BeginFrame() {
    std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
    std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
    keyDown_.reset();
    keyUp_.reset();

    const Time& t = scene_.GetTime();
    applying_.clear();
    // Scripted events due by this frame first (by frame, then by time), then what was pushed since.
    for (; nextByFrame_ < byFrame_.size() && *byFrame_[nextByFrame_]->frame <= t.frameCount; ++nextByFrame_)
        applying_.push_back(byFrame_[nextByFrame_]->event);
    for (; nextByTime_ < byTime_.size() && byTime_[nextByTime_]->time <= t.unscaledTime + kTimeEpsilon;
         ++nextByTime_)
        applying_.push_back(byTime_[nextByTime_]->event);
    applying_.insert(applying_.end(), queue_.begin(), queue_.end());
    queue_.clear();

    // Written even for a frame without events, ahead of its event lines.
    if (record_.is_open()) record_ << FormatDeltaLine(t.frameCount, t.unscaledDeltaTime);
    for (const InputEvent& e : applying_) {
        Apply(e);
        if (record_.is_open()) record_ << FormatInputLine(t.frameCount, e);
    }
    if (record_.is_open()) {
        errno = 0;
        record_.flush();
        // The first failure's reason, before later calls change errno.
        if (!record_ && recordError_ == 0) recordError_ = errno != 0 ? errno : EIO;
    }
}

void Input::Apply(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        const auto i = static_cast<size_t>(e.key);
        if (e.key == Key::None || i >= keyHeld_.size()) return;
        if (e.down && !keyHeld_[i]) {
            keyHeld_[i] = true;
            keyDown_[i] = true;
            stepKeyDown_[i] = true;
            // Release then press before a step leaves just the press; press then release leaves
            // both edges, so a quick tap still reaches the step.
            stepKeyUp_[i] = false;
        } else if (!e.down && keyHeld_[i]) {
            keyHeld_[i] = false;
            keyUp_[i] = true;
            stepKeyUp_[i] = true;
        }
        return;
    }
    // Set before the button check, so an event without a valid button still moves the pointer.
    position_ = e.position;
    if (e.button < 0 || e.button >= kPointerButtons) return;
    const int b = e.button;
    // A repeated press while held makes no new edge.
    if (e.action == PointerAction::Down && !buttonHeld_[b]) {
        buttonHeld_[b] = true;
        buttonDown_[b] = true;
        stepDown_[b] = true;
        stepUp_[b] = false;
    } else if (e.action == PointerAction::Up && buttonHeld_[b]) {
        buttonHeld_[b] = false;
        buttonUp_[b] = true;
        stepUp_[b] = true;
    }
}

}  // namespace engine
