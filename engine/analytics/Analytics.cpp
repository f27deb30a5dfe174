/*
 * Appends each game event as one line of JSON to a log file. The level calls build the event and
 * hand it to Append, which stamps the time and opens, writes and closes the file on the spot. The
 * path and clock sit in one process-wide state, so a change applies from the next event on.
 * Failures never reach the caller; they end as a warning on stderr.
 */
#include "engine/analytics/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/storage/DataDirectory.h"

namespace engine {

namespace {

struct Settings {
    std::filesystem::path file;
    Analytics::Clock clock;
    std::string lastError;
};
Settings& State() {
    static Settings s;
    return s;
}

void Append(nlohmann::json event) {
    Settings& s = State();
    // Without a clock set, the system's time is used.
    event["time"] = FormatTimestamp(s.clock ? s.clock() : std::chrono::system_clock::now());
    // Texts from the game may not be valid UTF-8; they are logged with replacement characters.
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const std::filesystem::path file = Analytics::LogFile();
    std::string error;
    // A bare file name has an empty parent path, which stands for the current directory.
    if (!CreatePrivateDirectories(file.parent_path().empty() ? "." : file.parent_path())) {
        error = "cannot create " + file.parent_path().string() + ": " + std::strerror(errno);
    } else {
        // Mode 0600 lets only the owner read a newly created log.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "cannot open " + file.string() + ": " + std::strerror(errno);
        } else {
            // One write per line: appends from one call never interleave with another's.
            const ssize_t n = write(fd, line.data(), line.size());
            if (n != static_cast<ssize_t>(line.size()))
                error = "cannot write " + file.string() + ": " + std::strerror(errno);
            close(fd);
        }
    }
    // A lasting failure warns once, not at every event. Success clears lastError, so the same
    // failure warns again if it returns.
    if (!error.empty() && error != s.lastError)
        std::fprintf(stderr, "warning: analytics: %s\n", error.c_str());
    s.lastError = error;
}

}  // namespace

std::string FormatTimestamp(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    // Rounds down before 1970 too, keeping the milliseconds within 0 to 999: -1 ms becomes second
    // -1 and 999 ms, printed as 1969-12-31T23:59:59.999Z.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms - seconds * 1000LL));
    return buf;
}

void Analytics::LevelStarted(std::string level) {
    Append({{"event", "level_started"}, {"level", std::move(level)}});
}

void Analytics::LevelFinished(std::string level, bool completed, float score) {
    Append({{"event", "level_finished"},
            {"level", std::move(level)},
            {"completed", completed},
            {"score", score}});
}

void Analytics::SetLogFile(std::filesystem::path file) {
    State().file = std::move(file);
}

std::filesystem::path Analytics::LogFile() {
    // Setting an empty path brings back the default file in the data directory.
    if (!State().file.empty()) return State().file;
    return DataDirectory() / kFileName;
}

void Analytics::SetClock(Clock clock) {
    State().clock = std::move(clock);
}

}  // namespace engine
