// Object lifetime: handles across destruction and slot reuse, on-destruction exactly once on every path,
// finding objects and instantiating templates.
#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/Trace.h"

namespace {

using engine::Object;
using engine::ObjectRef;
using engine::Ref;
using engine::Scene;
using testutil::Counted;

// Shorter than the 0.02 s physics step, so the first frame of a fresh scene runs no step at all.
// Destruction therefore has to complete at the end of a frame even when no step ran.
constexpr float kFrame = 1.0f / 60.0f;

// Follows one slot through its whole life: object created, marked, gone, slot taken again. The
// references made at the start are never reassigned, so each later check shows how the same stored
// handle reads at that stage.
TEST(LifetimeTest, HandlesReadEmptyAfterDestructionAndAfterTheirSlotIsReused) {
    Scene scene;
    Object& a = scene.CreateObject("a");
    Object& child = scene.CreateObject("child", &a.GetTransform());
    Counted& c = a.AddComponent<Counted>();
    const ObjectRef refA(&a), refChild(&child);
    const Ref<Counted> refC(&c);
    // Copied by value while the object exists, because the reference a may not be touched once the
    // frame below has destroyed it.
    const engine::Handle oldHandle = a.GetHandle();
    EXPECT_FALSE(ObjectRef());
    EXPECT_FALSE(Ref<Counted>());

    scene.Destroy(&a);
    // Marked, still readable until the end of the step.
    EXPECT_EQ(refA.Get(), &a);
    EXPECT_TRUE(a.IsDestroying());
    scene.Frame(kFrame);
    // Only the parent was passed to Destroy; its child and its component have to go with it.
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refChild);
    EXPECT_FALSE(refC);
    EXPECT_EQ(scene.Get(oldHandle), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 0u);

    // New objects take the freed slots, with a new generation: the old handles stay empty.
    Object& b = scene.CreateObject("b");
    Counted& d = b.AddComponent<Counted>();
    // Two object slots were freed, those of a and its child, and this expects a's to be handed out
    // first. A change in the order of slot reuse breaks this line even if handles still work.
    EXPECT_EQ(b.GetHandle().index, oldHandle.index);
    EXPECT_NE(b.GetHandle(), oldHandle);
    EXPECT_FALSE(refA);
    EXPECT_FALSE(refC);
    EXPECT_EQ(ObjectRef(&b).Get(), &b);
    EXPECT_EQ(Ref<Counted>(&d).Get(), &d);

    // A component can go on its own; its object stays.
    const Ref<Counted> refD(&d);
    scene.Destroy(&d);
    scene.Frame(kFrame);
    EXPECT_FALSE(refD);
    EXPECT_EQ(b.GetComponent<Counted>(), nullptr);
    EXPECT_EQ(ObjectRef(&b).Get(), &b);
}

// One way for an object to end. The path always receives the root object, even when the counted
// component sits on the child.
struct EndPath {
    // Shown in failure traces, and also compared by text below: the "scene ends" entry is
    // recognised by this exact wording.
    const char* what;
    bool onChild;  // the counted component sits on a child of the object the path acts on
    std::function<void(Scene&, Object& root, Counted& c)> run;
};

