// Level reports: one JSON line per call, in order, stamped, in the data folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/analytics/Analytics.h"
#include "engine/storage/DataDirectory.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Analytics;

// A line that is not valid JSON makes parse throw and fails the test, so this also checks that
// each line stands alone.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Points the log at a temporary folder and freezes the clock, so the expected stamps can be
// written out in full.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetDataDirectory(dir / "data");
        Analytics::SetClock(
            [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798003200123)); });
    }
    // These settings are global and would carry over into later tests. The folder still exists at
    // this point, because members are destroyed after TearDown.
    void TearDown() override {
        Analytics::SetClock(nullptr);
        Analytics::SetLogFile("");
        engine::SetDataDirectory("");
    }
    testutil::TempDir dir;
};

TEST_F(AnalyticsTest, EachCallAppendsOneStampedLineToTheDataFolder) {
    Analytics::LevelStarted("7");
    Analytics::LevelFinished("7", true, 1.0f);
    Analytics::LevelStarted("8");
    Analytics::LevelFinished("8", false, 0.0f);
    EXPECT_EQ(Analytics::LogFile(), dir / "data/analytics.jsonl");

    const auto lines = Lines(dir.Read("data/analytics.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    // Comparing the whole object also catches extra or missing fields. The .123 in the stamp comes
    // from the last three digits of the frozen clock's milliseconds.
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"event":"level_started","level":"7","time":"2026-12-23T05:20:00.123Z"})"));
    EXPECT_EQ(lines[1]["event"], "level_finished");
    EXPECT_EQ(lines[1]["completed"], true);
    EXPECT_EQ(lines[1]["score"], 1.0);
    EXPECT_EQ(lines[3]["level"], "8");
    EXPECT_EQ(lines[3]["completed"], false);
    EXPECT_EQ(lines[3]["score"], 0.0);

    // A later run appends to what is there.
    Analytics::LevelStarted("8");
    EXPECT_EQ(Lines(dir.Read("data/analytics.jsonl")).size(), 5u);
}

// The line break must be escaped, or the record would split in two. The byte 0xFF is never valid
// UTF-8, so the replacement character, bytes EF BF BD, is expected in its place.
TEST_F(AnalyticsTest, OddLevelTextsStayOneValidLine) {
    Analytics::LevelStarted("a \"quoted\"\nlevel \xff");
    const auto lines = Lines(dir.Read("data/analytics.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["level"], "a \"quoted\"\nlevel \xEF\xBF\xBD");
}

TEST_F(AnalyticsTest, ALogThatCannotBeWrittenIsNotAFailureOfTheGame) {
    // A regular file now stands where the log path needs a folder, so opening the log fails
    // whatever the user's permissions.
    dir.Write("file", "x");
    Analytics::SetLogFile(dir / "file/analytics.jsonl");
    EXPECT_NO_THROW(Analytics::LevelStarted("1"));
    EXPECT_NO_THROW(Analytics::LevelFinished("1", true, 1.0f));
}

TEST(TimestampTest, UtcToTheMillisecond) {
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    // Zero milliseconds must still print as three digits.
    EXPECT_EQ(engine::FormatTimestamp(system_clock::time_point(milliseconds(0))), "1970-01-01T00:00:00.000Z");
    // Covers the leap day of a century year divisible by 400, and 999 milliseconds, which must not
    // round up to the next second.
    EXPECT_EQ(engine::FormatTimestamp(system_clock::time_point(milliseconds(951782400999))),
              "2000-02-29T00:00:00.999Z");
}

}  // namespace
