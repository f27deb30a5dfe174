/*
 * Turns the command line into an Options value and writes the help text, both from one table of
 * flags. ParseOptions finds each argument's row, works out its value and calls the row's function,
 * which checks the text and stores the result. Bad input of any kind leaves as a UsageError, so a
 * caller gets either a complete Options or an exception. Rules that involve two options are
 * checked after the loop, which makes the order of the arguments irrelevant to them.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/input/InputScript.h"

namespace {

// The longest run the command line asks for: the same bound as a replay's last frame, and a level count
// whose frame budget stays a whole number of frames.
constexpr uint64_t kMaxFrames = engine::InputScript::kMaxFrame;
constexpr uint64_t kMaxLevels = 1'000'000;

// One row serves both the parser and the help. A non-null value name makes the parser insist on a
// value; a row without one has its function called with an empty string.
struct Flag {
    const char* name;
    const char* value;  // the value's name in the usage, or null for a flag without one
    const char* help;
    std::function<void(Options&, const std::string&)> apply;
};

// Reads decimal, or hexadecimal after a lowercase 0x, so "0x1F" gives 31. from_chars doesn't
// accept the prefix itself, which is why it is skipped by hand; "0x" alone then leaves no digits
// and is refused. Signs are refused too, since an unsigned from_chars takes none.
uint64_t ParseCount(const std::string& flag, const std::string& text) {
    uint64_t v = 0;
    const int base = text.rfind("0x", 0) == 0 ? 16 : 10;
    const char* begin = text.data() + (base == 16 ? 2 : 0);
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v, base);
    // Checking the end pointer refuses trailing text: "12a" parses as 12 but stops at the "a". A
    // number too large for 64 bits comes back as an error code.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw UsageError(flag + " needs a whole number, not \"" + text + "\"");
    return v;
}

// Accepts rates above 0 and up to 10000, in any form from_chars reads, so "1e3" is 1000. The zero
// bound matters because a frame time is the inverse of the rate.
double ParseRate(const std::string& flag, const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan" without an error, so finiteness needs its own test.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) ||
        v <= 0 || v > 10000)
        throw UsageError(flag + " needs a number of frames per second above 0, not \"" + text + "\"");
    return v;
}

// Like ParseRate, but zero is allowed and there is no upper bound beyond being finite.
double ParseSeconds(const std::string& flag, const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < 0)
        throw UsageError(flag + " needs a number of seconds, not \"" + text + "\"");
    return v;
}

// The table is built on the first call and lives until the program ends, so ParseOptions can hold
// a pointer to a row. The order of the rows is the order of the help.
const std::vector<Flag>& Flags() {
    static const std::vector<Flag> flags = {
        {"--help", nullptr, "show this help and exit", [](Options& o, const std::string&) { o.help = true; }},
        {"--headless", nullptr, "run without a window: fixed frame times, then print the state hash",
         [](Options& o, const std::string&) { o.headless = true; }},
        {"--demo", nullptr, "the headless demo that `make play` runs where there is no display",
         [](Options& o, const std::string&) { o.demo = true; }},
        {"--scene", "PATH", "the scene to load, by resource path (default Scenes/Main)",
         [](Options& o, const std::string& v) {
             // An empty value can arrive as "--scene=" or as an empty argument, and both count as
             // given, so the rows that take a path or file test for it themselves.
             if (v.empty()) throw UsageError("--scene needs a resource path");
             o.scene = v;
         }},
        {"--frames", "N", "how many frames the headless run lasts (default 600, or a replay's length)",
         [](Options& o, const std::string& v) {
             o.frames = ParseCount("--frames", v);
             // ParseCount only guards the 64-bit range; the tighter limit belongs to this option
             // and is tested here. The value is already stored by then, but the exception discards
             // the whole Options.
             if (*o.frames > kMaxFrames)
                 throw UsageError("--frames takes at most " + std::to_string(kMaxFrames) + ", not " + v);
         }},
        {"--fps", "F", "frames per second of the headless run's fixed frame time (default 60)",
         [](Options& o, const std::string& v) { o.fps = ParseRate("--fps", v); }},
        {"--seed", "S", "seed of the shared random generator (default 1)",
         [](Options& o, const std::string& v) { o.seed = ParseCount("--seed", v); }},
        {"--data-dir", "DIR",
         "where progress and analytics are kept (default $JL_DATA_DIR, else the user's data "
         "folder)",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--data-dir needs a folder");
             o.dataDir = v;
         }},
        {"--record", "FILE", "write the run's input, frame by frame, to FILE",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--record needs a file");
             o.record = v;
         }},
        {"--replay", "FILE", "play the input recorded in FILE, with its frame times",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--replay needs a file");
             o.replay = v;
         }},
        {"--autoplay", "MODE", "let a bot play: perfect, idle (starts levels, never steers) or random",
         [](Options& o, const std::string& v) {
             // The same three words that ParseAutoplayMode accepts. The text is stored as it is,
             // so a new mode has to be added in both places.
             if (v != "perfect" && v != "idle" && v != "random")
                 throw UsageError("--autoplay takes perfect, idle or random, not \"" + v + "\"");
             o.autoplay = v;
         }},
        {"--levels", "N", "stop after N level results",
         [](Options& o, const std::string& v) {
             o.levels = ParseCount("--levels", v);
             if (*o.levels == 0) throw UsageError("--levels needs at least 1");
             if (*o.levels > kMaxLevels)
                 throw UsageError("--levels takes at most " + std::to_string(kMaxLevels) + ", not " + v);
         }},
        {"--trace", "FILE", "write one JSON line per thing that happened to FILE",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--trace needs a file");
             o.trace = v;
         }},
        {"--screenshot", "FILE", "write a PNG of the frame shown at the game time given by --at",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--screenshot needs a file");
             o.window.screenshotFile = v;
         }},
        {"--at", "SECONDS", "the game time of the screenshot (default 0)",
         [](Options& o, const std::string& v) { o.window.screenshotAt = ParseSeconds("--at", v); }},
        {"--exit-after-screenshot", nullptr, "stop once the screenshot is written",
         [](Options& o, const std::string&) { o.window.exitAfterScreenshot = true; }},
        {"--show-fps", nullptr, "show the frame rate in the title bar and on stdout, for this run only",
         [](Options& o, const std::string&) { o.window.showFps = true; }},
        {"--fullscreen", nullptr, "start full screen (F11 or Alt+Enter toggles it in the game)",
         [](Options& o, const std::string&) { o.window.fullscreen = true; }},
        {"--simulate-notch", nullptr, "shrink the safe area as a phone's notch and home bar would",
         [](Options& o, const std::string&) { o.window.simulateNotch = true; }},
        {"--dev-keys", nullptr,
         "developer shortcuts: J a praise text, K the coin sound, G the main menu, H the level's screen",
         [](Options& o, const std::string&) { o.devKeys = true; }},
        {"--audio-out", "FILE", "write everything the game played to a WAV file",
         [](Options& o, const std::string& v) {
             if (v.empty()) throw UsageError("--audio-out needs a file");
             o.audioOut = v;
         }},
        {"--mute", nullptr, "play no sound in this run (the saved setting stays)",
         [](Options& o, const std::string&) { o.mute = true; }},
    };
    return flags;
}

}  // namespace

// Starts at 1 to skip the program's name and stops at the first bad argument. Each row's function
// assigns, so when an option is repeated the last one wins. --help only sets its flag: the
// arguments after it are still checked.
Options ParseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign only, so "--record=a=b" gives the name "--record" and
        // the value "a=b". The value must be copied out before the argument is cut short.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const Flag* flag = nullptr;
        // Names must match in full; there are no abbreviations.
        for (const Flag& f : Flags())
            if (arg == f.name) flag = &f;
        if (flag == nullptr) throw UsageError("unknown option \"" + arg + "\"");
        std::string value;
        if (flag->value != nullptr) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < argc) {
                // Moving the index on here keeps the loop from reading the value as an option of
                // its own.
                value = argv[++i];
            } else {
                throw UsageError(arg + " needs a value (" + flag->value + ")");
            }
        } else if (inlineValue) {
            // Something like "--mute=0" is refused, since ignoring the value would switch the
            // option on against what was typed.
            throw UsageError(arg + " takes no value");
        }
        flag->apply(options, value);
    }
    // The empty test comes first because two options that were both left out would compare equal
    // as well.
    if (!options.record.empty() && options.record == options.replay)
        throw UsageError("--record and --replay name the same file");
    // A headless run has no GL to draw with; a run without a display takes its screenshot offscreen.
    if (options.headless && !options.window.screenshotFile.empty())
        throw UsageError(
            "--screenshot needs drawing, which --headless leaves out (without a display the "
            "shot is taken offscreen)");
    return options;
}

std::string Usage(const std::string& program) {
    std::string out = "usage: " + program + " [--headless] [options]\n\noptions:\n";
    for (const Flag& f : Flags()) {
        std::string left =
            std::string("  ") + f.name + (f.value != nullptr ? std::string(" ") + f.value : "");
        // Pads the left column to 28 characters so the help texts line up: "  --fps F" is 9 long
        // and gets 19 blanks. A longer entry isn't cut; its help would just start further right.
        if (left.size() < 28) left.resize(28, ' ');
        out += left + " " + f.help + "\n";
    }
    // This part is plain text and not drawn from the table, so a change to the keys must be made
    // here by hand.
    out +=
        "\ncontrols:\n"
        "  drag sideways              steer the ball between the lanes\n"
        "  Esc or P                   pause (Esc over the menus opens the settings)\n"
        "  M                          sound on or off\n"
        "  - and =                    volume down and up\n"
        "  F                          frame rate in the title bar on or off\n"
        "  F11 or Alt+Enter           full screen on or off\n"
        "\nSound, volume, colour-blind assist, the frame-rate display and the window's place are kept in\n"
        "settings.kv beside the progress.\n";
    return out;
}