// Each path gets a scene of its own and is checked twice: after ten more frames, which catches a
// missed or repeated call, and after the scene is gone, which catches a call repeated by its
// teardown.
TEST(LifetimeTest, OnDestroyRunsExactlyOnceOnEveryPath) {
    const EndPath paths[] = {
        {"destroyed", false, [](Scene& s, Object& o, Counted&) { s.Destroy(&o); }},
        {"destroyed twice", false,
         [](Scene& s, Object& o, Counted&) {
             s.Destroy(&o);
             s.Destroy(&o);
         }},
        {"destroyed after a delay", false, [](Scene& s, Object& o, Counted&) { s.Destroy(&o, 0.05f); }},
        {"delayed, then at once", false,
         [](Scene& s, Object& o, Counted&) {
             // The delayed request is still pending when the object goes, and comes due within the
             // ten frames that follow. It must then find nothing to destroy.
             s.Destroy(&o, 0.05f);
             s.Destroy(&o);
         }},
        {"destroyed immediately", false, [](Scene& s, Object& o, Counted&) { s.DestroyImmediate(&o); }},
        {"destroyed, then immediately", false,
         [](Scene& s, Object& o, Counted&) {
             s.Destroy(&o);
             s.DestroyImmediate(&o);
         }},
        {"parent destroyed", true, [](Scene& s, Object& o, Counted&) { s.Destroy(&o); }},
        {"parent destroyed immediately", true, [](Scene& s, Object& o, Counted&) { s.DestroyImmediate(&o); }},
        {"component destroyed", false, [](Scene& s, Object&, Counted& c) { s.Destroy(&c); }},
        {"component, then its object", false,
         [](Scene& s, Object& o, Counted& c) {
             s.Destroy(&c);
             s.Destroy(&o);
         }},
        {"deactivated, then destroyed", false,
         [](Scene& s, Object& o, Counted&) {
             o.SetActive(false);
             s.Destroy(&o);
         }},
        {"destroys its object again in OnDestroy", false,
         [](Scene& s, Object& o, Counted& c) {
             // Counted raises its number before it calls this, so a nested destruction that ran
             // the hook again would show as a count above one.
             c.onDestroy = [](Counted& self) {
                 self.GetScene().Destroy(&self.GetObject());
                 self.GetScene().DestroyImmediate(&self.GetObject());
             };
             s.Destroy(&o);
         }},
        {"destroys its parent in OnDestroy", true,
         [](Scene& s, Object& o, Counted& c) {
             // Here the request climbs upwards: the child's hook asks for the parent whose own
             // immediate destruction is already under way.
             c.onDestroy = [&o](Counted& self) { self.GetScene().DestroyImmediate(&o); };
             s.DestroyImmediate(&o);
         }},
        {"scene cleared", false, [](Scene& s, Object&, Counted&) { s.Clear(); }},
        {"scene ends", true, [](Scene&, Object&, Counted&) {}},
    };
    for (const EndPath& p : paths) {
        SCOPED_TRACE(p.what);
        // Declared outside the inner block because the component writes to it through a pointer
        // while the scene is being torn down.
        int count = 0;
        {
            Scene scene;
            Object& root = scene.CreateObject("root");
            Object& child = scene.CreateObject("child", &root.GetTransform());
            Counted& c = (p.onChild ? child : root).AddComponent<Counted>();
            c.destroyCount = &count;
            scene.Frame(kFrame);
            p.run(scene, root, c);
            // Ten frames are about 0.17 s, well past the 0.05 s delays above. Only the scene and
            // the count are used from here on, since root, child and c may already be gone.
            for (int i = 0; i < 10; ++i) scene.Frame(kFrame);
            // With "scene ends" nothing has been destroyed yet, so the count is still 0 here and
            // reaches 1 only when the block closes.
            if (std::string(p.what) != "scene ends") {
                EXPECT_EQ(count, 1);
            }
        }
        EXPECT_EQ(count, 1);
    }
}

TEST(LifetimeTest, DestructionInsideAnotherCallbackWaitsForTheEndOfTheStep) {
    // One component destroys another object during its update; that object still gets this frame's
    // update (it was readable) but no later callback.
    struct Killer : engine::Component {
        // In the second frame the target is already gone, so Get gives null and the test relies on
        // Destroy accepting it.
        void Update() override { GetScene().Destroy(target.Get()); }
        ObjectRef target;
    };
    testutil::Log log;
    Scene scene;
    Object& victim = scene.CreateObject("victim");
    // Use comes after AddComponent, so hooks that ran while the component was being added found no
    // log. That is why the expected list has no v.Awake or v.OnEnable.
    victim.AddComponent<testutil::Tracer>().Use(&log, "v");
    Object& killer = scene.CreateObject("killer");
    killer.AddComponent<Killer>().target = &victim;
    // A full 0.02 s rather than kFrame, so that the first frame includes one physics step and
    // v.FixedUpdate is logged.
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    // LateUpdate is still delivered in the frame that marked the victim; disabling and destruction
    // follow it. The second frame must add nothing.
    const testutil::Log expected = {"v.Start",      "v.FixedUpdate", "v.Update",
                                    "v.LateUpdate", "v.OnDisable",   "v.OnDestroy"};
    EXPECT_EQ(log, expected);
}

