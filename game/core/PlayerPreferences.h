// The player's saved progress (coins, level, results, launches, skin, name) over the key-value store.
#pragma once

#include <string>

namespace engine {
class KeyValueStore;
}

class PlayerPreferences {
public:
    // The shared instance, created on first use over the process's default store; creating it counts
    // one launch.
    static PlayerPreferences& Instance();
    // Forgets the shared instance, so the next Instance() is a new run: it reads the store again and
    // counts another launch. With a store given, the next instance is created over that store.
    static void ResetInstance(engine::KeyValueStore* store = nullptr);

    explicit PlayerPreferences(engine::KeyValueStore& store);

    // Cached values: the coin total as last banked, the chosen skin of this run, this run's launch number.
    int coins() const { return coins_; }
    int selectedSkinIndex() const { return selectedSkinIndex_; }
    int launchCount() const { return launchCount_; }

    int GetCoins() const;
    void UpdateCoins(int count);
    // Adds to the cached total, whatever the store holds now.
    void GainCoins(int count);
    int GetLevel() const;
    void IncreaseLevel();
    int GetWinCount() const;
    void IncreaseWinCount();
    int GetLoseCount() const;
    void IncreaseLoseCount();
    void UpdateActiveSkin(int index);
    void UpdatePlayerName(const std::string& newName);
    // "Player" when no name (or an empty one) is stored.
    std::string GetPlayerName() const;

    static constexpr const char* CoinKey = "coin";
    static constexpr const char* LevelKey = "level";
    static constexpr const char* WinCountKey = "win_count";
    static constexpr const char* LoseCountKey = "lose_count";
    static constexpr const char* LaunchCountKey = "launch_count";
    static constexpr const char* ActiveSkinKey = "active_skin";
    static constexpr const char* PlayerNameKey = "player_name";

private:
    engine::KeyValueStore& store_;
    int coins_ = 0;
    int selectedSkinIndex_ = 0;
    int launchCount_ = 0;
};
