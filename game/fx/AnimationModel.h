// One registered character animation: the controller parameter it drives and whether it is a state.
#pragma once

#include <string>
#include <utility>

class AnimationModel {
public:
    AnimationModel(std::string animName, bool isState) : animName_(std::move(animName)), isState_(isState) {}

    // The controller parameter's name.
    const std::string& animName() const { return animName_; }
    // True: a state parameter (bool or integer); false: a trigger.
    bool isState() const { return isState_; }

private:
    std::string animName_;
    bool isState_;
};
