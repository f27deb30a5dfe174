// Sequences: placement on the timeline, callbacks, ids, loops and what their completion starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"

namespace engine {
namespace {

using SequenceTest = TweenFixture;

// The timeline is a from 0 to 0.5 s with b joined at 0, an interval to 0.75 s, the callback there,
// then c from 0.75 to 1.25 s. Frames of 0.125 s add up exactly in binary, so event times can be
// compared as strings.
TEST_F(SequenceTest, AppendJoinIntervalAndCallbackFollowTheTimeline) {
    ValueHolder& a = Holder();
    ValueHolder& b = Holder();
    ValueHolder& c = Holder();
    std::vector<std::string> log;
    auto at = [&](const char* what) {
        log.push_back(what + std::string("@") + std::to_string(scene.GetTime().time));
    };
    MakeSequence(scene)
        .Append(Linear(a, 1.0f, 0.5f))
        .Join(Linear(b, 1.0f, 0.25f))
        .AppendInterval(0.25f)
        .AppendCallback([&] { at("cb"); })
        .Append(Linear(c, 1.0f, 0.5f).OnComplete([&] { at("c"); }))
        .OnComplete([&] { at("seq"); });
    Run(0.25f, 0.125f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_EQ(b.value, 1.0f);
    EXPECT_EQ(c.value, 0.0f);
    Run(0.5f, 0.125f);  // 0.75 s: the interval is over, c has not moved yet
    EXPECT_EQ(log, (std::vector<std::string>{"cb@" + std::to_string(0.75)}));
    EXPECT_EQ(c.value, 0.0f);
    Run(0.5f, 0.125f);
    EXPECT_EQ(c.value, 1.0f);
    EXPECT_EQ(log.size(), 3u);
    // The child's own completion is logged before the sequence's, though both fall on the frame at
    // 1.25 s.
    EXPECT_EQ(log[1], "c@" + std::to_string(1.25));
    EXPECT_EQ(log[2], "seq@" + std::to_string(1.25));
}

TEST_F(SequenceTest, CompletionStartsTweensOutsideTheSequence) {
    // The pop text: grow and fade in together, hold, then shrink and fade out outside the sequence.
    Object& pop = scene.CreateObject("PopupText");
    ValueHolder& text = pop.AddComponent<ValueHolder>();
    Transform& t = pop.GetTransform();
    auto fade = [&](float to, float d) {
        return TweenFloat(
            scene, &text, [&] { return text.value; }, [&](float v) { text.value = v; }, to, d);
    };
    // The last fade runs from 1 to 1, so it only holds the text for a second: 0.5 s of growing
    // plus 1 s of hold puts the completion at 1.5 s.
    MakeSequence(scene)
        .Append(TweenScale(t, 1.0f, 0.5f).From(1.5f).SetEase(Ease::InOutCubic))
        .Join(fade(1.0f, 0.5f).From(0.0f).SetEase(Ease::InOutCubic))
        .Append(fade(1.0f, 1.0f))
        .SetId("popTextSeq")
        .OnComplete([&] {
            // These two are appended to nothing, so they run on their own once the sequence has
            // ended, and they carry no id.
            fade(0.0f, 0.5f);
            TweenScale(t, 0.0f, 0.5f);
        });
    // From() writes its start value at once, even for a tween inside a sequence, so this holds
    // before any frame has run.
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.5f));
    EXPECT_EQ(text.value, 0.0f);
    Run(1.5f, 0.125f);
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(text.value, 1.0f);
    EXPECT_FALSE(Tweens::IsTweening(scene, "popTextSeq"));
    // Five frames, one more than the 0.5 s tweens need.
    Run(0.625f, 0.125f);
    EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f));
    EXPECT_EQ(text.value, 0.0f);
}

