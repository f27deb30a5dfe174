// Level start and end reports, appended as one JSON line each to analytics.jsonl in the data folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Each call appends one line and hands it to the system before returning, so a crash loses nothing
// already reported. A log that cannot be written costs a warning on stderr, never the game.
//   {"event":"level_started","level":"7","time":"2026-12-23T05:40:00.123Z"}
//   {"event":"level_finished","level":"7","completed":true,"score":1.0,"time":"..."}
class Analytics {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static void LevelStarted(std::string level);
    static void LevelFinished(std::string level, bool completed, float score);

    // The log: DataDirectory()/analytics.jsonl unless set; an empty path goes back to that.
    static void SetLogFile(std::filesystem::path file);
    static std::filesystem::path LogFile();
    // What stamps the events; the system clock unless set (tests fix it). Null goes back to it.
    static void SetClock(Clock clock);

    static constexpr const char* kFileName = "analytics.jsonl";
};

// UTC, to the millisecond: "2026-12-23T05:40:00.123Z".
std::string FormatTimestamp(std::chrono::system_clock::time_point t);

}  // namespace engine
