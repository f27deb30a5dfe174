/*
 * Reads input files into an InputScript and writes a script back as text of the same form. Parse
 * cuts each line into words, checks the frame or time at its start and passes the rest to
 * ReadEvent, or collects it as a frame length; a malformed line ends the parse with an
 * InputFileError naming its place. Going out, Serialize builds its lines from the two Format
 * functions, so a change to the line form must be made on both the reading and the writing side.
 * Frame lengths stay sorted by frame with no frame twice, which the binary searches, Serialize and
 * LastFrame rely on.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace engine {

namespace {

// Written by Serialize and quoted in the error, but Parse compares the two words itself: a new
// version number must be changed there too.
constexpr std::string_view kHeader = "input 1";
// The same count as Input::kPointerButtons, which sizes the button arrays that Input keeps.
constexpr int kButtons = 3;

// The words are views into the line's own storage, so they hold only until Parse reads the next
// line into that string. A carriage return counts as a blank because Load opens files in binary
// mode and std::getline leaves it at the end of a line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

template <class T>
bool Number(std::string_view s, T* out) {
    // The whole word must be used up: "12x" stops at the x and is refused. from_chars also reads
    // "inf" and "nan" as floating-point values, hence the finite check below.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(*out);
    return true;
}

std::string Float(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);  // enough digits to read back the same float
    return buf;
}

class LineReader {
public:
    LineReader(const std::string& file, int line) : file_(file), line_(line) {}
    [[noreturn]] void Fail(const std::string& what) const {
        throw InputFileError(file_ + ":" + std::to_string(line_) + ": " + what);
    }

private:
    // A reference, so the file name must outlive the reader.
    const std::string& file_;
    int line_;
};

// The index i is that of the event's first word, which must exist; Parse passes 2 after checking
// for three words.
InputEvent ReadEvent(const std::vector<std::string_view>& w, size_t i, const LineReader& at) {
    const std::string_view kind = w[i];
    // Counts the kind itself, so "pointer down 360 400" gives 4 and a button index makes it 5.
    const size_t rest = w.size() - i;
    if (kind == "pointer") {
        if (rest != 4 && rest != 5) at.Fail("expected \"pointer down|up|move X Y [BUTTON]\"");
        PointerAction action;
        if (w[i + 1] == "down")
            action = PointerAction::Down;
        else if (w[i + 1] == "up")
            action = PointerAction::Up;
        else if (w[i + 1] == "move")
            action = PointerAction::Move;
        else
            at.Fail("unknown pointer action \"" + std::string(w[i + 1]) + "\" (down, up or move)");
        float x, y;
        if (!Number(w[i + 2], &x) || !Number(w[i + 3], &y))
            at.Fail("the pointer position must be two numbers");
        int button = 0;
        if (rest == 5 && (!Number(w[i + 4], &button) || button < 0 || button >= kButtons))
            at.Fail("the button must be 0, 1 or 2");
        return InputEvent::Pointer(action, {x, y}, button);
    }
    if (kind == "key") {
        if (rest != 3) at.Fail("expected \"key down|up NAME\"");
        if (w[i + 1] != "down" && w[i + 1] != "up")
            at.Fail("unknown key action \"" + std::string(w[i + 1]) + "\" (down or up)");
        const std::optional<Key> key = KeyFromName(w[i + 2]);
        if (!key) at.Fail("unknown key \"" + std::string(w[i + 2]) + "\"");
        return InputEvent::KeyEvent(*key, w[i + 1] == "down");
    }
    at.Fail("unknown event \"" + std::string(kind) + "\" (pointer, key or dt)");
}

}  // namespace

std::string FormatInputLine(uint64_t frame, const InputEvent& e) {
    // Indexed by PointerAction, so the order must follow the enum: Down, Up, Move.
    static const char* const kActions[] = {"down", "up", "move"};
    std::string line = "frame ";
    line.append(std::to_string(frame));
    if (e.kind == InputEvent::Kind::Key) {
        line.append(e.down ? " key down " : " key up ");
        line.append(KeyName(e.key));
    } else {
        line.append(" pointer ");
        line.append(kActions[static_cast<int>(e.action)]);
        line.append(" ").append(Float(e.position.x));
        line.append(" ").append(Float(e.position.y));
        // Button 0 is left out, and ReadEvent takes a missing button as 0.
        if (e.button != 0) line.append(" ").append(std::to_string(e.button));
    }
    line.append("\n");
    return line;
}

std::string FormatDeltaLine(uint64_t frame, float seconds) {
    std::string line = "frame ";
    line.append(std::to_string(frame)).append(" dt ").append(Float(seconds)).append("\n");
    return line;
}

InputScript InputScript::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw InputFileError(file.string() + ": cannot open the input file");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

InputScript InputScript::Parse(const std::string& text, const std::string& fileName) {
    InputScript script;
    bool sawHeader = false;
    // Frame lengths in file order with their lines, sorted once at the end: files may list them in any
    // order, and inserting each into a sorted list would take quadratic time.
    struct Delta {
        uint64_t frame;
        float seconds;
        int line;
    };
    std::vector<Delta> deltas;
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        const LineReader at(fileName, number);
        std::string_view line(raw);
        // The comment is cut before the split, so a line holding nothing else yields no words and
        // is skipped, even ahead of the header.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;
        if (!sawHeader) {
            if (w.size() != 2 || w[0] != "input" || w[1] != "1")
                at.Fail("not an input file: the first line must be \"" + std::string(kHeader) + "\"");
            sawHeader = true;
            continue;
        }
        if (w.size() < 3) at.Fail("expected \"frame N ...\" or \"at SECONDS ...\"");
        std::optional<uint64_t> frame;
        double time = 0.0;
        if (w[0] == "frame") {
            // Frames count from 1, so 0 is refused like a number above the limit; from_chars takes
            // no minus sign for an unsigned type.
            uint64_t n;
            if (!Number(w[1], &n) || n == 0 || n > kMaxFrame)
                at.Fail("the frame must be a whole number from 1 to " + std::to_string(kMaxFrame));
            frame = n;
        } else if (w[0] == "at") {
            if (!Number(w[1], &time) || time < 0.0) at.Fail("the time must be a number of seconds from 0");
        } else {
            at.Fail("a line starts with \"frame\" or \"at\", not \"" + std::string(w[0]) + "\"");
        }
        // Handled before ReadEvent, which knows only pointer and key events.
        if (w[2] == "dt") {
            float dt;
            if (!frame) at.Fail("a frame length belongs to a frame, not a time");
            if (w.size() != 4 || !Number(w[3], &dt) || dt <= 0.0f) at.Fail("expected \"dt SECONDS\" above 0");
            deltas.push_back({*frame, dt, number});
            continue;
        }
        const InputEvent e = ReadEvent(w, 2, at);
        if (frame)
            script.AddAtFrame(*frame, e);
        else
            script.AddAtTime(time, e);
    }
    // Reached by a file with no lines, and also by one with only blank lines and comments.
    if (!sawHeader) throw InputFileError(fileName + ": not an input file: it is empty");
    std::stable_sort(deltas.begin(), deltas.end(),
                     [](const Delta& a, const Delta& b) { return a.frame < b.frame; });
    script.deltas_.reserve(deltas.size());
    for (size_t i = 0; i < deltas.size(); ++i) {
        if (i > 0 && deltas[i].frame == deltas[i - 1].frame)
            LineReader(fileName, deltas[i].line)
                .Fail("the length of frame " + std::to_string(deltas[i].frame) + " is given twice");
        script.deltas_.push_back({deltas[i].frame, deltas[i].seconds});
    }
    return script;
}

std::string InputScript::Serialize() const {
    std::string out = std::string(kHeader) + "\n";
    // Events may have been added in any order. They are sorted by frame here, and the stable sort
    // keeps a press and release on one frame in the order they were added.
    std::vector<const Entry*> byFrame;
    for (const Entry& e : entries_)
        if (e.frame) byFrame.push_back(&e);
    std::stable_sort(byFrame.begin(), byFrame.end(),
                     [](const Entry* a, const Entry* b) { return *a->frame < *b->frame; });
    size_t d = 0;
    for (const Entry* e : byFrame) {
        // Writes the lengths up to and including this event's frame first. With lengths for frames
        // 1, 2 and 3 and an event on frame 2, the output is length 1, length 2, the event, then
        // length 3 from the loop below.
        for (; d < deltas_.size() && deltas_[d].first <= *e->frame; ++d)
            out += FormatDeltaLine(deltas_[d].first, deltas_[d].second);
        out += FormatInputLine(*e->frame, e->event);
    }
    for (; d < deltas_.size(); ++d) out += FormatDeltaLine(deltas_[d].first, deltas_[d].second);
    for (const Entry& e : entries_) {
        if (e.frame) continue;
        // Borrows the frame form and swaps its start: in "frame 1 key down A" the search from
        // index 6 finds the blank at 7, and what follows from there is put after the time.
        std::string line = FormatInputLine(1, e.event);
        out += "at " + Float(e.time) + line.substr(line.find(' ', 6));
    }
    return out;
}

// Replaces the length of a frame already listed, otherwise inserts at the place lower_bound found,
// which keeps the list ascending: 2 goes between 1 and 3.
void InputScript::SetFrameDelta(uint64_t frame, float seconds) {
    auto it = std::lower_bound(deltas_.begin(), deltas_.end(), frame,
                               [](const auto& p, uint64_t f) { return p.first < f; });
    if (it != deltas_.end() && it->first == frame)
        it->second = seconds;
    else
        deltas_.insert(it, {frame, seconds});
}

std::optional<float> InputScript::FrameDelta(uint64_t frame) const {
    auto it = std::lower_bound(deltas_.begin(), deltas_.end(), frame,
                               [](const auto& p, uint64_t f) { return p.first < f; });
    // lower_bound gives the first frame not below the one asked for, which may be a later one.
    if (it == deltas_.end() || it->first != frame) return std::nullopt;
    return it->second;
}

uint64_t InputScript::LastFrame() const {
    // The lengths are ascending, so the last is the highest; the events are in no set order and
    // must all be looked at. Events given by time do not count.
    uint64_t last = deltas_.empty() ? 0 : deltas_.back().first;
    for (const Entry& e : entries_)
        if (e.frame) last = std::max(last, *e.frame);
    return last;
}

}  // namespace engine
