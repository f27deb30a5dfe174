// The frame loop: the order of one frame, first activation, the fixed-step accumulator with its cap, and
// the same state whatever frame times give the same physics steps.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/Trace.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Stage;
using testutil::Log;
using testutil::Tracer;

// Logs its timer and its routine next to the hooks, and the frame time each hook saw.
class Clocked : public engine::Component {
public:
    void Start() override {
        RegisterMethod("Tick", [this] { log->push_back("Timer"); });
        Invoke("Tick", 0.03f);
        StartRoutine(Run());
    }
    void FixedUpdate() override {
        log->push_back("FixedUpdate dt=" + std::to_string(GetScene().GetTime().deltaTime));
    }
    void Update() override { log->push_back("Update dt=" + std::to_string(GetScene().GetTime().deltaTime)); }
    engine::Routine Run() {
        co_await engine::WaitNextFrame();
        log->push_back("Routine");
    }
    Log* log = nullptr;
};

TEST(FrameLoopTest, OneFrameRunsInTheEnginesOrder) {
    Log log;
    Scene scene;
    Object& o = scene.CreateObject("o");
    bool destroyInTweens = false;
    for (Stage s : {Stage::Input, Stage::PhysicsStep, Stage::Tweens, Stage::Animation, Stage::Camera,
                    Stage::FrameEnd, Stage::StepEnd}) {
        static const char* const kNames[] = {"Input",  "Physics",  "Tweens", "Animation",
                                             "Camera", "FrameEnd", "StepEnd"};
        scene.OnStage(s, [&, s] {
            log.push_back(std::string("stage ") + kNames[static_cast<int>(s)]);
            // Destroyed mid-frame, it still gets this frame's late callback, and goes at the frame's end.
            if (s == Stage::Tweens && destroyInTweens) scene.Destroy(&o);
        });
    }
    o.AddComponent<Tracer>().Use(&log, "t");
    o.AddComponent<Clocked>().log = &log;
    scene.Frame(0.02f);  // first activations, one step, the timer; the routine waits a frame
    log.clear();
    scene.GetTime().timeScale = 0.5f;
    destroyInTweens = true;
    scene.Frame(0.08f);  // 0.04 s of game time: two steps

    const Log expected = {
        "stage Input",
        "t.FixedUpdate",
        "FixedUpdate dt=0.020000",
        "stage Physics",
        "stage StepEnd",
        "t.FixedUpdate",
        "FixedUpdate dt=0.020000",
        "stage Physics",
        "stage StepEnd",
        "t.Update",
        "Update dt=0.040000",
        "Timer",
        "Routine",
        "stage Tweens",
        "stage Animation",
        "t.LateUpdate",
        "stage Camera",
        "t.OnDisable",
        "t.OnDestroy",
        "stage FrameEnd",
    };
    EXPECT_EQ(log, expected);
}

TEST(FrameLoopTest, ALoadedSceneIsCreatedWholeBeforeAnythingStarts) {
    struct Early : Tracer {};
    struct Late : Tracer {};
    engine::ComponentRegistry::Register<Early>("OrderEarly", {}, -10);
    engine::ComponentRegistry::Register<Late>("OrderLate", {}, 0);
    // Tracers learn their log through a static, since the registry builds them.
    static Log* sharedLog;
    struct Named : engine::Component {
        void Awake() override { sharedLog->push_back(GetObject().Name() + ".Awake"); }
        void Start() override { sharedLog->push_back(GetObject().Name() + ".Start"); }
    };
    struct NamedEarly : Named {};
    engine::ComponentRegistry::Register<Named>("OrderNamed", {}, 0);
    engine::ComponentRegistry::Register<NamedEarly>("OrderNamedEarly", {}, -5);

    Log log;
    sharedLog = &log;
    engine::ObjectDesc a, b, c;
    a.name = "a";
    a.components = {{"OrderNamed", {}}};
    b.name = "b";
    b.components = {{"OrderNamed", {}}};
    c.name = "c";
    c.components = {{"OrderNamedEarly", {}}};
    engine::ObjectDesc inactive;
    inactive.name = "sleeper";
    inactive.active = false;
    inactive.components = {{"OrderNamed", {}}};

    Scene scene;
    scene.Load({a, b, c, inactive});
    EXPECT_EQ(log, (Log{"c.Awake", "a.Awake", "b.Awake"}));
    scene.Frame(0.02f);
    EXPECT_EQ(log, (Log{"c.Awake", "a.Awake", "b.Awake", "c.Start", "a.Start", "b.Start"}));
    // An inactive object's components wake when it is first activated, and start on the next frame.
    log.clear();
    for (Object* o : scene.Objects())
        if (o->Name() == "sleeper") o->SetActive(true);
    EXPECT_EQ(log, (Log{"sleeper.Awake"}));
    scene.Frame(0.02f);
    EXPECT_EQ(log, (Log{"sleeper.Awake", "sleeper.Start"}));
}