TEST_F(SequenceTest, KilledByIdItsCompletionNeverRuns) {
    ValueHolder& a = Holder();
    bool completed = false;
    Tween inner = Linear(a, 1.0f, 1.0f);
    MakeSequence(scene).Append(inner).SetId("popTextSeq").OnComplete([&] { completed = true; });
    Run(0.5f, 0.125f);
    // The count is 1 because only the sequence answers to the id; its child ends with it but isn't
    // counted, and a stays at the halfway value.
    EXPECT_EQ(Tweens::Kill(scene, "popTextSeq"), 1);
    Run(1.0f, 0.125f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    EXPECT_EQ(Tweens::ActiveCount(scene), 0);
}

// Once appended, a tween can't be killed by its id, by its target or through its own handle. All
// three attempts leave it running, so a still reaches 0.5 at half time and its end when the
// sequence completes.
TEST_F(SequenceTest, NestedTweensAnswerOnlyThroughTheirSequence) {
    ValueHolder& a = Holder();
    Tween inner = Linear(a, 1.0f, 1.0f).SetId("inner");
    Sequence seq = MakeSequence(scene).Append(inner);
    EXPECT_EQ(Tweens::Kill(scene, "inner"), 0);
    EXPECT_EQ(Tweens::Kill(scene, &a), 0);
    inner.Kill();
    Run(0.5f, 0.125f);
    EXPECT_FLOAT_EQ(a.value, 0.5f);
    seq.Complete();
    EXPECT_EQ(a.value, 1.0f);
}

TEST_F(SequenceTest, CompleteRunsWhatIsLeftOfTheTimeline) {
    ValueHolder& a = Holder();
    ValueHolder& b = Holder();
    int callbacks = 0;
    Sequence seq = MakeSequence(scene)
                       .Append(Linear(a, 1.0f, 0.5f))
                       .AppendCallback([&] { ++callbacks; })
                       .Append(Linear(b, 2.0f, 0.5f));
    Run(0.25f, 0.125f);
    // At 0.25 s a is halfway and b has not started; completing must still finish a, run the
    // callback once and take b to its end.
    seq.Complete();
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 2.0f);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SequenceTest, LoopsRestartOrPlayBack) {
    for (const LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(type == LoopType::Restart ? "Restart" : "Yoyo");
        ValueHolder& a = Holder();
        ValueHolder& b = Holder();
        int callbacks = 0;
        MakeSequence(scene)
            .Append(Linear(a, 1.0f, 0.5f))
            .AppendCallback([&] { ++callbacks; })
            .Append(Linear(b, 1.0f, 0.5f))
            .SetLoops(2, type);
        Run(1.25f, 0.125f);  // a quarter into the second pass
        // One pass lasts 1 s, so 1.25 s is 0.25 s into the second. Restart plays forward from 0: a
        // is at 0.5 and b is back at 0. Yoyo plays backward from 1 s to 0.75 s: b is at 0.5 and a
        // is still at 1.
        if (type == LoopType::Restart) {
            EXPECT_FLOAT_EQ(a.value, 0.5f);
            EXPECT_EQ(b.value, 0.0f);
        } else {
            EXPECT_EQ(a.value, 1.0f);
            EXPECT_FLOAT_EQ(b.value, 0.5f);
        }
        Run(0.75f, 0.125f);
        EXPECT_EQ(a.value, type == LoopType::Restart ? 1.0f : 0.0f);
        EXPECT_EQ(b.value, type == LoopType::Restart ? 1.0f : 0.0f);
        // The bool counts as 0 or 1, giving 2 calls for Restart and 1 for Yoyo.
        EXPECT_EQ(callbacks, 2 - (type == LoopType::Yoyo));  // callbacks run on forward passes
    }
}

TEST_F(SequenceTest, RewindAndRestartReturnChildrenToTheirStart) {
    ValueHolder& a = Holder();
    ValueHolder& b = Holder();
    // A start other than 0 shows that rewinding restores the value a had, not a default.
    a.value = 0.25f;
    Sequence seq = MakeSequence(scene).Append(Linear(a, 1.0f, 0.5f)).Append(Linear(b, 1.0f, 0.5f)).SetId("s");
    Run(0.75f, 0.125f);
    EXPECT_EQ(Tweens::Rewind(scene, "s"), 1);
    EXPECT_EQ(a.value, 0.25f);
    EXPECT_EQ(b.value, 0.0f);
    Run(0.5f, 0.125f);
    EXPECT_EQ(a.value, 0.25f);  // rewound is paused
    seq.Restart();
    Run(0.25f, 0.125f);
    // Halfway from 0.25 to 1 is 0.25 + 0.75 × 0.5 = 0.625, so Restart also lifted the pause left
    // by the rewind.
    EXPECT_FLOAT_EQ(a.value, 0.625f);
}

}  // namespace
}  // namespace engine
