/*
 * Carries the saved level into play: Start sets up the stored level, and a win, a loss or a plain
 * end starts a routine that reads the store again and sets up whatever level it then holds. Awake
 * has to come before Start, because it finds the SceneManager that InitWithLevel calls.
 */
#include "game/core/LevelManager.h"

#include <cstdint>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneLookup.h"
#include "game/core/SceneManager.h"

void LevelManager::Awake() {
    // The session controller is found by its name here, not by its tag.
    sceneManager = &scenelookup::OnNamed<SceneManager>(*this, "LevelManager", "SceneManager", "SceneManager");
}

void LevelManager::Start() {
    InitWithLevel(PlayerPreferences::Instance().GetLevel());
}

// Counts from zero for the remainder, so that the last set-up is reached: with 4 levels, 4 gives 3
// % 4 + 1 = 4 and 5 gives 4 % 4 + 1 = 1.
int LevelManager::RealLevel(int savedLevel, int numLevels) {
    // Wide arithmetic so that a stored level at the edge of int cannot overflow.
    const int64_t real = (static_cast<int64_t>(savedLevel) - 1) % numLevels + 1;
    return static_cast<int>(real);
}

void LevelManager::InitWithLevel(int level) {
    currentLevel_ = level;
    sceneManager->SetupGame(RealLevel(level, numLevels));
}

void LevelManager::GainCoins(int count) {
    PlayerPreferences::Instance().GainCoins(count);
}

void LevelManager::OnLevelStart() {
    engine::Analytics::LevelStarted(std::to_string(currentLevel_));
}

void LevelManager::OnLevelSuccess() {
    PlayerPreferences& prefs = PlayerPreferences::Instance();
    prefs.IncreaseLevel();
    prefs.IncreaseWinCount();
    // The stored level has already risen, but currentLevel_ still names the level just won until
    // InitWithLevel runs.
    engine::Analytics::LevelFinished(std::to_string(currentLevel_), true, 1.0f);
    StartRoutine(PrepareNewLevel());
}

void LevelManager::OnLevelFail() {
    PlayerPreferences::Instance().IncreaseLoseCount();
    engine::Analytics::LevelFinished(std::to_string(currentLevel_), false, 0.0f);
    StartRoutine(PrepareNewLevel());
}

void LevelManager::OnLevelEnd() {
    StartRoutine(PrepareNewLevel());
}

engine::Routine LevelManager::PrepareNewLevel() {
    co_await engine::WaitRealtime(0.2f);
    InitWithLevel(PlayerPreferences::Instance().GetLevel());
}
