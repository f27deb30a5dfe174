/*
 * Derives the render size from the screen's own shape when the component awakes.
 */
#include "game/core/GameManager.h"

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"

int GameManager::TargetHeight(int screenWidth, int screenHeight) {
    // Casting before dividing keeps the fraction: a 1000 by 1500 screen gives 1.5 and so 1080,
    // where integer division would give 720.
    const float aspect = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
    return static_cast<int>(aspect * static_cast<float>(TargetWidth));
}

void GameManager::Awake() {
    engine::Screen& screen = GetScene().Service<engine::Screen>();
    screen.SetVSyncCount(0);
    screen.SetTargetFrameRate(TargetFrameRate);
    screen.SetResolution(TargetWidth, TargetHeight(screen.Width(), screen.Height()), true, TargetFrameRate);
}
