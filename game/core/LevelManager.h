// Turns the saved level into the level played, records results, reports them, and sets the next level up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class SceneManager;

class LevelManager : public engine::Component {
public:
    void Awake() override;
    void Start() override;

    // Sets up the saved level `level` (1 and up) as its real level.
    void InitWithLevel(int level);
    // Adds to the stored coin total.
    void GainCoins(int count);
    void OnLevelStart();
    // Records a win (the saved level rises by one) and sets the next level up shortly after.
    void OnLevelSuccess();
    // Records a loss and sets the same level up again shortly after.
    void OnLevelFail();
    // Sets the next level up without recording anything.
    void OnLevelEnd();
    // Waits 0.2 s of real time, then sets up the saved level.
    engine::Routine PrepareNewLevel();

    // The saved level number the current level was set up from; the number analytics hear.
    int currentLevel() const { return currentLevel_; }
    int NumLevels() const { return numLevels; }

    // Saved levels cycle through the distinct set-ups: 1, 2, 3, 4, 1, 2, ...
    static int RealLevel(int savedLevel, int numLevels);

private:
    engine::Ref<SceneManager> sceneManager;
    int numLevels = 4;
    int currentLevel_ = 0;
};
