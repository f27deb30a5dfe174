// The engine's one channel for misuse that a run survives (a timer naming an operation that is not
// registered, a tween a sequence cannot place): one log line in a normal run, a failure in tests.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace engine {

using MisuseSink = std::function<void(std::string_view message)>;

// Says that the game used the engine wrongly; the engine then carries on as the message says.
void ReportMisuse(std::string_view message);

// Where reports go from now on; returns the previous sink. An empty sink restores the log line on stderr.
MisuseSink SetMisuseSink(MisuseSink sink);

// Sends reports to `sink` for as long as it lives, then puts the previous sink back.
class ScopedMisuseSink {
public:
    explicit ScopedMisuseSink(MisuseSink sink) : previous_(SetMisuseSink(std::move(sink))) {}
    ~ScopedMisuseSink() { SetMisuseSink(std::move(previous_)); }
    ScopedMisuseSink(const ScopedMisuseSink&) = delete;
    ScopedMisuseSink& operator=(const ScopedMisuseSink&) = delete;

private:
    MisuseSink previous_;
};

}  // namespace engine
