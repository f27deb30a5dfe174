// The character animator: each animation sets its own controller parameter, as a bool or an integer,
// and nothing happens without a live animator.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "game/fx/AnimationEventController.h"
#include "game/fx/CharAnimator.h"

namespace {

using engine::Animator;
using engine::ParameterType;

// A controller with the character's parameters, "Win" an integer so the level form can be seen.
std::shared_ptr<engine::AnimatorController> CharacterController() {
    auto clips = std::make_shared<engine::AnimationClipSet>();
    clips->clips.push_back({"Idle", 1.0f, {}});
    auto c = std::make_shared<engine::AnimatorController>(clips);
    c->AddParameter({"Idle", ParameterType::Bool, 1.0f});
    c->AddParameter({"Walking", ParameterType::Bool, 0.0f});
    c->AddParameter({"Win", ParameterType::Int, 0.0f});
    c->AddParameter({"Falling", ParameterType::Bool, 0.0f});
    c->AddState({"Idle", &clips->clips[0], 1.0f, true});
    return c;
}

struct Character {
    Character() {
        animator = &body.AddComponent<Animator>();
        animator->SetController(CharacterController());
    }
    engine::Scene scene;
    engine::Object& root = scene.CreateObject("Enemy");
    engine::Object& body = scene.CreateObject("Body", &root.GetTransform());
    Animator* animator = nullptr;
    CharAnimator& chars = root.AddComponent<CharAnimator>();
};

TEST(CharAnimatorTest, EachAnimationSetsItsOwnParameter) {
    Character c;
    c.chars.SetUp(c.animator);
    c.chars.SetAnimation(Animation::Move, -1, true);
    EXPECT_TRUE(c.animator->GetBool("Walking"));
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Move);

    c.chars.SetAnimation(Animation::Fall, -1, true);
    EXPECT_TRUE(c.animator->GetBool("Falling"));
    c.chars.SetAnimation(Animation::Fall, -1, false);
    EXPECT_FALSE(c.animator->GetBool("Falling"));
    EXPECT_TRUE(c.animator->GetBool("Walking"));  // left as it was
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Fall);

    c.chars.SetAnimation(Animation::Win, 2, false);  // a level sets the integer form; `active` is ignored
    EXPECT_EQ(c.animator->GetInteger("Win"), 2);
    c.chars.SetAnimation(Animation::Idle, -1, false);
    EXPECT_FALSE(c.animator->GetBool("Idle"));
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Idle);
    // Win is an integer here: its bool form changes nothing and does not fail.
    c.chars.SetAnimation(Animation::Win, -1, true);
    EXPECT_EQ(c.animator->GetInteger("Win"), 2);
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Win);
}

TEST(CharAnimatorTest, TheSameAnimationTwiceSetsItsParameterTwice) {
    Character c;
    c.chars.SetUp(c.animator);
    c.chars.SetAnimation(Animation::Move, -1, true);
    c.animator->SetBool("Walking", false);  // changed behind its back
    c.chars.SetAnimation(Animation::Move, -1, true);
    EXPECT_TRUE(c.animator->GetBool("Walking"));
}

TEST(CharAnimatorTest, WithoutALiveAnimatorNothingHappens) {
    Character c;
    c.chars.SetAnimation(Animation::Move, -1, true);  // before SetUp
    EXPECT_FALSE(c.animator->GetBool("Walking"));
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Idle);

    c.chars.SetUp(c.animator);
    c.chars.SetAnimation(Animation::Fall, -1, true);
    c.scene.Destroy(&c.body);
    c.scene.Frame(0.02f);
    c.chars.SetAnimation(Animation::Move, -1, true);
    EXPECT_EQ(c.chars.CurrentAnimation(), Animation::Fall);
    EXPECT_EQ(c.chars.GetAnimator(), nullptr);

    CharAnimator& empty = c.root.AddComponent<CharAnimator>();
    empty.SetUp(nullptr);
    empty.SetAnimation(Animation::Win, 1, true);
    EXPECT_EQ(empty.CurrentAnimation(), Animation::Idle);
}

TEST(CharAnimatorTest, TheHandHitEventHasItsReceiver) {
    engine::Scene scene;
    AnimationEventController& receiver = scene.CreateObject("Body").AddComponent<AnimationEventController>();
    EXPECT_TRUE(receiver.CallMethod("HandHit"));
}

}  // namespace
