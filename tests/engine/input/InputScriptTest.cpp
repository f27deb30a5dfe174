// Input files: what they say, written and read back, and malformed files reported with their line.
#include <gtest/gtest.h>

#include "engine/input/InputScript.h"

namespace {

using engine::InputEvent;
using engine::InputScript;
using engine::Key;
using engine::PointerAction;

// Four lines follow the header and its blank line, but three entries come out: the dt line is kept
// apart from the events and is read through FrameDelta.
TEST(InputScriptTest, ReadsFramesTimesAndFrameLengths) {
    const InputScript s = InputScript::Parse(
        "# a hand-written run\n"
        "input 1\n"
        "\n"
        "frame 2 dt 0.0166666675\n"
        "frame 2 pointer down 360 400   # press\n"
        "frame 3 pointer move -1.5 2e3 2\n"
        "at 1.25 key up Escape\n",
        "run.input");
    ASSERT_EQ(s.Entries().size(), 3u);
    EXPECT_EQ(*s.Entries()[0].frame, 2u);
    EXPECT_EQ(s.Entries()[0].event, InputEvent::Pointer(PointerAction::Down, {360, 400}));
    // The number after the position is the button. The press above leaves it out, so it must equal
    // an event built with the default button.
    EXPECT_EQ(s.Entries()[1].event, InputEvent::Pointer(PointerAction::Move, {-1.5f, 2000}, 2));
    // An entry is placed either by frame or by time, so one read from an "at" line has an empty
    // frame and must not be dereferenced.
    EXPECT_FALSE(s.Entries()[2].frame);
    EXPECT_EQ(s.Entries()[2].time, 1.25);
    EXPECT_EQ(s.Entries()[2].event, InputEvent::KeyEvent(Key::Escape, false));
    // 0.0166666675 has enough digits to round to the same float as 1/60, so exact equality holds
    // here.
    EXPECT_EQ(*s.FrameDelta(2), 1.0f / 60.0f);
    // Frame 3 has an event but no dt line, so its length is empty rather than zero or that of
    // frame 2.
    EXPECT_FALSE(s.FrameDelta(3));
    EXPECT_EQ(s.LastFrame(), 3u);

    // Written out and read back, nothing changes, down to the last bit of each float.
    const InputScript again = InputScript::Parse(s.Serialize(), "again");
    EXPECT_EQ(again.Serialize(), s.Serialize());
    EXPECT_EQ(again.Entries()[1].event, s.Entries()[1].event);
}

// The lengths are written from frame 3000 down to 1, so a lookup that relied on the order of the
// file would fail.
TEST(InputScriptTest, FrameLengthsInAnyOrderReadBackByFrame) {
    std::string text = "input 1\n";
    // Frame f gets a length of f seconds, so a lookup that lands on a neighbour shows up as a
    // wrong number.
    for (int f = 3000; f >= 1; --f) text += "frame " + std::to_string(f) + " dt " + std::to_string(f) + "\n";
    const InputScript s = InputScript::Parse(text, "down.input");
    EXPECT_EQ(s.LastFrame(), 3000u);
    for (uint64_t f : {1u, 2u, 1500u, 3000u}) EXPECT_EQ(s.FrameDelta(f), static_cast<float>(f));
    EXPECT_EQ(s.FrameDelta(3001), std::nullopt);
    EXPECT_EQ(InputScript::Parse(s.Serialize(), "again.input").FrameDelta(2999), 2999.0f);
    // 24000000 is the highest frame a file may name; the table of malformed files below holds the
    // refusal above it.
    EXPECT_EQ(InputScript::Parse("input 1\nframe 24000000 dt 0.1\n", "edge.input").LastFrame(), 24000000u);
}

TEST(InputScriptTest, EveryKeyNameReadsBackAsItsKey) {
    // The loop starts at 1 and leaves out the key of value 0; Count is the end and not a key
    // itself. A key added before Count is covered without a change here.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const auto key = static_cast<Key>(k);
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key) << engine::KeyName(key);
    }
    EXPECT_FALSE(engine::KeyFromName("Spacebar"));
}

