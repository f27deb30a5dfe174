// A skinned mesh drawn offscreen: an arm that a clip bends at its elbow shows where the bend puts it.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::test {
namespace {

// A square column two units tall standing on the origin; its lower half follows joint 0, its upper half
// joint 1 (the elbow at y = 1), blended across the elbow.
std::shared_ptr<Mesh> Column() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.15f;
    // Nine rings a quarter unit apart, from y = 0 to y = 2, give the bend enough vertices around
    // the elbow to look rounded.
    for (int ring = 0; ring <= 8; ++ring) {
        const float y = 2.0f * static_cast<float>(ring) / 8.0f;
        // The corners go round the square in order, so neighbours in this list share a wall; the
        // indices below depend on that.
        for (glm::vec2 c : {glm::vec2(-h, -h), glm::vec2(h, -h), glm::vec2(h, h), glm::vec2(-h, h)}) {
            m->vertices.push_back({{c.x, y, c.y}, glm::normalize(glm::vec3(c.x, 0, c.y)), {0, 0}});
            // Upper rises from 0 at y = 0.75 through 0.5 at the elbow to 1 at y = 1.25. The two
            // weights add up to 1, as skinning needs to keep the size.
            const float upper = glm::clamp((y - 0.75f) / 0.5f, 0.0f, 1.0f);
            m->skinJoints.push_back({0, 1, 0, 0});
            m->skinWeights.push_back({1.0f - upper, upper, 0, 0});
        }
    }
    for (uint32_t ring = 0; ring < 8; ++ring)
        for (uint32_t s = 0; s < 4; ++s) {
            // a and b lie on this ring, c and d right above them. The modulo joins corner 3 back
            // to corner 0 to close the fourth wall.
            const uint32_t a = ring * 4 + s, b = ring * 4 + (s + 1) % 4, c = a + 4, d = b + 4;
            // Each wall is listed twice with opposite winding, so it shows whichever side the
            // camera culls.
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d, a, b, c, b, d, c});  // both sides
        }
    m->MarkChanged();
    return m;
}

class SkinnedPixelTest : public OffscreenGl {};

TEST_F(SkinnedPixelTest, AnArmBentByAClipIsDrawnWhereTheBendPutsIt) {
    Object& camObj = scene_.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.GetTransform().SetPosition({0, 1, -6});
    Camera& cam = camObj.AddComponent<Camera>();
    cam.backgroundColor = {0, 0, 0, 1};

    Object& arm = scene_.CreateObject("Arm");
    Object& lower = scene_.CreateObject("Lower", &arm.GetTransform());
    Object& upper = scene_.CreateObject("Upper", &lower.GetTransform());
    upper.GetTransform().SetLocalPosition({0, 1, 0});
    auto& skin = arm.AddComponent<SkinnedMeshRenderer>();
    skin.SetMesh(Column());
    auto red = std::make_shared<Material>("Unlit");
    red->SetColor("_Color", {1, 0, 0, 1});
    skin.SetSharedMaterial(red);
    skin.SetSkin({&lower, &upper}, {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))});

    auto clips = std::make_shared<AnimationClipSet>();
    AnimationClip bend;
    bend.name = "Bend";
    AnimationChannel c;
    c.target = "Lower/Upper";
    c.path = ChannelPath::Rotation;
    c.times = {0.0f, 1.0f};
    const glm::quat q = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));  // +y turns to -x
    c.values = {{q.x, q.y, q.z, q.w}, {q.x, q.y, q.z, q.w}};
    bend.channels.push_back(c);
    bend.UpdateDuration();
    clips->clips.push_back(bend);
    auto controller = std::make_shared<AnimatorController>(clips);
    controller->AddState({"Bend", &clips->clips[0], 1.0f, true});

    const glm::vec2 size(kWidth, kHeight);
    auto at = [&](glm::vec3 world) {
        const glm::vec3 p = cam.WorldToScreenPoint(world, size);
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    const glm::vec3 straightTip(0, 1.8f, 0), bentTip(-0.8f, 1.0f, 0), forearmStart(0, 0.4f, 0);
    RenderFrame();
    EXPECT_GT(at(straightTip).r, 200);
    EXPECT_LT(at(bentTip).r, 30);

    arm.AddComponent<Animator>().SetController(controller);
    scene_.Frame(0.1f);
    RenderFrame();
    EXPECT_LT(at(straightTip).r, 30) << "the forearm still stands up";
    EXPECT_GT(at(bentTip).r, 200) << "the forearm is not where the bend puts it";
    EXPECT_GT(at(forearmStart).r, 200) << "the lower arm moved";

    // its joints, not its object, say where a skinned mesh is: an object far out of view whose joints carry
    // the arm back into it is still drawn
    arm.GetTransform().SetPosition({50, 0, 0});
    lower.GetTransform().SetLocalPosition({-50, 0, 0});
    scene_.Frame(0.1f);
    RenderFrame();
    EXPECT_GT(at(bentTip).r, 200) << "an arm carried into view by its joints was left out";
}

}  // namespace
}  // namespace engine::test
