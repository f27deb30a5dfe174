// Stands between game code and a character's animator: maps an Animation to its controller parameter
// and sets that parameter the right way.
#pragma once

#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/fx/Animation.h"
#include "game/fx/AnimationModel.h"

class CharAnimator : public engine::Component {
public:
    // Drives `animator` from now on and registers the four character animations.
    void SetUp(engine::Animator* animator);
    // `level` -1 sets the animation's bool parameter to `active`; any other level sets its integer
    // parameter to `level`. A trigger animation fires its trigger. Nothing happens without a live
    // animator or for an animation that was never registered.
    void SetAnimation(Animation animation, int level, bool active);

    Animation CurrentAnimation() const { return currentAnimation; }
    engine::Animator* GetAnimator() const { return animator.Get(); }

private:
    void RegisterAnimation(Animation animation, AnimationModel model);

    engine::Ref<engine::Animator> animator;
    Animation currentAnimation = Animation::Idle;
    std::map<Animation, AnimationModel> animations;
};
