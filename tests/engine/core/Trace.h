// A component that writes every hook the engine calls into a shared log, for order and count checks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace testutil {

using Log = std::vector<std::string>;

class Tracer : public engine::Component {
public:
    Tracer() = default;
    void Use(Log* log, std::string name) {
        log_ = log;
        name_ = std::move(name);
    }
    void Awake() override { Write("Awake"); }
    void Start() override { Write("Start"); }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void FixedUpdate() override { Write("FixedUpdate"); }
    void OnEnable() override { Write("OnEnable"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* hook) {
        if (log_ != nullptr) log_->push_back(name_.empty() ? std::string(hook) : name_ + "." + hook);
    }
    Log* log_ = nullptr;
    std::string name_;
};

// Counts its on-destruction calls in a number that outlives it.
class Counted : public engine::Component {
public:
    void OnDestroy() override {
        if (destroyCount != nullptr) ++*destroyCount;
        if (onDestroy) onDestroy(*this);
    }
    int* destroyCount = nullptr;
    std::function<void(Counted&)> onDestroy;
};

inline std::vector<std::string> Without(const Log& log, const std::string& hook) {
    Log out;
    for (const auto& e : log)
        if (e.find(hook) == std::string::npos) out.push_back(e);
    return out;
}

}  // namespace testutil
