// The input service: per-frame flags, scripted events, and a recorded run replayed exactly.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Input;
using engine::Key;
using engine::PointerAction;

// One row of the table below: the events pushed before a frame and the state of button 0 expected
// after it.
struct PointerFrame {
    std::vector<PointerAction> pushed;  // before the frame
    bool down, up, held;
};

TEST(InputTest, PointerFlagsHoldForTheFrameAfterTheEvents) {
    const PointerFrame frames[] = {
        {{}, false, false, false},
        {{PointerAction::Down}, true, false, true},
        {{}, false, false, true},  // still held, no longer "pressed"
        {{PointerAction::Move}, false, false, true},
        {{PointerAction::Down}, false, false, true},  // a second press while held is nothing new
        {{PointerAction::Up}, false, true, false},
        {{}, false, false, false},
        {{PointerAction::Down, PointerAction::Up}, true, true, false},  // a tap inside one frame
        {{PointerAction::Up}, false, false, false},
    };
    engine::Scene scene;
    Input& input = scene.Service<Input>();
    // x grows by 10 with each event pushed, so the seven events end at 70 and the last check can
    // tell the final position from the earlier ones.
    float x = 0.0f;
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (PointerAction a : frames[i].pushed) input.PushPointer(a, {x += 10.0f, 5.0f});
        // Nothing shows before the frame starts.
        if (!frames[i].pushed.empty() && i > 0) {
            // Events pushed between frames wait for the next one, so the flag still has the value
            // of the previous row. The first row has no predecessor and is skipped.
            EXPECT_EQ(input.GetMouseButtonDown(0), frames[i - 1].down);
        }
        scene.Frame(1.0f / 60.0f);
        EXPECT_EQ(input.GetMouseButtonDown(0), frames[i].down);
        EXPECT_EQ(input.GetMouseButtonUp(0), frames[i].up);
        EXPECT_EQ(input.GetMouseButton(0), frames[i].held);
        EXPECT_FALSE(input.GetMouseButton(1));
    }
    EXPECT_EQ(input.MousePosition(), glm::vec2(x, 5.0f));
    // Button numbers outside the known range read as not pressed instead of failing.
    EXPECT_FALSE(input.GetMouseButtonDown(-1));
    EXPECT_FALSE(input.GetMouseButtonDown(7));
}

// Releasing Space in the second frame must leave A held, though nothing was pushed for A there,
// and button 1 must not show up as button 0.
TEST(InputTest, KeysAndOtherButtonsAreTrackedApart) {
    engine::Scene scene;
    Input& input = scene.Service<Input>();
    input.PushKey(Key::Space, true);
    input.PushKey(Key::A, true);
    input.PushPointer(PointerAction::Down, {1, 2}, 1);
    scene.Frame(0.02f);
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::A));
    EXPECT_FALSE(input.GetKey(Key::B));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    input.PushKey(Key::Space, false);
    scene.Frame(0.02f);
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::A));
}

// A timed event arrives in the first frame whose end reaches its time: 0.1 s lies between 0.09 and
// 0.12, so both timed events come in frame 4. The press tied to frame 3 ignores the clock.
TEST(InputTest, ScriptedEventsArriveAtTheirFrameOrTime) {
    engine::Scene scene;
    Input& input = scene.Service<Input>();
    engine::InputScript script;
    script.AddAtFrame(3, engine::InputEvent::Pointer(PointerAction::Down, {100, 200}));
    script.AddAtTime(0.1, engine::InputEvent::Pointer(PointerAction::Up, {110, 200}));
    script.AddAtTime(0.1, engine::InputEvent::KeyEvent(Key::Return, true));
    input.Play(std::move(script));

    // Frames of 0.03 s: frame 3 ends at 0.09 s, frame 4 at 0.12 s.
    std::vector<std::string> seen;
    for (int f = 1; f <= 5; ++f) {
        scene.Frame(0.03f);
        if (input.GetMouseButtonDown(0)) seen.push_back(std::to_string(f) + " down");
        if (input.GetMouseButtonUp(0)) seen.push_back(std::to_string(f) + " up");
        if (input.GetKeyDown(Key::Return)) seen.push_back(std::to_string(f) + " return");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3 down", "4 up", "4 return"}));
    // Once the last event is delivered, playback ends by itself without a call to stop it.
    EXPECT_FALSE(input.Playing());
}

// Logs, step by step, the pointer and key edges a physics step sees: D pressed, U released, H held,
// K the space key pressed; steps are separated by '|'.
class StepWatcher : public engine::Component {
public:
    // The separator goes in front of a step once something has been logged. A quiet first step
    // leaves the text empty, so an expected "" stands both for no step and for a step that saw
    // nothing.
    void FixedUpdate() override {
        auto& in = GetScene().Service<Input>();
        if (!seen.empty()) seen += '|';
        if (in.GetMouseButtonDown(0)) seen += 'D';
        if (in.GetMouseButtonUp(0)) seen += 'U';
        if (in.GetMouseButton(0)) seen += 'H';
        if (in.GetKeyDown(Key::Space)) seen += 'K';
    }
    std::string seen;
};

// Time left over from one frame counts towards the next step: 0.015 gives no step, 0.015 + 0.010 =
// 0.025 gives one and leaves 0.005. After 0.010 more, the 0.050 frame starts from 0.015, reaches
// 0.065 and runs three steps, of which the first alone sees the press.
TEST(InputTest, EachEdgeIsSeenByExactlyOnePhysicsStep) {
    struct Case {
        float dt;  // steps of 0.02 s
        std::vector<PointerAction> pushed;
        bool space;
        const char* steps;  // what this frame's steps saw
    };
    // Edges pushed in frames without a step are kept and merged. A release followed by a new press
    // reads as "DH" with no U, while a release, a press and another release read as "DU", with the
    // button up at the end.
    const Case frames[] = {
        {0.015f, {PointerAction::Down}, true, ""},  // no step: kept for the next one
        {0.010f, {}, false, "DHK"},
        {0.010f, {PointerAction::Up}, false, ""},
        {0.050f, {PointerAction::Down}, false, "DH|H|H"},  // pressed again: a fresh press, seen once
        {0.004f, {PointerAction::Up}, false, ""},
        {0.004f, {PointerAction::Down, PointerAction::Up}, false, ""},
        {0.010f, {}, false, "DU"},  // a tap between two steps
        {0.020f, {}, false, ""},
    };
    engine::Scene scene;
    Input& input = scene.Service<Input>();
    StepWatcher& w = scene.CreateObject("w").AddComponent<StepWatcher>();
    // A frame of no length adds nothing to the physics time, so the sums of the table start from
    // zero.
    scene.Frame(0.0f);
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (PointerAction a : frames[i].pushed) input.PushPointer(a, {1.0f, 2.0f});
        if (frames[i].space) input.PushKey(Key::Space, true);
        // Clearing right before the frame leaves just the steps of this row in the text.
        w.seen.clear();
        scene.Frame(frames[i].dt);
        EXPECT_EQ(w.seen, frames[i].steps);
    }
    // Outside the steps the flags still hold for the frame of the events only.
    input.PushPointer(PointerAction::Down, {1.0f, 2.0f});
    // The table ends with about 0.003 s left over, so these two short frames reach no physics
    // step. The press is still gone in the second one: outside the steps a flag lasts one frame,
    // whether or not a step has seen it.
    scene.Frame(0.001f);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    scene.Frame(0.001f);
    EXPECT_FALSE(input.GetMouseButtonDown(0));
}

