// Generational handles: references that read as empty once what they point at is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Scene;
class Object;
class Component;

// A slot index plus the generation the slot had when the handle was taken. Generation 0 is never used,
// so a default handle is empty.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    auto operator<=>(const Handle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

// Owns nothing; maps handles to live pointers and hands out slots with a fresh generation.
template <class T>
class SlotTable {
public:
    Handle Insert(T* item) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({nullptr, 0});
        }
        Slot& s = slots_[index];
        s.item = item;
        s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
        return {index, s.generation};
    }
    void Erase(Handle h) {
        if (Get(h) == nullptr) return;
        slots_[h.index].item = nullptr;
        free_.push_back(h.index);
    }
    T* Get(Handle h) const {
        if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.item : nullptr;
    }
    size_t Capacity() const { return slots_.size(); }
    // Live item at a slot index, for walks in slot order (deterministic, never by address).
    T* At(size_t index) const { return slots_[index].item; }

private:
    struct Slot {
        T* item;
        uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace engine
