// Delayed routines as C++20 coroutines: co_await WaitSeconds(1.5f) (scaled) or WaitRealtime(0.2f).
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, Scaled, Realtime } kind = Kind::NextFrame;
    float seconds = 0.0f;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.done(); }
    // Runs until the next wait or the end.
    void Resume() {
        if (h_ && !h_.done()) h_.resume();
    }
    const RoutineWait& Wait() const { return h_.promise().wait; }
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    HandleType h_;
};

namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits a number of seconds of scaled game time.
inline detail::WaitAwaiter WaitSeconds(float s) {
    return {{RoutineWait::Kind::Scaled, s}};
}
// Waits a number of seconds of unscaled time (still the engine's clock, never the wall clock).
inline detail::WaitAwaiter WaitRealtime(float s) {
    return {{RoutineWait::Kind::Realtime, s}};
}
// Waits until the next frame.
inline detail::WaitAwaiter WaitNextFrame() {
    return {{RoutineWait::Kind::NextFrame, 0.0f}};
}

}  // namespace engine