TEST(InputScriptTest, MalformedFilesAreClearErrorsWithTheLine) {
    struct Case {
        const char* text;
        // Error texts are compared by their beginning, so a case may stop early and leave the rest
        // of the wording free.
        const char* message;  // the start of the error's text
    };
    const Case cases[] = {
        {"", "bad.input: not an input file: it is empty"},
        {"frame 1 key down A\n", "bad.input:1: not an input file"},
        {"\x89PNG\r\n\x1a\n", "bad.input:1: not an input file"},
        {"input 2\n", "bad.input:1: not an input file"},
        {"input 1\nframe 0 key down A\n", "bad.input:2: the frame must be a whole number from 1"},
        {"input 1\nframe x key down A\n", "bad.input:2: the frame must be"},
        {"input 1\nframe 1.5 key down A\n", "bad.input:2: the frame must be"},
        {"input 1\nat -1 key down A\n", "bad.input:2: the time must be"},
        {"input 1\nat nan key down A\n", "bad.input:2: the time must be"},
        {"input 1\n\nframe 3 key down Spacebar\n", "bad.input:3: unknown key \"Spacebar\""},
        {"input 1\nframe 3 key press A\n", "bad.input:2: unknown key action"},
        {"input 1\nframe 3 pointer down 1\n", "bad.input:2: expected \"pointer down|up|move X Y [BUTTON]\""},
        {"input 1\nframe 3 pointer down 1 y\n", "bad.input:2: the pointer position must be two numbers"},
        {"input 1\nframe 3 pointer down 1 inf\n", "bad.input:2: the pointer position must be two numbers"},
        {"input 1\nframe 3 pointer down 1 2 5\n", "bad.input:2: the button must be 0, 1 or 2"},
        {"input 1\nframe 3 pointer tap 1 2\n", "bad.input:2: unknown pointer action"},
        {"input 1\nframe 3 touch down 1 2\n", "bad.input:2: unknown event \"touch\""},
        {"input 1\nframe 3 key down A extra\n", "bad.input:2: expected \"key down|up NAME\""},
        {"input 1\nframe 3\n", "bad.input:2: expected \"frame N ...\""},
        {"input 1\nwhen 3 key down A\n", "bad.input:2: a line starts with \"frame\" or \"at\""},
        {"input 1\nat 1 dt 0.1\n", "bad.input:2: a frame length belongs to a frame"},
        {"input 1\nframe 1 dt 0\n", "bad.input:2: expected \"dt SECONDS\" above 0"},
        {"input 1\nframe 1 dt 0.1\nframe 1 dt 0.2\n", "bad.input:3: the length of frame 1 is given twice"},
        {"input 1\nframe 5 dt 0.1\nframe 2 dt 0.1\nframe 5 dt 0.2\n",
         "bad.input:4: the length of frame 5 is given twice"},
        // A replay's last frame sets its run's length: one far in the future would never end.
        {"input 1\nframe 1000000000000 key down A\n",
         "bad.input:2: the frame must be a whole number from 1 to 24000000"},
        {"input 1\nframe 18446744073709551615 dt 0.1\n", "bad.input:2: the frame must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Reaching the line after the call means the text was accepted. ADD_FAILURE records
            // that and lets the remaining cases run.
            InputScript::Parse(c.text, "bad.input");
            ADD_FAILURE() << "parsed";
        } catch (const engine::InputFileError& e) {
            // rfind with position 0 can match at the start alone: it returns 0 when the message
            // begins with the expected text and npos otherwise.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // A file that cannot be opened gives the same error type as a malformed one, so callers need
    // one handler.
    EXPECT_THROW(InputScript::Load("/nonexistent/run.input"), engine::InputFileError);
}

}  // namespace
