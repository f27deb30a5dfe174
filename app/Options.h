// The game's command line: every flag in one table, so --help always lists them all.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/platform/WindowRunner.h"

// A command line that cannot be run; main prints its one line and a pointer to --help, and exits with
// status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    static constexpr const char* kDefaultScene = "Scenes/Main";

    bool help = false;
    bool headless = false;
    bool demo = false;
    std::string scene = kDefaultScene;
    std::optional<uint64_t> frames;  // unset: the default run length, or a replay's own length
    double fps = 60.0;
    uint64_t seed = 1;
    std::string dataDir;
    std::string record;
    std::string replay;
    std::string autoplay;            // "", "perfect", "idle" or "random"
    std::optional<uint64_t> levels;  // stop after this many level results
    std::string trace;
    // The flags that shape the window (--screenshot, --at, --exit-after-screenshot, --show-fps,
    // --fullscreen, --simulate-notch) land here, in the form the window loop takes them.
    engine::RunOptions window;
    bool devKeys = false;  // the developer keyboard shortcuts
    std::string audioOut;
    bool mute = false;
};

// Reads "--flag value" and "--flag=value"; throws UsageError for anything it does not know.
Options ParseOptions(int argc, const char* const* argv);
std::string Usage(const std::string& program);