// Two objects share both name and tag, so the single-result lookups have to pick one: the oldest
// active match. The hidden object carries the tag too, and must be left out of each result.
TEST(LifetimeTest, FindsObjectsByTagAndNameAndComponentsInChildren) {
    Scene scene;
    Object& a = scene.CreateObject("Ring");
    a.SetTag("Ring");
    Object& b = scene.CreateObject("Ring");
    b.SetTag("Ring");
    Object& hidden = scene.CreateObject("Hidden");
    hidden.SetTag("Ring");
    hidden.SetActive(false);
    Object& deep = scene.CreateObject("Deep", &b.GetTransform());
    Object& deeper = scene.CreateObject("Deeper", &deep.GetTransform());
    Counted& inDeeper = deeper.AddComponent<Counted>();

    EXPECT_EQ(scene.FindWithTag("Ring"), &a);
    EXPECT_EQ(scene.FindObjectsWithTag("Ring"), (std::vector<Object*>{&a, &b}));
    EXPECT_EQ(scene.FindWithTag("Nothing"), nullptr);
    EXPECT_EQ(scene.Find("Ring"), &a);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(b.GetTransform().Find("Deep"), &deep.GetTransform());
    EXPECT_EQ(b.GetTransform().Find("Deeper"), nullptr);  // direct children only
    EXPECT_EQ(b.GetComponentInChildren<Counted>(), &inDeeper);
    // Switching off deep also makes deeper inactive through the hierarchy, though its own flag is
    // still on. Passing true makes the search include such objects.
    deep.SetActive(false);
    EXPECT_EQ(b.GetComponentInChildren<Counted>(), nullptr);
    EXPECT_EQ(b.GetComponentInChildren<Counted>(true), &inDeeper);
    EXPECT_EQ(scene.FindObjectOfType<Counted>(), nullptr);

    // A newer match in an older object's freed slot does not come first.
    scene.DestroyImmediate(&a);
    Object& c = scene.CreateObject("Ring");
    c.SetTag("Ring");
    // The premise of the checks below: c is newer than b but sits in a lower slot. Without that, a
    // search going by slot order would pass as well.
    ASSERT_LT(c.GetHandle().index, b.GetHandle().index);
    EXPECT_EQ(scene.FindWithTag("Ring"), &b);
    EXPECT_EQ(scene.Find("Ring"), &b);
    EXPECT_EQ(scene.FindObjectsWithTag("Ring"), (std::vector<Object*>{&b, &c}));
}

TEST(LifetimeTest, InstancesOfATemplateLandAtTheGivenPoseUnderTheirParent) {
    engine::ObjectDesc ring;
    ring.name = "Ring";
    ring.position = {1, 2, 3};
    engine::ObjectDesc circle;
    circle.name = "Circle";
    circle.position = {0, 1, 0};
    ring.children.push_back(circle);

    Scene scene;
    Object& holder = scene.CreateObject("holder");
    holder.GetTransform().SetPosition({10, 0, 0});
    holder.GetTransform().SetEulerAngles({0, 90, 0});
    const glm::quat turn = engine::QuatFromEuler({0, 0, 90});
    // The pose is in world space and replaces the template's own (1, 2, 3). Taken as local to the
    // holder, which stands at x = 10 and is turned 90 degrees about y, (38, 0, 13) would land at
    // (23, 0, -38) instead.
    Object& r = scene.Instantiate(ring, glm::vec3(38, 0, 13), turn, &holder.GetTransform());
    EXPECT_EQ(r.GetTransform().Parent(), &holder.GetTransform());
    const glm::vec3 p = r.GetTransform().Position();
    EXPECT_NEAR(p.x, 38, 1e-4);
    EXPECT_NEAR(p.z, 13, 1e-4);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(glm::abs(glm::dot(r.GetTransform().Rotation(), turn)), 1.0f, 1e-5);
    // The child keeps its local place: one unit along the instance's own up, which now points along -x.
    const glm::vec3 c = r.GetTransform().Find("Circle")->Position();
    EXPECT_NEAR(c.x, 37, 1e-4);
    EXPECT_NEAR(c.y, 0, 1e-4);

    // A template naming a component nobody registered fails as a whole, leaving nothing behind.
    ring.children[0].components.push_back({"NoSuchComponent", {}});
    // The source text becomes the prefix of the failure message. It is cleared again below so that
    // the Picky message is expected without one.
    ring.children[0].source = "Prefabs/Ring.json:4:7";
    const size_t before = scene.ObjectCount();
    EXPECT_THROW(scene.Instantiate(ring, &holder.GetTransform()), engine::UnknownComponentError);
    // The scene says where the file names it.
    EXPECT_EQ(scene.LoadFailure(),
              "Prefabs/Ring.json:4:7: component \"NoSuchComponent\" on object \"Circle\"");
    ring.children[0].source.clear();
    // The bad component is on the child, so the root of the failed instance must not remain
    // either. The single child still under the holder is the earlier, successful instance.
    EXPECT_EQ(scene.ObjectCount(), before);
    EXPECT_EQ(holder.GetTransform().ChildCount(), 1u);

    // So does one whose properties a component cannot read: its own error goes on, and the scene says
    // which component on which object it was.
    struct Picky : engine::Component {
        void Load(const nlohmann::json& props) override {
            if (!props.at("speed").is_number()) throw std::invalid_argument("Picky: speed must be a number");
        }
    };
    engine::ComponentRegistry::Register<Picky>("Picky", {"speed"});
    // The property is present but is a string, so at() succeeds and the type check in Load throws.
    // The exception must arrive with its own type, while LoadFailure now describes this failure
    // instead of the previous one.
    ring.children[0].components = {{"Picky", {{"speed", "fast"}}}};
    EXPECT_THROW(scene.Instantiate(ring), std::invalid_argument);
    EXPECT_EQ(scene.LoadFailure(), "component \"Picky\" on object \"Circle\"");
    EXPECT_EQ(scene.ObjectCount(), before);
}

}  // namespace
