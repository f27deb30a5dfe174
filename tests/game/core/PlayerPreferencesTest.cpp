/*
 * Plays the saved progress through several simulated program runs in one process, checking both
 * what the shared instance reports and which raw keys the store holds. NewRun() separates the
 * runs, so a value seen after it must have gone through the data folder, not memory. Several tests
 * also write to the store directly, which shows where the instance trusts its cached value and
 * where it reads the stored one. The instance is shared by the whole process, so it has to be
 * dropped between tests.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "game/core/PlayerPreferences.h"

namespace {

// Each test gets a fresh data folder; "a run" is one store opening plus one shared instance.
class PlayerPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; the removal below clears whatever an
        // aborted run may have left under the same name.
        dir_ = std::filesystem::temp_directory_path() /
               ("jl_prefs_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override {
        // The instance goes first, while its store still exists; store_ itself is destroyed with
        // the fixture, after TearDown().
        PlayerPreferences::ResetInstance();
        std::filesystem::remove_all(dir_);
    }
    // Opens the folder again, as the next program run would, and makes that run's shared instance.
    PlayerPreferences& NewRun() {
        // The old instance is dropped before its store is replaced, so references from an earlier
        // NewRun() must not be used afterwards.
        PlayerPreferences::ResetInstance();
        // The new store opens the folder before the assignment destroys the old one. Progress
        // therefore has to be on disk already and cannot wait for the old store's destructor.
        store_ = std::make_unique<engine::KeyValueStore>(engine::KeyValueStore::Open(dir_));
        PlayerPreferences::ResetInstance(store_.get());
        return PlayerPreferences::Instance();
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
};

TEST_F(PlayerPreferencesTest, FreshDeviceStartsAtLevelOneWithNoCoinsAndCountsEveryRun) {
    PlayerPreferences& first = NewRun();
    EXPECT_EQ(first.GetLevel(), 1);
    EXPECT_EQ(first.coins(), 0);
    EXPECT_EQ(first.GetWinCount(), 0);
    EXPECT_EQ(first.GetLoseCount(), 0);
    EXPECT_EQ(first.launchCount(), 1);
    // The fallback of -1 tells a missing key from a stored count, and shows that the launch is
    // saved as soon as the instance is made.
    EXPECT_EQ(store_->GetInt("launch_count", -1), 1);
    // Further uses within a run are the same instance and count nothing.
    EXPECT_EQ(&PlayerPreferences::Instance(), &first);
    EXPECT_EQ(store_->GetInt("launch_count", -1), 1);

    EXPECT_EQ(NewRun().launchCount(), 2);
    EXPECT_EQ(store_->GetInt("launch_count", -1), 2);
}

TEST_F(PlayerPreferencesTest, ProgressSurvivesIntoTheNextRun) {
    PlayerPreferences& prefs = NewRun();
    prefs.IncreaseLevel();
    prefs.IncreaseLevel();
    prefs.IncreaseWinCount();
    prefs.IncreaseLoseCount();
    prefs.GainCoins(12);
    // Two raises from level 1 give 3, already in the store before the run ends.
    EXPECT_EQ(store_->GetInt("level", 0), 3);

    PlayerPreferences& next = NewRun();
    EXPECT_EQ(next.GetLevel(), 3);
    EXPECT_EQ(next.GetWinCount(), 1);
    EXPECT_EQ(next.GetLoseCount(), 1);
    EXPECT_EQ(next.coins(), 12);
    EXPECT_EQ(next.GetCoins(), 12);
}

TEST_F(PlayerPreferencesTest, GainCoinsAddsToTheCachedTotalNotTheStoredOne) {
    PlayerPreferences& prefs = NewRun();
    prefs.UpdateCoins(10);
    store_->SetInt("coin", 500);  // changed behind the instance's back
    prefs.GainCoins(7);
    // The cached 10 plus 7 gives 17 and overwrites the 500; adding to the stored total would have
    // given 507.
    EXPECT_EQ(store_->GetInt("coin", 0), 17);
    EXPECT_EQ(prefs.coins(), 17);

    prefs.UpdateCoins(-4);  // no range limit
    EXPECT_EQ(prefs.GetCoins(), -4);
}

TEST_F(PlayerPreferencesTest, TotalsAtTheEdgeOfIntStayThere) {
    PlayerPreferences& prefs = NewRun();
    prefs.UpdateCoins(2147483647);
    // 2147483647 is the largest 32-bit int, so a plain addition would overflow, which is undefined
    // for signed numbers; the total has to stop there instead.
    prefs.GainCoins(5);
    EXPECT_EQ(prefs.coins(), 2147483647);
    // Unlike the coins, the level is raised from the stored value: starting from the fresh level 1
    // instead, the result would be 2.
    store_->SetInt("level", 2147483647);
    prefs.IncreaseLevel();
    EXPECT_EQ(prefs.GetLevel(), 2147483647);
}

TEST_F(PlayerPreferencesTest, NameDefaultsToPlayerAndSkinIsNotReadBack) {
    PlayerPreferences& prefs = NewRun();
    EXPECT_EQ(prefs.GetPlayerName(), "Player");
    prefs.UpdatePlayerName("");
    EXPECT_EQ(prefs.GetPlayerName(), "Player");
    prefs.UpdatePlayerName("Mia");
    EXPECT_EQ(prefs.GetPlayerName(), "Mia");

    prefs.UpdateActiveSkin(2);
    EXPECT_EQ(prefs.selectedSkinIndex(), 2);
    EXPECT_EQ(store_->GetInt("active_skin", -1), 2);
    // The stored 2 is still in the folder, yet a new run starts with skin 0.
    EXPECT_EQ(NewRun().selectedSkinIndex(), 0);
}

}  // namespace
