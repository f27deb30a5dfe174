// Engine timers by name and delayed routines: when they fire, cancelling, and owners that are gone.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"

namespace {

using engine::Object;
using engine::Scene;

// Records the frame number of every call of its operation "Fire".
class Timed : public engine::Component {
public:
    void Awake() override {
        RegisterMethod("Fire", [this] { fired.push_back(GetScene().GetTime().frameCount); });
        RegisterMethod("Other", [this] { ++others; });
    }
    std::vector<uint64_t> fired;
    int others = 0;
};

// Timers are set before the first frame, so their delays count from time zero. A repeating timer
// with delay 0.1 and period 0.25 is due at 0.1, 0.35, 0.6 and 0.85 s, which frames of 0.05 s reach
// in frames 2, 7, 12 and 17.
TEST(TimersTest, OneShotAndRepeatingTimersFireAtTheirTimes) {
    struct Case {
        const char* what;
        float delay, period;
        bool repeating;
        float frame;
        int frames;
        std::vector<uint64_t> fired;  // frame numbers, from 1
    };
    const Case cases[] = {
        {"one shot", 0.1f, 0, false, 0.05f, 10, {2}},
        {"one shot at once", 0.0f, 0, false, 0.05f, 3, {1}},
        {"repeating", 0.1f, 0.25f, true, 0.05f, 20, {2, 7, 12, 17}},
        {"repeating from the start", 0.0f, 0.1f, true, 0.05f, 6, {1, 2, 4, 6}},
        {"a long frame fires each period it covers", 0.1f, 0.1f, true, 0.3f, 2, {1, 1, 1, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        Timed& t = scene.CreateObject("t").AddComponent<Timed>();
        if (c.repeating)
            t.InvokeRepeating("Fire", c.delay, c.period);
        else
            t.Invoke("Fire", c.delay);
        for (int i = 0; i < c.frames; ++i) scene.Frame(c.frame);
        EXPECT_EQ(t.fired, c.fired);
        // A one-shot timer is dropped once it has fired, while a repeating one stays until it is
        // cancelled.
        EXPECT_EQ(t.IsInvoking("Fire"), c.repeating);
    }
}

TEST(TimersTest, CancelByNameStopsOnlyThatName) {
    Scene scene;
    Timed& t = scene.CreateObject("t").AddComponent<Timed>();
    // Due at 0.01, 0.03 and 0.05 s, so each of the three 0.02 s frames covers one firing. "Fire"
    // is cancelled after the first, while "Other" reaches 3.
    t.InvokeRepeating("Fire", 0.01f, 0.02f);
    t.InvokeRepeating("Other", 0.01f, 0.02f);
    scene.Frame(0.02f);
    t.CancelInvoke("Fire");
    EXPECT_FALSE(t.IsInvoking("Fire"));
    EXPECT_TRUE(t.IsInvoking("Other"));
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_EQ(t.fired, (std::vector<uint64_t>{1}));
    EXPECT_EQ(t.others, 3);
    // Without a name, every timer of the component is cancelled.
    t.CancelInvoke();
    scene.Frame(0.02f);
    EXPECT_EQ(t.others, 3);
    EXPECT_FALSE(t.IsInvoking("Other"));

    // A timer may cancel itself from its own call.
    t.RegisterMethod("Once", [&t] {
        // The 0.05 s frame covers several periods of 0.01 s. Cancelling in the first call must
        // also stop the rest of that frame's firings, so the count rises by one only.
        t.CancelInvoke("Once");
        ++t.others;
    });
    t.InvokeRepeating("Once", 0.0f, 0.01f);
    scene.Frame(0.05f);
    scene.Frame(0.05f);
    EXPECT_EQ(t.others, 4);
}

TEST(TimersTest, TimersOfAComponentThatIsGoneNeverFire) {
    // One way for the timers' owner to go. It is run between two frames, with both timers still
    // waiting.
    struct Way {
        const char* what;
        void (*end)(Scene&, Timed&);
    };
    const Way ways[] = {
        {"component destroyed", [](Scene& s, Timed& t) { s.Destroy(&t); }},
        {"object destroyed", [](Scene& s, Timed& t) { s.Destroy(&t.GetObject()); }},
        {"object destroyed at once", [](Scene& s, Timed& t) { s.DestroyImmediate(&t.GetObject()); }},
        {"parent destroyed", [](Scene& s, Timed& t) { s.Destroy(&t.GetTransform().Parent()->GetObject()); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        Scene scene;
        Object& parent = scene.CreateObject("parent");
        Timed& t = scene.CreateObject("t", &parent.GetTransform()).AddComponent<Timed>();
        int calls = 0;
        t.RegisterMethod("Count", [&calls] { ++calls; });
        t.InvokeRepeating("Count", 0.1f, 0.1f);
        // The owner is removed by 0.04 s and its successor is created then, so this timer at 0.05
        // s and the repeating one at 0.1 s come due while the new component exists.
        t.Invoke("Count", 0.05f);
        scene.Frame(0.02f);
        w.end(scene, t);
        scene.Frame(0.02f);
        // A new component in the freed slot, with an operation of the same name, is not the old owner.
        Timed& next = scene.CreateObject("next").AddComponent<Timed>();
        int nextCalls = 0;
        next.RegisterMethod("Count", [&nextCalls] { ++nextCalls; });
        // Runs to 0.44 s, which would have held one single and four repeated firings.
        for (int i = 0; i < 20; ++i) scene.Frame(0.02f);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(nextCalls, 0);
    }
}

// Runs routines that wait, and notes when they finish.
class Waiter : public engine::Component {
public:
    // Waits in game time but notes unscaled time, so both kinds of wait can be compared on one
    // clock.
    engine::Routine WaitScaled(float s) {
        co_await engine::WaitSeconds(s);
        doneAt = GetScene().GetTime().unscaledTime;
    }
    engine::Routine WaitReal(float s) {
        co_await engine::WaitRealtime(s);
        doneAt = GetScene().GetTime().unscaledTime;
    }
    // Its frame holds a guard whose end shows when the routine's state is released.
    engine::Routine Guarded(bool* alive) {
        struct Guard {
            bool* flag;
            // Runs when the routine's frame is destroyed, even if the routine never got past its
            // wait.
            ~Guard() { *flag = false; }
        } guard{alive};
        *alive = true;
        // Far longer than the test runs, so the guard can end only by the routine being released
        // early.
        co_await engine::WaitSeconds(10.0f);
        doneAt = 1.0;
    }
    double doneAt = -1.0;
};

TEST(TimersTest, ARealTimeWaitCompletesWhileTheGameIsPaused) {
    Scene scene;
    Waiter& real = scene.CreateObject("real").AddComponent<Waiter>();
    Waiter& scaled = scene.CreateObject("scaled").AddComponent<Waiter>();
    scene.GetTime().timeScale = 0.0f;
    real.StartRoutine(real.WaitReal(0.2f));
    scaled.StartRoutine(scaled.WaitScaled(0.2f));
    // Seven frames make 0.175 s, just short of the wait.
    for (int i = 0; i < 7; ++i) scene.Frame(0.025f);
    EXPECT_EQ(real.doneAt, -1.0);
    scene.Frame(0.025f);  // 0.2 s of real time have passed
    EXPECT_NEAR(real.doneAt, 0.2, 1e-6);
    // Brings the total to 100 frames, or 2.5 s of real time, with the game clock still at zero.
    // The scaled wait then needs 0.2 s more after the pause, which gives 2.7 s.
    for (int i = 0; i < 92; ++i) scene.Frame(0.025f);
    EXPECT_EQ(scaled.doneAt, -1.0);
    scene.GetTime().timeScale = 1.0f;
    for (int i = 0; i < 8; ++i) scene.Frame(0.025f);
    EXPECT_NEAR(scaled.doneAt, 2.5 + 0.2, 1e-6);
}

TEST(TimersTest, ARoutineEndsWithItsComponent) {
    Scene scene;
    Waiter& w = scene.CreateObject("w").AddComponent<Waiter>();
    bool alive = false;
    w.StartRoutine(w.Guarded(&alive));
    // The body has run up to its first wait before any frame, otherwise the flag would still be
    // false.
    EXPECT_TRUE(alive);
    scene.Frame(0.02f);
    scene.Destroy(&w.GetObject());
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_FALSE(alive);
}

}  // namespace
