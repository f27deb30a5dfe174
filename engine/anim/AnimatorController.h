// An animator controller: parameters, states playing clips, transitions with conditions and cross-fades,
// and the events clips raise. Read from a JSON file by path; shared by every animator that uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class ParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1; ints: a whole number
};

struct AnimatorState {
    std::string name;
    const AnimationClip* clip = nullptr;  // owned by the controller's clip set
    float speed = 1.0f;
    bool loop = true;
};

enum class ConditionMode { IfTrue, IfFalse, Greater, Less, Equals, Trigger };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::IfTrue;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // a state index, or -1 for any state
    int to = 0;
    float duration = 0.0f;     // cross-fade seconds
    bool hasExitTime = false;  // waits for the end of a pass of the source state's clip
    std::vector<AnimatorCondition> conditions;
};

// At `time` seconds into `clip`, the operation `function` is called on the animator's object.
struct AnimationEvent {
    const AnimationClip* clip = nullptr;
    float time = 0.0f;
    std::string function;
};

class AnimatorController {
public:
    using ClipLoader = std::function<std::shared_ptr<const AnimationClipSet>(std::string_view path)>;

    // Reads a controller file. `loadClips` resolves its "clips" path to a clip set. A fault (malformed
    // JSON, a clip, state or parameter that does not exist, a value of the wrong kind) throws
    // ResourceParseError naming the file, the place and what is wrong.
    static std::shared_ptr<AnimatorController> Parse(const std::string& file, const std::string& bytes,
                                                     const ClipLoader& loadClips);
    // Builds a controller in code over an existing clip set (tests, tools).
    explicit AnimatorController(std::shared_ptr<const AnimationClipSet> clips) : clips_(std::move(clips)) {}

    const AnimationClipSet& Clips() const { return *clips_; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorState>& States() const { return states_; }
    const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }
    int DefaultState() const { return defaultState_; }

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    // Building in code; indices refer to what was added before.
    int AddParameter(AnimatorParameter p);
    int AddState(AnimatorState s);
    void AddTransition(AnimatorTransition t) { transitions_.push_back(std::move(t)); }
    void AddEvent(AnimationEvent e) { events_.push_back(std::move(e)); }
    void SetDefaultState(int state) { defaultState_ = state; }

private:
    std::shared_ptr<const AnimationClipSet> clips_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<AnimationEvent> events_;
    int defaultState_ = 0;
};

// Lets the resource store read controllers (JSON in ".controller" files, by path; their clips by their own
// path).
void RegisterAnimatorControllerLoader();

}  // namespace engine
