/*
 * Translates an Animation into a call on the animator's parameters, using the map that SetUp
 * fills. SetAnimation returns early until SetUp has run, since the animator reference is still
 * empty, and it remembers the last accepted animation so that a later trigger can cancel it.
 */
#include "game/fx/CharAnimator.h"

void CharAnimator::SetUp(engine::Animator* a) {
    animator = a;
    RegisterAnimation(Animation::Idle, AnimationModel("Idle", true));
    RegisterAnimation(Animation::Move, AnimationModel("Walking", true));
    RegisterAnimation(Animation::Win, AnimationModel("Win", true));
    RegisterAnimation(Animation::Fall, AnimationModel("Falling", true));
}

void CharAnimator::RegisterAnimation(Animation animation, AnimationModel model) {
    animations.insert_or_assign(animation, std::move(model));
}

void CharAnimator::SetAnimation(Animation animation, int level, bool active) {
    engine::Animator* a = animator.Get();
    if (a == nullptr) return;
    const auto next = animations.find(animation);
    const auto current = animations.find(currentAnimation);
    if (next == animations.end()) return;
    // Leaving one trigger for another: the old one must not fire later.
    if (current != animations.end() && !current->second.isState() && !next->second.isState())
        a->ResetTrigger(current->second.animName());
    // Recorded only past the early returns, so a refused call leaves the previous animation as the
    // one whose trigger gets reset.
    currentAnimation = animation;
    const AnimationModel& model = next->second;
    if (!model.isState()) {
        a->SetTrigger(model.animName());
        return;
    }
    if (level == -1)
        a->SetBool(model.animName(), active);
    else
        a->SetInteger(model.animName(), level);
}
