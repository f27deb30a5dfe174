/*
 * Checks that a colour tween on a material slot changes just that renderer's instance, and that it
 * stops when the renderer goes. The fixture puts one blue material in both slots of a renderer and
 * moves time on by running scene frames, since the tweens advance with the scene.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialTweens.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace engine {
namespace {

// The tolerance allows for rounding in the summed frame times.
void ExpectColorNear(const glm::vec4& got, const glm::vec4& want) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << "channel " << i;
}

class MaterialTweenTest : public ::testing::Test {
protected:
    MaterialTweenTest() : shared_(std::make_shared<Material>("Unlit")) {
        shared_->SetColor("_Color", {0, 0, 1, 1});
        renderer_ = &scene_.CreateObject("ring").AddComponent<MeshRenderer>();
        renderer_->SetSharedMaterial(0, shared_);
        renderer_->SetSharedMaterial(1, shared_);
    }
    // Each frame is 0.1 s, so ten of them span the 1 s tweens used here.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene_.Frame(0.1f);
    }
    Scene scene_;
    std::shared_ptr<Material> shared_;
    MeshRenderer* renderer_ = nullptr;
};

TEST_F(MaterialTweenTest, ColoursOnlyThisRenderersInstanceOfTheSlot) {
    const glm::vec4 red(1, 0, 0, 0.5f);
    TweenMaterialColor(*renderer_, 1, "_Color", red, 1.0f).SetEase(Ease::Linear);
    // Five frames are 0.5 s, half of the linear tween: blue to red at alpha 0.5 gives (0.5, 0,
    // 0.5, 0.75).
    Run(5);
    ExpectColorNear(renderer_->SharedMaterial(1)->GetColor("_Color"),
                    glm::mix(glm::vec4(0, 0, 1, 1), red, 0.5f));
    // Now at 1.1 s, past the end, so the colour must stop at its target.
    Run(6);
    ExpectColorNear(renderer_->SharedMaterial(1)->GetColor("_Color"), red);
    // the other slot and the shared material keep their colour
    EXPECT_FALSE(renderer_->HasOwnMaterial(0));
    EXPECT_EQ(shared_->GetColor("_Color"), glm::vec4(0, 0, 1, 1));
}

TEST_F(MaterialTweenTest, EndsWithItsRendererAndRefusesAMissingSlot) {
    TweenMaterialColor(*renderer_, 0, "_Color", {1, 0, 0, 1}, 1.0f);
    Run(2);
    EXPECT_TRUE(Tweens::IsTweening(scene_, *renderer_));
    scene_.Destroy(&renderer_->GetObject());
    // 2 s is well beyond the 0.8 s the tween had left.
    Run(20);  // the setter must not run on the destroyed renderer
    EXPECT_EQ(Tweens::ActiveCount(scene_), 0);

    MeshRenderer& other = scene_.CreateObject("other").AddComponent<MeshRenderer>();
    other.SetSharedMaterial(shared_);
    // Only slot 0 is filled, so 1 is the first index past the end.
    EXPECT_THROW(TweenMaterialColor(other, 1, "_Color", {1, 0, 0, 1}, 1.0f), std::out_of_range);
    EXPECT_THROW(TweenMaterialColor(other, -1, "_Color", {1, 0, 0, 1}, 1.0f), std::out_of_range);
}

}  // namespace
}  // namespace engine
