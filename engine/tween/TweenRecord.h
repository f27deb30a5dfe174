// The tween pool's slot layout, private to the tween module: only TweenManager.cpp and Tween.cpp read it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace engine {

struct TweenManager::Callback {
    TweenTarget owner;
    TweenCallback fn;
};

struct TweenManager::SeqCallback {
    float time = 0.0f;
    TweenTarget owner;
    TweenCallback fn;
};

struct TweenManager::SeqItem {
    float start = 0.0f;
    uint32_t index = 0;
    uint32_t generation = 0;
};

// One tween (or sequence), in two parts kept in parallel arrays: what the frame walk reads for every
// tween (one dense 128-byte record, the setter's captures included), and the rest. Both sit in fixed
// blocks that never move, so a record stays put while callbacks create further tweens; a slot is
// recycled only after the frame walk, so a callback may end its own tween safely.
struct alignas(64) TweenManager::Record {
    ValueSetter set;
    double elapsed = 0.0;  // seconds since the delay ended, every pass included
    glm::vec4 from{0.0f};
    glm::vec4 end{0.0f};  // the end value in use
    TweenTarget target;
    float duration = 0.0f;
    int completedLoops = 0;
    Kind kind = Kind::Value;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    bool live : 1 = false;  // created and not yet ended
    bool paused : 1 = false;
    bool started : 1 = false;  // start values read
    bool relative : 1 = false;
    bool unscaled : 1 = false;
    bool nested : 1 = false;     // driven by a sequence, not by the frame walk
    bool delayDone : 1 = false;  // top level only
    bool done : 1 = false;       // completing (top level), or finished in the sequence's pass (nested)
    bool hasUpdate : 1 = false;  // an update callback is set
    bool hasStep : 1 = false;    // a pass-end callback is set
    bool endless : 1 = false;    // loops for ever
    // Counts the slot's reuses, so that handles to an earlier tween in it read as stale; it survives the
    // slot's recycling, which resets everything else.
    uint32_t generation = 1;
    // The scene's structure version (its low 32 bits) when the target was last seen alive: while the
    // scene has not changed since, the target cannot have gone and the walk need not look it up. Structure
    // versions start at 1, so a fresh record's first walk looks the target up.
    uint32_t aliveAt = 0;
};
static_assert(sizeof(TweenManager::Record) <= 128, "the hot record is meant to stay within two cache lines");

struct TweenManager::Extra {
    static constexpr uint32_t kNoParent = 0xffffffffu;

    glm::vec4 to{0.0f};  // the end value as given (before relative)
    int loops = 1;       // -1: for ever
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    uint32_t parent = kNoParent;  // the sequence driving it
    ValueGetter get;
    Callback onUpdate, onStep, onComplete;
    std::string id;
    // Sequences only.
    std::vector<SeqItem> items;
    std::vector<SeqCallback> callbacks;
    float lastStart = 0.0f;     // where the last appended or joined tween starts
    uint32_t nextCallback = 0;  // the first callback not yet run in the current pass

    // Back to a fresh slot's values, callbacks and their captures released, but keeping the storage of the
    // id and the sequence lists, so that a warm slot takes a new id or sequence without allocating.
    void Recycle() {
        std::string keptId = std::move(id);
        std::vector<SeqItem> keptItems = std::move(items);
        std::vector<SeqCallback> keptCallbacks = std::move(callbacks);
        keptId.clear();
        keptItems.clear();
        keptCallbacks.clear();
        *this = Extra{};
        id = std::move(keptId);
        items = std::move(keptItems);
        callbacks = std::move(keptCallbacks);
    }
};

inline TweenManager::Record& TweenManager::At(uint32_t index) const {
    return blocks_[index / kBlockSize][index % kBlockSize];
}
inline TweenManager::Extra& TweenManager::X(uint32_t index) const {
    return extras_[index / kBlockSize][index % kBlockSize];
}

}  // namespace engine
