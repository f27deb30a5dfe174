// Tweens on their own: timing, loops, from-tweens, delays, control by id and target, and lifetime.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "TweenFixture.h"

namespace engine {
namespace {

using TweenTest = TweenFixture;

TEST_F(TweenTest, PingPongLoopEndsEachPassOnTime) {
    // The ball's squash: -0.45 to 0.015 in passes of 0.3735 s, there and back for ever.
    ValueHolder& h = Holder();
    h.value = -0.45f;
    struct PassEnd {
        double time;
        float value;
    };
    std::vector<PassEnd> ends;
    TweenFloat(
        scene, &h, [&h] { return h.value; }, [&h](float v) { h.value = v; }, 0.015f, 0.3735f)
        .SetEase(Ease::OutQuart)
        .SetLoops(-1, LoopType::Yoyo)
        .SetId("Ball")
        .OnStepComplete([&] {
            ends.push_back({scene.GetTime().time, h.value});
        });
    const float dt = 1.0f / 60.0f;
    Run(3.0f, dt);
    ASSERT_EQ(ends.size(), 8u);  // 8 × 0.3735 = 2.988 s
    for (size_t k = 0; k < ends.size(); ++k) {
        SCOPED_TRACE(k);
        const double due = 0.3735 * static_cast<double>(k + 1);
        // Called on the first frame that reaches the pass end.
        EXPECT_GE(ends[k].time, due - 1e-5);
        EXPECT_LT(ends[k].time, due + dt);
        // Odd passes end at the top, even ones back at the start.
        EXPECT_EQ(ends[k].value, k % 2 == 0 ? 0.015f : -0.45f);
    }
}

TEST_F(TweenTest, EndlessPingPongWritesTheSameValuesWithOrWithoutAPassEndCallback) {
    // Without a pass-end callback an endless loop steps into its next pass on a shorter path; every value
    // it writes must be the one the full path writes, over short, uneven and pass-skipping frames.
    ValueHolder& plain = Holder();
    ValueHolder& watched = Holder();
    std::vector<float> plainWrites, watchedWrites;
    const auto make = [&](ValueHolder& h, std::vector<float>& writes) {
        return TweenFloat(
                   scene, &h, [&h] { return h.value; },
                   [&h, &writes](float v) {
                       h.value = v;
                       writes.push_back(v);
                   },
                   1.0f, 0.3735f)
            .SetEase(Ease::OutQuart)
            .SetLoops(-1, LoopType::Yoyo);
    };
    make(plain, plainWrites);
    int passes = 0;
    make(watched, watchedWrites).OnStepComplete([&] { ++passes; });
    const float frames[] = {1 / 60.0f, 1 / 61.0f, 0.05f, 0.3735f, 1 / 60.0f, 0.9f, 1 / 59.0f, 0.0f};
    for (int round = 0; round < 40; ++round)
        for (const float dt : frames) {
            scene.Frame(dt);
            if (round == 20 && dt == 0.05f) scene.Destroy(&scene.CreateObject("passer-by"));  // scene changes
        }
    EXPECT_GT(passes, 40);
    EXPECT_EQ(plainWrites, watchedWrites);

    // Its target's end still ends it, on the short path too.
    scene.Destroy(&plain.GetObject());
    scene.Frame(1 / 60.0f);
    const size_t writes = watchedWrites.size();
    EXPECT_EQ(Tweens::ActiveCount(scene), 1);
    Run(1.0f);
    EXPECT_GT(watchedWrites.size(), writes);
}

TEST_F(TweenTest, PassEndsLandOnExactFramesWhenFramesDivideThePass) {
    ValueHolder& h = Holder();
    int passes = 0;
    Linear(h, 1.0f, 0.3735f).SetLoops(4, LoopType::Yoyo).OnStepComplete([&] { ++passes; });
    const float dt = 0.3735f / 5.0f;
    for (int frame = 1; frame <= 20; ++frame) {
        scene.Frame(dt);
        EXPECT_EQ(passes, frame / 5) << frame;
    }
    EXPECT_EQ(h.value, 0.0f);  // four passes: there, back, there, back
    EXPECT_EQ(Tweens::ActiveCount(scene), 0);
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStart) {
    ValueHolder& h = Holder();
    std::vector<float> atEnds;
    Linear(h, 10.0f, 0.5f).SetLoops(3, LoopType::Restart).OnStepComplete([&] { atEnds.push_back(h.value); });
    Run(0.75f, 0.125f);
    EXPECT_FLOAT_EQ(h.value, 5.0f);  // halfway through the second pass, which started from 0 again
    Run(1.0f, 0.125f);
    EXPECT_EQ(atEnds, (std::vector<float>{10.0f, 10.0f, 10.0f}));
}

TEST_F(TweenTest, InsideAPassRestartGoesForwardAndPingPongBackEverySecondPass) {
    struct Case {
        LoopType loop;
        float at;
        float value;
    };
    const Case cases[] = {
        {LoopType::Restart, 0.125f, 2.5f}, {LoopType::Restart, 0.625f, 2.5f}, {LoopType::Yoyo, 0.125f, 2.5f},
        {LoopType::Yoyo, 0.625f, 7.5f},    {LoopType::Yoyo, 1.125f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.loop == LoopType::Yoyo ? "ping-pong" : "restart") << " at " << c.at);
        ValueHolder& h = Holder();
        const Tween t = Linear(h, 10.0f, 0.5f).SetLoops(-1, c.loop);
        Run(c.at, 0.125f);
        EXPECT_FLOAT_EQ(h.value, c.value);
        t.Kill();
    }
}

TEST_F(TweenTest, ValueReachesItsEndOnTheFrameThatEndsItAndCompletesOnce) {
    ValueHolder& h = Holder();
    int completions = 0, updates = 0;
    Linear(h, 2.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    Run(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(h.value, 1.0f);
    Run(0.5f, 0.25f);
    EXPECT_EQ(h.value, 2.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 4);
    Run(1.0f, 0.25f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, DefaultEaseAppliesWhenNoneIsNamed) {
    ValueHolder& h = Holder();
    TweenFloat(
        scene, &h, [&h] { return h.value; }, [&h](float v) { h.value = v; }, 1.0f, 1.0f);
    Run(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(h.value, EaseValue(kDefaultEase, 0.5f));
}

TEST_F(TweenTest, FromTweensJumpAtOnceAndReturn) {
    Object& o = scene.CreateObject("bump");
    o.GetTransform().SetLocalScale(0.8f);
    // From(): jump to the given end value, come back to the value it had.
    TweenScale(o.GetTransform(), 1.25f, 0.25f).From();
    EXPECT_EQ(o.GetTransform().LocalScale(), glm::vec3(1.25f));  // before any frame
    Run(0.25f, 0.125f);
    EXPECT_EQ(o.GetTransform().LocalScale(), glm::vec3(0.8f));

    // From(value): jump to `value`, tween to the end value.
    ValueHolder& h = Holder();
    h.value = 0.3f;
    Linear(h, 1.0f, 0.5f).From(0.0f);
    EXPECT_EQ(h.value, 0.0f);
    Run(0.25f, 0.125f);
    EXPECT_FLOAT_EQ(h.value, 0.5f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheTweenStarts) {
    ValueHolder& h = Holder();
    Linear(h, 10.0f, 1.0f).SetDelay(0.5f);
    Run(0.25f, 0.125f);
    h.value = 4.0f;  // changed during the delay: the tween starts from here
    Run(0.25f, 0.125f);
    EXPECT_EQ(h.value, 4.0f);
    Run(0.5f, 0.125f);
    EXPECT_FLOAT_EQ(h.value, 7.0f);
    Run(0.5f, 0.125f);
    EXPECT_EQ(h.value, 10.0f);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStart) {
    Object& o = scene.CreateObject("text");
    o.GetTransform().SetPosition({1, 20, 3});
    TweenMoveY(o.GetTransform(), 50.0f, 0.35f).SetRelative();
    Run(0.35f, 0.05f);
    EXPECT_NEAR(o.GetTransform().Position().y, 70.0f, 1e-4f);
    EXPECT_EQ(o.GetTransform().Position().x, 1.0f);
}

// Kill, complete, rewind and restart, by id and by target, on a tween halfway from 0 to 10.
TEST_F(TweenTest, ControlByIdAndByTarget) {
    struct Case {
        const char* name;
        int (*byId)(Scene&, std::string_view);
        int (*byTarget)(Scene&, TweenTarget);
        float valueAfter;  // right after the call
        float valueLater;  // 0.25 s later
        int completions;
        bool activeAfter;
    };
    const Case cases[] = {
        {"Kill", [](Scene& s, std::string_view id) { return Tweens::Kill(s, id); },
         [](Scene& s, TweenTarget t) { return Tweens::Kill(s, t); }, 5.0f, 5.0f, 0, false},
        {"KillComplete", [](Scene& s, std::string_view id) { return Tweens::Kill(s, id, true); },
         [](Scene& s, TweenTarget t) { return Tweens::Kill(s, t, true); }, 10.0f, 10.0f, 1, false},
        {"Complete", [](Scene& s, std::string_view id) { return Tweens::Complete(s, id); },
         [](Scene& s, TweenTarget t) { return Tweens::Complete(s, t); }, 10.0f, 10.0f, 1, false},
        {"Rewind", [](Scene& s, std::string_view id) { return Tweens::Rewind(s, id); },
         [](Scene& s, TweenTarget t) { return Tweens::Rewind(s, t); }, 0.0f, 0.0f, 0, true},
        {"Restart", [](Scene& s, std::string_view id) { return Tweens::Restart(s, id); },
         [](Scene& s, TweenTarget t) { return Tweens::Restart(s, t); }, 0.0f, 2.5f, 0, true},
    };
    for (const Case& c : cases) {
        for (const bool useId : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (useId ? " by id" : " by target"));
            ValueHolder& h = Holder();
            ValueHolder& other = Holder();
            int completions = 0;
            Tween t = Linear(h, 10.0f, 1.0f).SetId("counter").OnComplete([&] { ++completions; });
            Linear(other, 10.0f, 1.0f).SetId("other");
            Run(0.5f, 0.125f);
            ASSERT_FLOAT_EQ(h.value, 5.0f);
            EXPECT_EQ(useId ? c.byId(scene, "counter") : c.byTarget(scene, &h), 1);
            EXPECT_FLOAT_EQ(h.value, c.valueAfter);
            Run(0.25f, 0.125f);
            EXPECT_FLOAT_EQ(h.value, c.valueLater);
            EXPECT_EQ(completions, c.completions);
            EXPECT_EQ(t.IsActive(), c.activeAfter);
            EXPECT_FLOAT_EQ(other.value, 7.5f);  // nothing else is touched
            Tweens::KillAll(scene);
        }
    }
}

TEST_F(TweenTest, RestartThenKillLeavesTheStartValue) {
    // The drag hint's finger: a sweep with a delay, stopped by its id wherever it is.
    Object& finger = scene.CreateObject("Finger");
    finger.GetTransform().SetLocalPosition({40, 0, 0});
    TweenLocalMoveX(finger.GetTransform(), -85.0f, 1.0f)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetDelay(0.2f)
        .SetId("fingerObjMove");
    Run(1.7f, 0.1f);
    ASSERT_NE(finger.GetTransform().LocalPosition().x, 40.0f);
    EXPECT_EQ(Tweens::Restart(scene, "fingerObjMove"), 1);
    EXPECT_EQ(Tweens::Kill(scene, "fingerObjMove"), 1);
    Run(0.5f, 0.1f);
    EXPECT_EQ(finger.GetTransform().LocalPosition().x, 40.0f);
    EXPECT_FALSE(Tweens::IsTweening(scene, "fingerObjMove"));
}

TEST_F(TweenTest, CompletingAnEndlessPingPongStopsAtItsEndValue) {
    ValueHolder& h = Holder();
    Tween t = Linear(h, 1.0f, 0.5f).SetLoops(-1, LoopType::Yoyo);
    Run(0.75f, 0.125f);  // on the way back
    t.Complete();
    EXPECT_EQ(h.value, 1.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    Object& o = scene.CreateObject("splat");
    int completions = 0;
    Tween move = TweenMoveX(o.GetTransform(), -2.0f, 1.0f).OnComplete([&] { ++completions; });
    const TweenTarget target(o.GetTransform());
    ValueHolder& h = Holder();
    Tween value = Linear(h, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    Run(0.5f);
    scene.Destroy(&o);
    scene.Destroy(&h.GetObject());
    scene.Frame(1.0f / 60.0f);
    // Gone with the frame's last step, before the next walk ends its tween: no longer tweening.
    EXPECT_FALSE(Tweens::IsTweening(scene, target));
    Run(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(scene), 0);
    // Stale handles stay harmless.
    move.SetEase(Ease::InBack).Kill(true);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CallbackIsSkippedOnceItsOwnerIsGone) {
    ValueHolder& h = Holder();
    ValueHolder& owner = Holder();
    int calls = 0;
    Linear(h, 1.0f, 0.5f).OnUpdate(&owner, [&] { ++calls; }).OnComplete(&owner, [&] { ++calls; });
    Run(0.25f, 0.125f);
    EXPECT_EQ(calls, 2);
    scene.Destroy(&owner.GetObject());
    Run(0.5f, 0.125f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(h.value, 1.0f);  // the tween itself belongs to h and runs on
}

TEST_F(TweenTest, TweensAdvanceInCreationOrderSoTheLastOneWins) {
    ValueHolder& h = Holder();
    Linear(h, 10.0f, 1.0f);
    Linear(h, -10.0f, 1.0f);
    Run(1.0f, 0.25f);
    EXPECT_EQ(h.value, -10.0f);
}

TEST_F(TweenTest, ScaledAndUnscaledTime) {
    ValueHolder& scaled = Holder();
    ValueHolder& unscaled = Holder();
    Linear(scaled, 1.0f, 1.0f);
    Linear(unscaled, 1.0f, 1.0f).SetUpdate(true);
    scene.GetTime().timeScale = 0.0f;
    Run(0.5f, 0.125f);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_FLOAT_EQ(unscaled.value, 0.5f);
    scene.GetTime().timeScale = 2.0f;
    Run(0.25f, 0.125f);
    EXPECT_FLOAT_EQ(scaled.value, 0.5f);
}

TEST_F(TweenTest, RotationModes) {
    // -360 about z: FastBeyond360 turns all the way round, Fast does not turn at all.
    Object& shine = scene.CreateObject("ShineEffect");
    Object& still = scene.CreateObject("Still");
    TweenRotate(shine.GetTransform(), {0, 0, -360}, 5.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    TweenRotate(still.GetTransform(), {0, 0, -360}, 5.0f, RotateMode::Fast).SetEase(Ease::Linear);
    Run(2.5f, 0.125f);
    EXPECT_NEAR(shine.GetTransform().EulerAngles().z, 180.0f, 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(still.GetTransform().Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
    Run(1.25f, 0.125f);
    EXPECT_NEAR(shine.GetTransform().EulerAngles().z, 90.0f, 1e-3f);

    // Fast takes the short way: from 0 to 270 about y passes through 315, not 135.
    Object& turn = scene.CreateObject("Turn");
    TweenRotate(turn.GetTransform(), {0, 270, 0}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f, 0.125f);
    EXPECT_NEAR(turn.GetTransform().EulerAngles().y, 315.0f, 1e-3f);
}

TEST_F(TweenTest, AlphaTweenLeavesTheOtherChannelsToOthers) {
    ValueHolder& widget = Holder();
    glm::vec4 color{1, 0, 0, 0};
    TweenAlpha(
        scene, &widget, [&] { return color; }, [&](const glm::vec4& c) { color = c; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear);
    Run(0.5f, 0.25f);
    color.g = 1.0f;  // someone recolours the widget while it fades
    Run(0.25f, 0.25f);
    EXPECT_EQ(color, glm::vec4(1, 1, 0, 0.75f));
}

TEST_F(TweenTest, CounterWritesWholeNumbersOnlyWhenTheyChange) {
    ValueHolder& text = Holder();
    std::vector<int> written;
    TweenCounter(scene, &text, 0, 18, 0.75f, [&](int n) { written.push_back(n); }).SetEase(Ease::Linear);
    Run(0.75f, 0.0125f);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 18);
    for (size_t i = 1; i < written.size(); ++i) EXPECT_GT(written[i], written[i - 1]);
    EXPECT_LE(written.size(), 19u);

    std::vector<int> down;
    TweenCounter(scene, &text, 5, -3, 0.5f, [&](int n) { down.push_back(n); });
    Run(0.5f, 0.05f);
    EXPECT_EQ(down.back(), -3);
}

TEST(FormatCountTest, WithAndWithoutThousandsSeparators) {
    struct Case {
        int value;
        const char* plain;
        const char* separated;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {18, "18", "18"},
        {999, "999", "999"},
        {1000, "1000", "1,000"},
        {1234567, "1234567", "1,234,567"},
        {-45210, "-45210", "-45,210"},
        {INT_MIN, "-2147483648", "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCount(c.value, false), c.plain);
        EXPECT_EQ(FormatCount(c.value, true), c.separated);
    }
}

TEST_F(TweenTest, ZeroDurationEndlessLoopEndsAtOnceInsteadOfHanging) {
    ValueHolder& h = Holder();
    int completions = 0;
    Linear(h, 3.0f, 0.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    scene.Frame(0.1f);
    EXPECT_EQ(h.value, 3.0f);
    Run(0.3f, 0.1f);  // ends or keeps looping once per frame, never spins
    EXPECT_LE(completions, 1);
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensDuringTheWalk) {
    ValueHolder& h = Holder();
    std::vector<Tween> made;
    Tween self = Linear(h, 1.0f, 0.25f);
    self.OnUpdate([&] {
        // Enough new tweens to grow the pool while the walk holds a record of it.
        for (int i = 0; i < 600; ++i) made.push_back(Linear(h, 2.0f, 1.0f));
        self.Kill();
    });
    scene.Frame(0.125f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(made.size(), 600u);
    EXPECT_EQ(Tweens::ActiveCount(scene), 600);
    Run(1.0f, 0.125f);
    EXPECT_EQ(h.value, 2.0f);
}

TEST_F(TweenTest, ARecycledSlotKeepsNothingOfItsLastTween) {
    // A tween and the sequence driving it, each with every setting changed, end together; the two tweens
    // made next take their slots and must behave as any new tween does.
    ValueHolder& old = Holder();
    int oldCalls = 0;
    Tween child = Linear(old, 5.0f, 0.5f)
                      .SetEase(Ease::OutBack)
                      .SetLoops(3, LoopType::Yoyo)
                      .SetDelay(0.25f)
                      .SetId("old")
                      .SetUpdate(true)
                      .SetRelative()
                      .OnUpdate([&] { ++oldCalls; })
                      .OnStepComplete([&] { ++oldCalls; })
                      .OnComplete([&] { ++oldCalls; });
    Sequence seq = MakeSequence(scene).Append(child).AppendCallback([&] { ++oldCalls; });
    seq.SetId("old").Pause();
    scene.Frame(0.1f);
    seq.Kill();
    scene.Frame(0.1f);  // the ended records go back to the pool

    ValueHolder& a = Holder();
    ValueHolder& b = Holder();
    const Tween first = TweenFloat(
        scene, &a, [&a] { return a.value; }, [&a](float v) { a.value = v; }, 1.0f, 1.0f);
    const Tween second = TweenFloat(
        scene, &b, [&b] { return b.value; }, [&b](float v) { b.value = v; }, 1.0f, 1.0f);
    ASSERT_EQ(first.Index(), seq.Index());
    ASSERT_EQ(second.Index(), child.Index());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(scene, "old"));
    scene.GetTime().timeScale = 0.5f;  // both run on scaled time: a second of frames is half of either
    Run(1.0f);
    for (const ValueHolder* h : {&a, &b}) EXPECT_FLOAT_EQ(h->value, EaseValue(kDefaultEase, 0.5f));
    Run(1.0f);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
    EXPECT_FALSE(first.IsActive());  // one pass, no loops
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(oldCalls, 0);
}

TEST_F(TweenTest, PoolStopsGrowingOnceWarm) {
    TweenManager& pool = scene.Service<TweenManager>();
    ValueHolder& h = Holder();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i) Linear(h, 1.0f, 0.1f);
        Run(0.2f, 0.1f);
    }
    const size_t warm = pool.PoolSize();
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 1000; ++i) Linear(h, 1.0f, 0.1f);
        Run(0.2f, 0.1f);
    }
    EXPECT_EQ(pool.PoolSize(), warm);
    EXPECT_EQ(Tweens::ActiveCount(scene), 0);
}

}  // namespace
}  // namespace engine
