/*
 * Builds a controller from JSON text and checks it completely, so that the animator can index
 * parameters and states without range checks. Parse reads the sections in order of dependence: the
 * clip set, then parameters and states, then the transitions and events that refer to them. Names
 * become indices or clip pointers on the way, and each problem goes to JsonText::Fail with a
 * pointer to the offending value. The loader registered at the end supplies Parse with clips from
 * the resource store.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <initializer_list>

#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"

namespace engine {

using nlohmann::json;
using Pointer = json::json_pointer;

// The index returned is what conditions store and what the animator uses for its own values. Parse
// also relies on -1 to detect duplicates.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Appends without looking for a second parameter of the name; Parse checks that before calling.
// The index returned is the parameter's position.
int AnimatorController::AddParameter(AnimatorParameter p) {
    parameters_.push_back(std::move(p));
    return static_cast<int>(parameters_.size()) - 1;
}

int AnimatorController::AddState(AnimatorState s) {
    states_.push_back(std::move(s));
    return static_cast<int>(states_.size()) - 1;
}

namespace {

// Rejects keys a section does not know, so a typo is an error rather than a silent default.
void OnlyKeys(const JsonText& text, const json& v, const Pointer& at,
              std::initializer_list<const char*> keys) {
    if (!v.is_object()) text.Fail(at, "expected an object");
    for (const auto& [key, value] : v.items()) {
        // Keys that begin with two slashes pass in any section, so "//note" can hold a remark in
        // the JSON.
        bool known = key.rfind("//", 0) == 0;
        for (const char* k : keys) known = known || key == k;
        if (!known) {
            std::string list;
            for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            text.Fail(at / key, "unknown key \"" + key + "\" (expected " + list + ")");
        }
    }
}

// The reference points into the parsed document, so it is valid only as long as that is.
const json& Required(const JsonText& text, const json& v, const Pointer& at, const char* key) {
    if (!v.contains(key)) text.Fail(at, std::string("missing \"") + key + "\"");
    return v[key];
}

const json& ArrayAt(const JsonText& text, const json& root, const char* key) {
    // Static, because the function returns a reference: an absent section reads as an empty array
    // that outlives the call.
    static const json kEmpty = json::array();
    if (!root.contains(key)) return kEmpty;
    const json& v = root[key];
    if (!v.is_array()) text.Fail(Pointer() / key, "expected an array");
    return v;
}

ParameterType ParseType(const JsonText& text, const json& v, const Pointer& at) {
    const std::string s = text.String(v, at);
    if (s == "bool") return ParameterType::Bool;
    if (s == "int") return ParameterType::Int;
    if (s == "float") return ParameterType::Float;
    if (s == "trigger") return ParameterType::Trigger;
    // No return follows, here or in ParseMode: both depend on Fail not coming back, as do the
    // checks in Parse that use a value right after testing it.
    text.Fail(at, "unknown parameter type \"" + s + "\" (bool, int, float or trigger)");
}

ConditionMode ParseMode(const JsonText& text, const json& v, const Pointer& at) {
    const std::string s = text.String(v, at);
    if (s == "true") return ConditionMode::IfTrue;
    if (s == "false") return ConditionMode::IfFalse;
    if (s == "greater") return ConditionMode::Greater;
    if (s == "less") return ConditionMode::Less;
    if (s == "equals") return ConditionMode::Equals;
    if (s == "trigger") return ConditionMode::Trigger;
    text.Fail(at, "unknown condition \"" + s + "\" (true, false, greater, less, equals or trigger)");
}

// Trigger mode is kept to triggers because Animator::Begin resets the parameter of such a
// condition, which would switch a bool off. Equals is an exact comparison, so it is limited to
// ints; a float reached by arithmetic can miss its threshold by a rounding error.
bool ModeFits(ConditionMode mode, ParameterType type) {
    switch (mode) {
        case ConditionMode::IfTrue:
        case ConditionMode::IfFalse:
            return type == ParameterType::Bool;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            return type == ParameterType::Int || type == ParameterType::Float;
        case ConditionMode::Equals:
            return type == ParameterType::Int;
        case ConditionMode::Trigger:
            return type == ParameterType::Trigger;
    }
    return false;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& file,
                                                              const std::string& bytes,
                                                              const ClipLoader& loadClips) {
    const JsonText text(file, bytes);
    const json& root = text.Root();
    OnlyKeys(text, root, Pointer(),
             {"clips", "parameters", "states", "defaultState", "transitions", "events"});

    const std::string clipsPath = text.String(Required(text, root, Pointer(), "clips"), Pointer() / "clips");
    std::shared_ptr<const AnimationClipSet> clips;
    // Only a missing resource is turned into an error at "clips"; other exceptions from the loader
    // pass through unchanged. A null result is reported separately below.
    try {
        clips = loadClips(clipsPath);
    } catch (const ResourceNotFound& e) {
        text.Fail(Pointer() / "clips", std::string("the clips cannot be loaded: ") + e.what());
    }
    if (clips == nullptr) text.Fail(Pointer() / "clips", "no clips at \"" + clipsPath + "\"");
    // The controller is given the set because its states and events hold pointers to clips inside
    // it, which must stay valid as long as they do.
    auto c = std::make_shared<AnimatorController>(clips);

    const json& params = ArrayAt(text, root, "parameters");
    for (size_t i = 0; i < params.size(); ++i) {
        const Pointer at = Pointer() / "parameters" / i;
        OnlyKeys(text, params[i], at, {"name", "type", "default"});
        AnimatorParameter p;
        p.name = text.String(Required(text, params[i], at, "name"), at / "name");
        p.type = ParseType(text, Required(text, params[i], at, "type"), at / "type");
        // Lookups return the first match, so a second parameter of the same name could never be
        // reached.
        if (c->FindParameter(p.name) >= 0) text.Fail(at / "name", "a second parameter \"" + p.name + "\"");
        if (params[i].contains("default")) {
            const json& d = params[i]["default"];
            if (p.type == ParameterType::Bool || p.type == ParameterType::Trigger) {
                // Bools and triggers share the float storage as 0 or 1. A trigger with a true
                // default starts out set, ready for the first transition that asks for it.
                p.defaultValue = text.Bool(d, at / "default") ? 1.0f : 0.0f;
            } else {
                p.defaultValue = text.Number(d, at / "default");
                // Written as a number either way, so 2.0 is accepted for an int and 2.5 is not.
                if (p.type == ParameterType::Int && p.defaultValue != std::floor(p.defaultValue))
                    text.Fail(at / "default", "an int parameter needs a whole number");
            }
        }
        c->AddParameter(std::move(p));
    }

    const json& states = ArrayAt(text, root, "states");
    if (states.empty()) text.Fail(Pointer() / "states", "a controller needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        const Pointer at = Pointer() / "states" / i;
        OnlyKeys(text, states[i], at, {"name", "clip", "speed", "loop"});
        AnimatorState s;
        s.name = text.String(Required(text, states[i], at, "name"), at / "name");
        if (c->FindState(s.name) >= 0) text.Fail(at / "name", "a second state \"" + s.name + "\"");
        const std::string clip = text.String(Required(text, states[i], at, "clip"), at / "clip");
        // The animator matches events to states by comparing these pointers, so both must come
        // from the same set.
        s.clip = clips->Find(clip);
        if (s.clip == nullptr) text.Fail(at / "clip", "no clip \"" + clip + "\" in \"" + clipsPath + "\"");
        if (states[i].contains("speed")) s.speed = text.Number(states[i]["speed"], at / "speed");
        // The negated comparison also rejects NaN, which fails every ordering test. Zero is
        // allowed and holds the clip at its start; a negative speed is refused, as the animator's
        // event and end-of-pass checks expect time to move forward.
        if (!(s.speed >= 0.0f) || !std::isfinite(s.speed)) text.Fail(at / "speed", "a speed is 0 or more");
        if (states[i].contains("loop")) s.loop = text.Bool(states[i]["loop"], at / "loop");
        c->AddState(std::move(s));
    }
    // Usable only from here on, when all states have been added; a transition may therefore name
    // any state, whatever the order in the file.
    auto stateIndex = [&](const json& v, const Pointer& at) {
        const std::string name = text.String(v, at);
        const int s = c->FindState(name);
        if (s < 0) text.Fail(at, "no state \"" + name + "\"");
        return s;
    };
    if (root.contains("defaultState"))
        c->SetDefaultState(stateIndex(root["defaultState"], Pointer() / "defaultState"));

    const json& transitions = ArrayAt(text, root, "transitions");
    for (size_t i = 0; i < transitions.size(); ++i) {
        const Pointer at = Pointer() / "transitions" / i;
        const json& tj = transitions[i];
        OnlyKeys(text, tj, at, {"from", "to", "duration", "exitTime", "conditions"});
        AnimatorTransition t;
        const json& from = Required(text, tj, at, "from");
        // The "*" stands for any state and is stored as -1, the value Animator::CheckTransitions
        // tests for in its first pass. Any other value has to name a state.
        t.from = from.is_string() && from.get<std::string>() == "*" ? -1 : stateIndex(from, at / "from");
        t.to = stateIndex(Required(text, tj, at, "to"), at / "to");
        if (tj.contains("duration")) t.duration = text.Number(tj["duration"], at / "duration");
        // Zero is a valid length and makes the animator cut straight to the target.
        if (!(t.duration >= 0.0f) || !std::isfinite(t.duration))
            text.Fail(at / "duration", "a cross-fade lasts 0 seconds or more");
        if (tj.contains("exitTime")) t.hasExitTime = text.Bool(tj["exitTime"], at / "exitTime");
        if (t.from < 0 && t.hasExitTime)
            text.Fail(at / "exitTime", "a transition from any state has no clip to wait for");
        if (tj.contains("conditions")) {
            const json& conds = tj["conditions"];
            if (!conds.is_array()) text.Fail(at / "conditions", "expected an array");
            for (size_t k = 0; k < conds.size(); ++k) {
                const Pointer cat = at / "conditions" / k;
                OnlyKeys(text, conds[k], cat, {"parameter", "mode", "value"});
                AnimatorCondition cond;
                const std::string pname =
                    text.String(Required(text, conds[k], cat, "parameter"), cat / "parameter");
                cond.parameter = c->FindParameter(pname);
                if (cond.parameter < 0) text.Fail(cat / "parameter", "no parameter \"" + pname + "\"");
                cond.mode = ParseMode(text, Required(text, conds[k], cat, "mode"), cat / "mode");
                // Read after the index has been checked, since -1 would reach outside the list.
                const ParameterType type = c->Parameters()[static_cast<size_t>(cond.parameter)].type;
                if (!ModeFits(cond.mode, type))
                    text.Fail(cat / "mode",
                              "the condition does not fit the kind of parameter \"" + pname + "\"");
                // The other modes test only for zero or nonzero, so they need no "value" and their
                // threshold is left alone.
                if (cond.mode == ConditionMode::Greater || cond.mode == ConditionMode::Less ||
                    cond.mode == ConditionMode::Equals)
                    cond.threshold = text.Number(Required(text, conds[k], cat, "value"), cat / "value");
                t.conditions.push_back(cond);
            }
        }
        // An exit time is enough by itself, because the animator treats an empty condition list as
        // fulfilled.
        if (t.conditions.empty() && !t.hasExitTime)
            text.Fail(at, "a transition needs a condition or an exit time, or it would fire every frame");
        c->AddTransition(std::move(t));
    }

    const json& events = ArrayAt(text, root, "events");
    for (size_t i = 0; i < events.size(); ++i) {
        const Pointer at = Pointer() / "events" / i;
        OnlyKeys(text, events[i], at, {"clip", "time", "function"});
        AnimationEvent e;
        const std::string clip = text.String(Required(text, events[i], at, "clip"), at / "clip");
        e.clip = clips->Find(clip);
        if (e.clip == nullptr) text.Fail(at / "clip", "no clip \"" + clip + "\" in \"" + clipsPath + "\"");
        e.time = text.Number(Required(text, events[i], at, "time"), at / "time");
        // Both ends are valid: in a 1.5 s clip, 0 is raised by the state's first update and 1.5
        // when the clip reaches its end. A later time could never be reached by a clip that does
        // not loop.
        if (!(e.time >= 0.0f) || e.time > e.clip->duration)
            text.Fail(at / "time", "the time lies outside the clip \"" + clip + "\" (0 to " +
                                       std::to_string(e.clip->duration) + " s)");
        e.function = text.String(Required(text, events[i], at, "function"), at / "function");
        if (e.function.empty()) text.Fail(at / "function", "an event needs the name of an operation");
        c->AddEvent(std::move(e));
    }
    return c;
}

// Loading a controller loads its clip set through Resources in turn, so a loader for clip sets has
// to be registered as well; RegisterAnimComponents registers the model loaders beside this one.
void RegisterAnimatorControllerLoader() {
    Resources::RegisterLoader<AnimatorController>(
        ".controller", [](const std::filesystem::path& file, const std::string& bytes) {
            return AnimatorController::Parse(file.string(), bytes, [](std::string_view path) {
                return Resources::Load<AnimationClipSet>(path);
            });
        });
}

}  // namespace engine
