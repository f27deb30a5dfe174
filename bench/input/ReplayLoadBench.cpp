// Reading a long replay: 400,000 frame lengths listed last frame first must load as fast as in order.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/input/InputScript.h"

namespace {

// Times the parse alone: the text is built by the caller, and the clock is read again before the
// result is checked.
double SecondsToParse(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    const engine::InputScript s = engine::InputScript::Parse(text, "bench.input");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames are numbered from 1, so a last frame of 0 ends the program before a meaningless time
    // is printed.
    if (s.LastFrame() == 0) std::abort();
    return seconds;
}

}  // namespace

int main() {
    constexpr int kFrames = 400000;
    // Both texts hold the same lines after the header, so only their order differs.
    std::string ascending = "input 1\n", descending = "input 1\n";
    for (int f = 1; f <= kFrames; ++f) ascending += "frame " + std::to_string(f) + " dt 0.0166666675\n";
    for (int f = kFrames; f >= 1; --f) descending += "frame " + std::to_string(f) + " dt 0.0166666675\n";
    std::printf("BENCH replay_load_ascending_s %.3f s\n", SecondsToParse(ascending));
    std::printf("BENCH replay_load_descending_s %.3f s\n", SecondsToParse(descending));
    return 0;
}