// Follows the pointer while it is held and logs what it sees, so two runs can be compared.
class Follower : public engine::Component {
public:
    void Update() override {
        auto& in = GetScene().Service<Input>();
        if (in.GetMouseButton(0)) GetTransform().SetPosition({in.MousePosition(), 0.0f});
        // The key press leaves no mark in the trace; it shows in the rotation of the object.
        if (in.GetKeyDown(Key::Space)) GetTransform().Rotate({0, 0, 45});
        // Two characters are written per frame, with dots for missing edges, so the same place in
        // two traces means the same frame.
        trace.push_back(in.GetMouseButtonDown(0) ? 'D' : '.');
        trace.push_back(in.GetMouseButtonUp(0) ? 'U' : '.');
    }
    std::string trace;
};

// The first run is driven by hand and recorded, the second takes its events and frame lengths from
// that record. Trace, state hash and the newly written record must all be identical, with no
// tolerance.
TEST(InputTest, ARecordedRunReplaysExactly) {
    testutil::TempDir dir;
    const auto recordFile = dir / "run.input";
    // The lengths are uneven on purpose of the check: a replay with a fixed step would give other
    // times.
    const float frameTimes[] = {0.016f, 0.017f, 0.05f, 0.0161f, 0.2f, 0.016f, 0.016f, 0.033f};

    // These outlive the block below, which destroys the first scene before the second one is made.
    std::string firstTrace;
    uint64_t firstHash = 0;
    {
        engine::Scene scene;
        Input& input = scene.Service<Input>();
        Follower& f = scene.CreateObject("f").AddComponent<Follower>();
        input.StartRecording(recordFile);
        for (size_t i = 0; i < std::size(frameTimes); ++i) {
            if (i == 1) input.PushPointer(PointerAction::Down, {10.125f, 20.3f});
            // 1/3 and 1e-7 have no short exact decimal form, so a record that rounded them would
            // change the replayed position.
            if (i == 2) input.PushPointer(PointerAction::Move, {1.0f / 3.0f, 1e-7f});
            if (i == 3) input.PushKey(Key::Space, true);
            if (i == 5) {
                // The release falls in the same frame as this move, so the button is no longer
                // held when Follower looks, and the object stays at the position of the earlier
                // move.
                input.PushPointer(PointerAction::Move, {700.7f, 1559.9f});
                input.PushPointer(PointerAction::Up, {700.7f, 1559.9f});
            }
            scene.Frame(frameTimes[i]);
        }
        // The recording is closed before the file is loaded further down.
        input.StopRecording();
        firstTrace = f.trace;
        firstHash = scene.StateHash();
    }

    const engine::InputScript record = engine::InputScript::Load(recordFile);
    // The last two frames have no events, so the count of 8 is reached through their recorded
    // lengths.
    EXPECT_EQ(record.LastFrame(), std::size(frameTimes));
    engine::Scene scene;
    Input& input = scene.Service<Input>();
    Follower& f = scene.CreateObject("f").AddComponent<Follower>();
    input.Play(record);
    input.StartRecording(dir / "again.input");
    // Frames count from 1. Each length is dereferenced without a check, which relies on the record
    // holding one for every frame up to the last.
    for (uint64_t frame = 1; frame <= record.LastFrame(); ++frame) scene.Frame(*record.FrameDelta(frame));
    input.StopRecording();
    EXPECT_EQ(f.trace, firstTrace);
    EXPECT_EQ(scene.StateHash(), firstHash);
    // Recording during playback must write the replayed events and lengths again, byte for byte.
    EXPECT_EQ(dir.Read("again.input"), dir.Read("run.input"));
}

// The error comes from the call that starts the recording, not from a later frame.
TEST(InputTest, ARecordThatCannotBeCreatedIsAnError) {
    engine::Scene scene;
    EXPECT_THROW(scene.Service<Input>().StartRecording("/nonexistent-folder/run.input"),
                 engine::InputFileError);
}

}  // namespace
