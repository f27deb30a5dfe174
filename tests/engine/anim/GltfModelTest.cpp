// glTF models: the generated character read into nodes, a skin and clips and built as objects, and the clear
// error each kind of bad file gives.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/Model.h"
#include "engine/anim/ModelInstance.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Model;

// Loads the character model through the resource store and checks its skeleton, skin, clips and
// controller, then builds it as objects and checks that the bind pose leaves the skin undeformed.
// The animation components are registered before the load, in the one helper both character tests
// use. The bad files take another way: their text goes straight to LoadGltf, with a temporary
// folder that holds the buffer they refer to.
std::shared_ptr<const Model> Character() {
    engine::RegisterAnimComponents();
    return engine::Resources::Load<Model>("Characters/Character");
}

TEST(GltfModelTest, TheCharacterHasItsSkeletonSkinAndClips) {
    const auto model = Character();
    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0].joints.size(), 19u);
    ASSERT_EQ(model->clips->clips.size(), 4u);
    for (const char* name : {"Idle", "Walk", "Win", "Fall"})
        EXPECT_NE(model->clips->Find(name), nullptr) << name;
    EXPECT_FLOAT_EQ(model->clips->Find("Walk")->duration, 1.0f);
    // glTF's left (+x) is our right-handed mirror's -x: the left hand ends up at negative x.
    int hand = -1;
    for (size_t i = 0; i < model->nodes.size(); ++i)
        if (model->nodes[i].name == "Hand.L") hand = static_cast<int>(i);
    // Stops here when no node has the name, because hand would still be -1 and PathOf would be
    // asked for a node that does not exist.
    ASSERT_GE(hand, 0);
    EXPECT_EQ(model->PathOf(hand), "Armature/Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L");
    // Node 1 is taken by position, so it has to be the node with the body's mesh. A model exported
    // with its nodes in another order would need another index here.
    const auto& body = model->meshes[static_cast<size_t>(model->nodes[1].mesh)];
    ASSERT_FALSE(body.empty());
    EXPECT_TRUE(body[0].mesh->Skinned());
    // A smooth skin: somewhere around the elbow a vertex is shared between two joints.
    bool blended = false;
    // Both of the first two weights must exceed 0.2: (0.6, 0.4) counts as blended, (1, 0) does
    // not.
    for (const glm::vec4& w : body[0].mesh->skinWeights) blended = blended || (w.x > 0.2f && w.y > 0.2f);
    EXPECT_TRUE(blended);

    const auto controller =
        engine::Resources::Load<engine::AnimatorController>("Characters/CharacterAnimator");
    for (const char* p : {"Idle", "Walking", "Win", "Falling"})
        EXPECT_GE(controller->FindParameter(p), 0) << p;
    ASSERT_EQ(controller->Events().size(), 1u);
    EXPECT_EQ(controller->Events()[0].function, "HandHit");
    EXPECT_EQ(controller->Events()[0].clip->name, "Win");
}

TEST(GltfModelTest, BuiltAsObjectsTheBindPoseLeavesTheSkinWhereItWasModelled) {
    const auto model = Character();
    engine::Scene scene;
    engine::Object& host = scene.CreateObject("Character");
    host.GetTransform().SetPosition({5, 0, 2});
    host.AddComponent<engine::ModelInstance>();  // awoken before it has a model: builds nothing
    EXPECT_EQ(host.GetTransform().ChildCount(), 0u);
    // Unlike the first object this one is not moved, so the world positions read below are also
    // positions in the model's own frame.
    engine::Object& other = scene.CreateObject("Other");
    engine::BuildModel(*model, other);
    engine::Transform* hand = other.GetTransform().Find("Armature");
    for (const char* name : {"Hips", "Spine", "Chest", "Shoulder.L", "UpperArm.L", "LowerArm.L", "Hand.L"}) {
        // Checks the result of the step before, so a failure prints the name of the child that
        // could not be looked for. The last step has its own check after the loop.
        ASSERT_NE(hand, nullptr) << name;
        hand = hand->Find(name);
    }
    ASSERT_NE(hand, nullptr);
    EXPECT_LT(hand->Position().x, -0.1f);  // the character's left, mirrored into our frame
    EXPECT_NEAR(hand->Position().y, 0.88f, 1e-4f);
    auto* skin = other.GetTransform().Find("Body")->GetObject().GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    // Without this count an empty list of matrices would pass the loop below.
    ASSERT_EQ(skin->JointCount(), 19u);
    // A joint matrix takes a vertex out of the bind pose and into the joint's present pose.
    // Freshly built objects stand in the bind pose, so the two cancel out and each matrix must be
    // the identity.
    skin->UpdateJointMatrices();
    for (const glm::mat4& m : skin->JointMatrices())
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

TEST(GltfModelTest, BadFilesNameTheFileAndTheFault) {
    testutil::TempDir dir;
    // COUNT is filled in by each case. A VEC3 of floats takes 12 bytes, so a count of 3 fits the
    // 36 byte buffer exactly and a count of 4 needs 48.
    const std::string good = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 36, "uri": "B.bin"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": COUNT, "type": "VEC3"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": [{"mesh": 0}]})";
    // Takes its text by value, so good stays as it is and calls can be nested. Only the first
    // match is replaced, and text that is not there makes replace throw.
    auto with = [&](std::string s, const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    dir.Write("B.bin", std::string(36, '\0'));
    struct Case {
        // Built from a C string, so the glTF Binary case ends at its first zero byte: five bytes
        // are written, and the leading magic alone has to be recognised.
        std::string text;
        std::string message;
    } cases[] = {
        {"{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [", "parse error"},
        {with(good, "COUNT", "4"), "runs past the end of its buffer"},
        {with(with(good, "COUNT", "3"), "\"POSITION\": 0", "\"POSITION\": 4"), "no accessor 4"},
        {with(with(good, "COUNT", "3"), "B.bin", "../outside.bin"), "outside the model's folder"},
        {with(with(good, "COUNT", "3"), "\"nodes\": [{\"mesh\": 0}]", "\"nodes\": [{\"mesh\": 3}]"), "mesh"},
        {"glTF\x02\x00\x00\x00\x10\x00\x00\x00", "glTF Binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dir.Write("M.gltf", c.text);
        try {
            // The path gives the folder for B.bin and the name in the error; the contents are the
            // text passed beside it.
            engine::LoadGltf(dir / "M.gltf", c.text);
            ADD_FAILURE() << "no error";
        } catch (const engine::ResourceParseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("M.gltf"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // The base text loads once the count fits, so each fault made from it above comes from the
    // change in its case and not from the base.
    EXPECT_NO_THROW(engine::LoadGltf(dir / "M.gltf", with(good, "COUNT", "3")));
}

}  // namespace
