#include "game/core/PlayerPreferences.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/storage/KeyValueStore.h"
#include "game/ui/MenuNotice.h"

namespace {
// One instance per run; a test or the app may start a "new run" through ResetInstance.
std::unique_ptr<PlayerPreferences>& SharedInstance() {
    static std::unique_ptr<PlayerPreferences> instance;
    return instance;
}
// Stored values come from a file anyone can edit; a total at the edge of int must not overflow.
int SaturatingAdd(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
// The reason as the system gave it, without the folder's path: "cannot create the store folder ...:
// Permission denied" reads "Permission denied".
std::string ShortReason(const std::string& error) {
    const size_t colon = error.rfind(": ");
    return colon == std::string::npos ? error : error.substr(colon + 2);
}
engine::KeyValueStore*& NextStore() {
    static engine::KeyValueStore* store = nullptr;
    return store;
}
}  // namespace

PlayerPreferences& PlayerPreferences::Instance() {
    auto& instance = SharedInstance();
    if (!instance) {
        engine::KeyValueStore& store = NextStore() != nullptr ? *NextStore() : engine::DefaultStore();
        instance = std::make_unique<PlayerPreferences>(store);
    }
    return *instance;
}

void PlayerPreferences::ResetInstance(engine::KeyValueStore* store) {
    SharedInstance().reset();
    NextStore() = store;
}

PlayerPreferences::PlayerPreferences(engine::KeyValueStore& store) : store_(store) {
    coins_ = GetCoins();
    launchCount_ = SaturatingAdd(store_.GetInt(LaunchCountKey, 0), 1);
    store_.SetInt(LaunchCountKey, launchCount_);
    // A save file that could not be used was kept aside, or left alone with saving off; the console has
    // the details, the main menu tells the player.
    if (!store_.Notice().empty())
        MenuNotice::Post(
            store_.Healthy()
                ? "Saved progress could not be read.\nIt was kept aside: see the console."
                : "Saved progress could not be read.\nNothing is saved this run: see the console.");
    // The first save of the run has just been tried: a data folder that cannot be written loses every
    // result from here on, so the player hears it now, with the reason.
    else if (!store_.Healthy())
        MenuNotice::Post("Progress cannot be kept:\n" + ShortReason(store_.LastError()));
}

int PlayerPreferences::GetCoins() const {
    return store_.GetInt(CoinKey, 0);
}

void PlayerPreferences::UpdateCoins(int count) {
    store_.SetInt(CoinKey, count);
    coins_ = count;
}

void PlayerPreferences::GainCoins(int count) {
    UpdateCoins(SaturatingAdd(coins_, count));
}

int PlayerPreferences::GetLevel() const {
    return store_.GetInt(LevelKey, 1);
}

void PlayerPreferences::IncreaseLevel() {
    store_.SetInt(LevelKey, SaturatingAdd(GetLevel(), 1));
}

int PlayerPreferences::GetWinCount() const {
    return store_.GetInt(WinCountKey, 0);
}

void PlayerPreferences::IncreaseWinCount() {
    store_.SetInt(WinCountKey, SaturatingAdd(GetWinCount(), 1));
}

int PlayerPreferences::GetLoseCount() const {
    return store_.GetInt(LoseCountKey, 0);
}

void PlayerPreferences::IncreaseLoseCount() {
    store_.SetInt(LoseCountKey, SaturatingAdd(GetLoseCount(), 1));
}

void PlayerPreferences::UpdateActiveSkin(int index) {
    store_.SetInt(ActiveSkinKey, index);
    selectedSkinIndex_ = index;
}

void PlayerPreferences::UpdatePlayerName(const std::string& newName) {
    store_.SetString(PlayerNameKey, newName);
}

std::string PlayerPreferences::GetPlayerName() const {
    std::string name = store_.GetString(PlayerNameKey, "");
    return name.empty() ? "Player" : name;
}
