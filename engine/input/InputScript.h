// Input as data: timed pointer and key events, read from and written to input files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/Key.h"

namespace engine {

enum class PointerAction : uint8_t { Down, Up, Move };

// One pointer or key event, as the input service applies it.
struct InputEvent {
    enum class Kind : uint8_t { Pointer, Key } kind = Kind::Pointer;
    PointerAction action = PointerAction::Move;
    int button = 0;
    glm::vec2 position{0.0f};
    Key key = Key::None;
    bool down = false;

    static InputEvent Pointer(PointerAction action, glm::vec2 position, int button = 0) {
        InputEvent e;
        e.action = action;
        e.position = position;
        e.button = button;
        return e;
    }
    static InputEvent KeyEvent(Key key, bool down) {
        InputEvent e;
        e.kind = Kind::Key;
        e.key = key;
        e.down = down;
        return e;
    }
    bool operator==(const InputEvent&) const = default;
};

// A malformed input file; the message names the file and line.
class InputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Events due at a frame (the scene's frame count, from 1) or at a time (seconds of the scene's unscaled
// clock), and for recorded runs each frame's length, so a replay runs the very same frames.
//
// The file is text, one entry a line after the header line "input 1"; "#" starts a comment:
//   frame 12 dt 0.0166666675
//   frame 12 pointer down 360 400        (x y in game-screen pixels; an optional button index follows)
//   frame 13 pointer move 372.5 400
//   at 1.5 key down Space
class InputScript {
public:
    // The last frame a file may name: a replay's last frame sets its run's length, and this is over four
    // days of play at 60 frames a second.
    static constexpr uint64_t kMaxFrame = 24'000'000;

    struct Entry {
        std::optional<uint64_t> frame;  // one of frame and time is set
        double time = 0.0;
        InputEvent event;
    };

    static InputScript Load(const std::filesystem::path& file);  // throws InputFileError
    static InputScript Parse(const std::string& text, const std::string& fileName);
    std::string Serialize() const;

    void AddAtFrame(uint64_t frame, const InputEvent& e) { entries_.push_back({frame, 0.0, e}); }
    void AddAtTime(double seconds, const InputEvent& e) { entries_.push_back({std::nullopt, seconds, e}); }
    void SetFrameDelta(uint64_t frame, float seconds);

    const std::vector<Entry>& Entries() const { return entries_; }
    // The recorded length of a frame, if the file gives one.
    std::optional<float> FrameDelta(uint64_t frame) const;
    // The last frame the file names (by an event or a frame length); 0 when it names none.
    uint64_t LastFrame() const;

private:
    std::vector<Entry> entries_;
    std::vector<std::pair<uint64_t, float>> deltas_;  // by frame, ascending
};

// Writes one line per entry, for the recorder.
std::string FormatInputLine(uint64_t frame, const InputEvent& e);
std::string FormatDeltaLine(uint64_t frame, float seconds);

}  // namespace engine
