/*
 * Exercises small scene components one at a time: a text counter, a key-driven resizer, a tag
 * search, a label that faces away from the camera, a spiral builder and a wing component. Each
 * test builds its own scene, attaches the component, feeds it keys or moves objects, and advances
 * time by whole frames. Results are then read from the objects themselves, such as a text, a scale
 * or a position. Frame counts are chosen to land clearly before or after a timer or a bound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/ColliderShapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Deformer.h"
#include "engine/ui/Text.h"
#include "game/GameComponents.h"
#include "game/entities/EnemyNames.h"
#include "game/entities/Flapper.h"
#include "game/entities/Saniye.h"
#include "game/entities/SizeChange.h"
#include "game/entities/TestSpiral.h"
#include "game/entities/TransformExtensions.h"

namespace {

// Seconds per frame: 50 frames make one second.
constexpr float kFrame = 0.02f;

void Frames(engine::Scene& scene, int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kFrame);
}

// The first count comes on the first frame and the next about a second later. After 202 frames, or
// 4.04 s, there have been five: one at the start and four at whole seconds.
TEST(Saniye, CountsOnceAtOnceAndThenEverySecond) {
    RegisterGameComponents();  // the text's font loader
    engine::Scene scene;
    engine::Object& o = scene.CreateObject("Clock");
    auto& text = o.AddComponent<engine::Text>();
    text.SetText("0");
    o.AddComponent<Saniye>();
    Frames(scene, 1);
    EXPECT_EQ(text.GetText(), "1");
    Frames(scene, 48);  // 0.98 s
    EXPECT_EQ(text.GetText(), "1");
    Frames(scene, 3);  // 1.04 s
    EXPECT_EQ(text.GetText(), "2");
    Frames(scene, 150);
    EXPECT_EQ(text.GetText(), "5");
}

TEST(Saniye, LeavesATextThatIsNoNumberAndKeepsCounting) {
    struct Case {
        const char* text;
        const char* after;
    };
    // Only a whole number that can still grow is counted: the largest 32-bit int stays as it is
    // instead of overflowing. Surrounding spaces are accepted but not written back, so " 41 "
    // becomes "42".
    const Case cases[] = {
        {"abc", "abc"}, {"", ""},       {"1.5", "1.5"}, {"12x", "12x"}, {"2147483647", "2147483647"},
        {"-3", "-2"},   {" 41 ", "42"},
    };
    RegisterGameComponents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Scene scene;
        engine::Object& o = scene.CreateObject("Clock");
        auto& text = o.AddComponent<engine::Text>();
        text.SetText(c.text);
        auto& counter = o.AddComponent<Saniye>();
        Frames(scene, 1);
        EXPECT_EQ(text.GetText(), c.after);
        // The timer is still there: a number written later is counted on.
        EXPECT_TRUE(counter.IsInvoking("SayiArt"));
        text.SetText("7");
        // 52 frames are 1.04 s, enough for exactly one more count.
        Frames(scene, 52);
        EXPECT_EQ(text.GetText(), "8");
    }
}

TEST(SizeChange, KeypadSevenAndEightStretchAlongZWithinBounds) {
    struct Case {
        engine::Key key;
        int frames;
        float z;
    };
    // Ten frames move z by 0.05, so 300 would move it by 1.5, to 2.0 or -1.0. The long cases
    // therefore end on the bounds, 1.25 and 0.1.
    const Case cases[] = {
        {engine::Key::Keypad7, 300, 1.25f},  // from 0.5, stops at the top bound
        {engine::Key::Keypad7, 10, 0.55f},
        {engine::Key::Keypad8, 300, 0.1f},
        {engine::Key::Keypad8, 10, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        engine::Scene scene;
        engine::Object& o = scene.CreateObject("Sized");
        // x and y start at 3 to show that the component overwrites them with 1 and 0.75.
        o.GetTransform().SetLocalScale({3, 3, 0.5f});
        o.AddComponent<SizeChange>();
        auto& input = scene.Service<engine::Input>();
        // One push is enough: the key counts as held in every following frame until a release is
        // pushed.
        input.PushKey(c.key, true);
        Frames(scene, c.frames);
        const glm::vec3 s = o.GetTransform().LocalScale();
        EXPECT_EQ(s.x, 1.0f);
        EXPECT_EQ(s.y, 0.75f);
        EXPECT_NEAR(s.z, c.z, 1e-4f);
    }
    // Both held: the steps cancel, but x and y are still set.
    engine::Scene scene;
    engine::Object& o = scene.CreateObject("Sized");
    o.GetTransform().SetLocalScale({3, 3, 0.5f});
    o.AddComponent<SizeChange>();
    scene.Service<engine::Input>().PushKey(engine::Key::Keypad7, true);
    scene.Service<engine::Input>().PushKey(engine::Key::Keypad8, true);
    Frames(scene, 20);
    EXPECT_NEAR(o.GetTransform().LocalScale().z, 0.5f, 1e-5f);
    EXPECT_EQ(o.GetTransform().LocalScale().x, 1.0f);
}

TEST(SizeChange, LogsTouchedOnlyForAnEnemy) {
    std::vector<std::string> lines;
    // The sink writes into the local vector by reference, so it must be removed before the vector
    // goes away.
    engine::SetDebugLogSink([&](std::string_view l) { lines.emplace_back(l); });
    engine::Scene scene;
    engine::Object& me = scene.CreateObject("Sized");
    me.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
    me.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    me.AddComponent<SizeChange>();
    for (const char* tag : {"Enemy", "Player"}) {
        engine::Object& o = scene.CreateObject(tag);
        o.SetTag(tag);
        // The two bodies sit on opposite sides of the trigger, equally near, so their tags are
        // what tells them apart.
        o.GetTransform().SetPosition({tag[0] == 'E' ? 0.2f : -0.2f, 0, 0});
        o.AddComponent<engine::SphereCollider>();
        auto& body = o.AddComponent<engine::Rigidbody>();
        // Without gravity the bodies do not drop away from the trigger during the frames.
        body.SetUseGravity(false);
    }
    Frames(scene, 3);
    engine::SetDebugLogSink({});
    // One line after three frames: the message comes once per contact, not once per frame.
    EXPECT_EQ(lines, std::vector<std::string>{"touched"});
}

TEST(TransformExtensions, FindsTaggedObjectsBelowInPreOrder) {
    engine::Scene scene;
    engine::Object& root = scene.CreateObject("Root");
    root.SetTag("Enemy");  // never part of its own result
    // Creates the object directly under the given parent; siblings are found in the order they are
    // added here.
    auto add = [&](const char* name, const char* tag, engine::Object& parent) -> engine::Object& {
        engine::Object& o = scene.CreateObject(name, &parent.GetTransform());
        o.SetTag(tag);
        return o;
    };
    engine::Object& a = add("a", "Enemy", root);
    add("a1", "Enemy", a);
    engine::Object& a2 = add("a2", "Other", a);
    // Its parent a2 does not match, yet a2x must be found: the search goes on below objects with
    // another tag.
    add("a2x", "Enemy", a2);
    add("b", "enemy", root);  // tags compare exactly
    add("c", "Enemy", root);
    std::vector<std::string> names;
    for (engine::Object* o : TransformExtensions::FindObjectsWithTag(root.GetTransform(), "Enemy"))
        names.push_back(o->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a2x", "c"}));
    // a2 carries the tag itself but has no such object below it, so the result is empty.
    EXPECT_TRUE(TransformExtensions::FindObjectsWithTag(a2.GetTransform(), "Other").empty());
}

TEST(EnemyNames, TurnsItsBackToTheCamera) {
    engine::Scene scene;
    engine::Object& cam = scene.CreateObject("Cam");
    cam.SetTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.GetTransform().SetPosition({10, 5, -3});
    engine::Object& label = scene.CreateObject("Label");
    label.GetTransform().SetPosition({2, 1, 4});
    label.AddComponent<EnemyNames>();
    Frames(scene, 1);
    // Unit vector from the label to the camera; a dot product of -1 with the label's forward means
    // it points exactly the other way.
    const glm::vec3 toCam = glm::normalize(glm::vec3(10, 5, -3) - glm::vec3(2, 1, 4));
    EXPECT_NEAR(glm::dot(label.GetTransform().Forward(), toCam), -1.0f, 1e-4f);
    // It follows the camera as it moves.
    cam.GetTransform().SetPosition({2, 1, 20});
    Frames(scene, 1);
    EXPECT_NEAR(glm::dot(label.GetTransform().Forward(), glm::vec3(0, 0, 1)), -1.0f, 1e-4f);
}

TEST(TestSpiral, KeypadSixAddsPartsThatShareTheClonersDeformersAndCurls) {
    RegisterGameComponents();
    engine::Scene scene;
    engine::Object& root = scene.CreateObject("Spiral");
    // Off the origin on purpose, so that world and local x differ in the position check below.
    root.GetTransform().SetPosition({1, 0, 0});
    engine::Object& bend = scene.CreateObject("Bend", &root.GetTransform());
    auto& bender = bend.AddComponent<engine::BendDeformer>();
    engine::Object& cloner = scene.CreateObject("Cloner", &root.GetTransform());
    auto& host = cloner.AddComponent<engine::Deformable>();
    host.AddDeformer(bender);
    auto& spiral = root.AddComponent<TestSpiral>();
    auto& input = scene.Service<engine::Input>();
    Frames(scene, 1);
    EXPECT_TRUE(spiral.partsBucket.empty());
    input.PushKey(engine::Key::Keypad6, true);
    // The key adds one part for every frame it is held, so three frames give three parts; the two
    // frames after the release add none.
    Frames(scene, 3);
    input.PushKey(engine::Key::Keypad6, false);
    Frames(scene, 2);
    ASSERT_EQ(spiral.partsBucket.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        engine::Object* part = spiral.partsBucket[i].Get();
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetTransform().Parent(), &root.GetTransform());
        // Parts stand at world x 0, 0.1 and 0.2 although their parent is at x = 1.
        EXPECT_NEAR(part->GetTransform().Position().x, 0.1f * static_cast<float>(i), 1e-5f);  // world x
        auto* own = part->GetComponentInChildren<engine::Deformable>(true);
        ASSERT_NE(own, nullptr);
        // Compares addresses: the part uses the host's own list, not a copy with equal entries.
        EXPECT_EQ(&own->Deformers(), &host.Deformers());
    }
    // Both values follow the part count: with three parts the angle is 15 + 360 = 375 and the top
    // is 0.3 - 0.05 = 0.25.
    EXPECT_FLOAT_EQ(bender.Angle(), 3 * 5.0f + 360.0f);
    EXPECT_NEAR(bender.Top(), 0.1f * 3 - 0.05f, 1e-6f);
}

TEST(Flapper, ItsOperationsChangeNothing) {
    engine::Scene scene;
    engine::Object& bird = scene.CreateObject("Bird");
    engine::Object& wing = scene.CreateObject("Wing", &bird.GetTransform());
    wing.GetTransform().SetLocalPosition({1, 2, 3});
    auto& flapper = bird.AddComponent<Entities::Flapper>();
    Frames(scene, 1);
    // Taken after one frame, so that whatever starting up does is already in the hash.
    const uint64_t before = scene.StateHash();
    // Repeated, and with AddWing called both before and after the wing is reset, so that neither
    // order nor repetition changes the scene.
    for (int i = 0; i < 3; ++i) {
        flapper.FlyStart();
        flapper.AddWing();
        flapper.SetWing();
        flapper.FlyStop();
        flapper.ResetWing();
        flapper.AddWing();
    }
    Frames(scene, 2);
    EXPECT_EQ(scene.StateHash(), before);
    EXPECT_EQ(flapper.wingState, Entities::WingState::On);
    // Still empty after six AddWing calls.
    EXPECT_TRUE(flapper.WingsBucket.empty());
}

}  // namespace