TEST(FrameLoopTest, InactiveObjectsAndDisabledComponentsGetNoCallbacks) {
    Log log;
    Scene scene;
    Object& parent = scene.CreateObject("parent");
    Object& child = scene.CreateObject("child", &parent.GetTransform());
    Tracer& t = child.AddComponent<Tracer>();
    t.Use(&log, "");
    scene.Frame(0.02f);
    log.clear();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    scene.Frame(0.02f);
    child.SetActive(false);
    parent.SetActive(true);  // the child stays off by its own flag
    scene.Frame(0.02f);
    child.SetActive(true);
    scene.Frame(0.02f);
    t.SetEnabled(false);
    scene.Frame(0.02f);
    t.SetEnabled(true);
    EXPECT_EQ(log,
              (Log{"OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate", "OnDisable", "OnEnable"}));
}

TEST(FrameLoopTest, TheAccumulatorTurnsFrameTimesIntoSteps) {
    struct Case {
        const char* what;
        float timeScale;
        std::vector<float> frames;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"exact steps", 1, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        {"sixty per second",
         1,
         {1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f},
         {0, 1, 1, 1, 1, 1}},
        {"short frames add up", 1, {0.005f, 0.005f, 0.005f, 0.005f, 0.005f}, {0, 0, 0, 1, 0}},
        {"a long frame catches up", 1, {0.1f}, {5}},
        {"a stall is cut to a third of a second", 1, {2.0f, 0.02f}, {16, 1}},
        {"half speed", 0.5f, {0.02f, 0.02f, 0.02f, 0.02f}, {0, 1, 0, 1}},
        {"paused", 0, {0.02f, 1.0f}, {0, 0}},
        {"the cap applies before the scale", 2, {1.0f}, {33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.GetTime().timeScale = c.timeScale;
        std::vector<int> steps;
        for (float f : c.frames) {
            const uint64_t before = scene.GetTime().fixedStepCount;
            scene.Frame(f);
            steps.push_back(static_cast<int>(scene.GetTime().fixedStepCount - before));
        }
        EXPECT_EQ(steps, c.steps);
    }
}

// Moves, spawns and draws random numbers only in physics steps, as a simulation should.
class Walker : public engine::Component {
public:
    void FixedUpdate() override {
        auto& t = GetTransform();
        t.SetPosition(t.Position() + glm::vec3(engine::SharedRandom().Range(-1.0f, 1.0f), 0.0f, 0.5f));
        t.Rotate({0, engine::SharedRandom().Range(0.0f, 10.0f), 0});
        if (engine::SharedRandom().Range(0, 4) == 0) {
            Object& o = GetScene().CreateObject("spawned");
            o.GetTransform().SetPosition(t.Position());
            GetScene().Destroy(&o, 0.3f);
        }
    }
};

uint64_t RunWithFrames(const std::vector<float>& frames, uint64_t seed = 42) {
    engine::SharedRandom().Seed(seed);
    Scene scene;
    for (int i = 0; i < 5; ++i) scene.CreateObject("walker" + std::to_string(i)).AddComponent<Walker>();
    for (float f : frames) scene.Frame(f);
    EXPECT_EQ(scene.GetTime().fixedStepCount, 60u);
    return scene.StateHash();
}

TEST(FrameLoopTest, FrameTimesThatGiveTheSameStepsGiveTheSameState) {
    const std::vector<float> steady(60, 0.02f);
    std::vector<float> jittery;
    for (int i = 0; i < 30; ++i) {
        jittery.push_back(0.012f);
        jittery.push_back(0.028f);
    }
    std::vector<float> stalling;
    for (int i = 0; i < 6; ++i) {
        stalling.insert(stalling.end(), {0.0f, 0.0f, 0.02f, 0.18f});  // a 0.18 s hitch every few frames
    }
    const uint64_t h = RunWithFrames(steady);
    // Golden: the same in every build type and on every platform. A change here means transforms, the
    // frame order, the generator or the hash changed, and with it every recorded run's outcome.
    EXPECT_EQ(h, 0x134578e111b15907ull);
    EXPECT_EQ(RunWithFrames(jittery), h);
    EXPECT_EQ(RunWithFrames(stalling), h);
    // And the hash does see the state: another seed moves things elsewhere.
    EXPECT_NE(RunWithFrames(steady, 43), h);
}

}  // namespace
