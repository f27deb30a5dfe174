// Misuse that a run survives goes through the engine's one report, once, with what was wrong; the engine
// then carries on as the report says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Report.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"

namespace {

using engine::Scene;

// Counts the calls of its operation "Tick". "Tock" is never registered, which gives the cases a
// name that cannot be found.
class Ticks : public engine::Component {
public:
    void Awake() override {
        RegisterMethod("Tick", [this] { ++ticks; });
    }
    int ticks = 0;
};

// Starts a tween on a new object of the given scene, so the argument decides which scene the tween
// belongs to.
engine::Tween Scale(Scene& scene) {
    return engine::TweenScale(scene.CreateObject("scaled").GetTransform(), 2.0f, 1.0f);
}

// Runs each misuse in a new scene and compares the full list of reports, so a repeated report
// fails just as a missing one does.
TEST(MisuseReportTest, EachMisuseIsReportedOnceAndTheRunGoesOn) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> misuse;
        const char* report;  // "" for correct use, which reports nothing
    };
    const Case cases[] = {
        {"a timer that names a registered operation",
         [](Scene& s) { s.CreateObject("clock").AddComponent<Ticks>().Invoke("Tick", 0.0f); }, ""},
        {"a timer that names no registered operation",
         [](Scene& s) { s.CreateObject("clock").AddComponent<Ticks>().InvokeRepeating("Tock", 0.0f, 0.01f); },
         "timer \"Tock\" on object \"clock\": no operation of that name is registered; the timer is dropped"},
        {"a timer that would fire without end in one frame",
         [](Scene& s) {
             Ticks& t = s.CreateObject("clock").AddComponent<Ticks>();
             // One frame of 1/60 s holds about 166,667 periods of 1e-7 s, more than the 100,000
             // firings allowed.
             t.InvokeRepeating("Tick", 0.0f, 1e-7f);
             s.Frame(1.0f / 60.0f);
             EXPECT_EQ(t.ticks, 100000);
             EXPECT_TRUE(t.IsInvoking("Tick"));  // it would go on next frame
             // The frames run after the case would otherwise reach the limit again and could add
             // more reports.
             t.CancelInvoke();
         },
         "timers: 100000 firings in one frame; the rest wait for the next frame"},
        {"a sequence given a tween", [](Scene& s) { engine::MakeSequence(s).Append(Scale(s)); }, ""},
        {"a sequence given an ended tween",
         [](Scene& s) {
             // The handle outlives its tween: after Kill it still names a tween, but one that can
             // no longer be placed.
             const engine::Tween t = Scale(s);
             t.Kill();
             engine::MakeSequence(s).Join(t);
         },
         "sequence: cannot place a tween, the tween has ended, or is another scene's; it is left out"},
        {"a sequence given another scene's tween",
         [](Scene& s) {
             // This scene ends with the lambda, so its tween has to be refused at the Insert call
             // and not in a later frame.
             Scene other;
             engine::MakeSequence(s).Insert(0.5f, Scale(other));
         },
         "sequence: cannot place a tween, the tween has ended, or is another scene's; it is left out"},
        {"a sequence given itself",
         [](Scene& s) {
             engine::Sequence seq = engine::MakeSequence(s);
             seq.Append(seq);
         },
         "sequence: cannot place a tween, a sequence cannot hold itself; it is left out"},
        {"a tween placed in two sequences",
         [](Scene& s) {
             // The first Append is correct use and stays quiet; only the second is reported.
             const engine::Tween t = Scale(s);
             engine::MakeSequence(s).Append(t);
             engine::MakeSequence(s).Append(t);
         },
         "sequence: cannot place a tween, the tween is in a sequence already; it is left out"},
        {"an ended sequence",
         [](Scene& s) {
             // The tween is live and only the sequence has ended, so the report must blame the
             // sequence.
             engine::Sequence seq = engine::MakeSequence(s);
             seq.Kill();
             seq.Append(Scale(s));
         },
         "sequence: cannot place a tween, the sequence has ended; it is left out"},
        {"an empty sequence handle", [](Scene& s) { engine::Sequence().Append(Scale(s)); },
         "sequence: cannot place a tween in an empty sequence handle; it is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> reports;
        // Declared before the scene, so it is still in place while the scene is torn down. The
        // view is copied into a string because its text need not outlive the call.
        const engine::ScopedMisuseSink sink([&](std::string_view m) { reports.emplace_back(m); });
        Scene scene;
        c.misuse(scene);
        // Some misuse shows only when a timer fires. Three frames cover 0.05 s, about five periods
        // of the "Tock" timer, yet it may be reported just once.
        for (int i = 0; i < 3; ++i) scene.Frame(1.0f / 60.0f);
        const std::vector<std::string> expected =
            *c.report == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.report};
        EXPECT_EQ(reports, expected);
    }
}

TEST(MisuseReportTest, WithoutASinkAReportIsOneLineOnStderr) {
    // An empty function stands for having no sink, which sends the report to stderr with a prefix
    // and a line end added.
    const engine::ScopedMisuseSink none({});
    testing::internal::CaptureStderr();
    engine::ReportMisuse("something was wrong");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "engine: something was wrong\n");
}

}  // namespace
