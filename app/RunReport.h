// Follows a run of the game: one JSON line per level result on stdout, the trace file, the summary.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/core/SessionEvent.h"
#include "game/entities/EnemyEvents.h"
#include "game/entities/RaceEvent.h"

class SceneManager;
class LevelManager;
class GUIManager;

class RunReport {
public:
    // `levelsOut` hears the level_end lines (stdout, or null); `traceFile` may be empty.
    RunReport(engine::Scene& scene, std::FILE* levelsOut, const std::string& traceFile);

    // Finds the session, level and UI controllers and listens to them; false when the scene has none.
    bool Attach(std::function<void(const SessionEvent&)> alsoTell);

    int Levels() const { return wins_ + losses_; }
    int Wins() const { return wins_; }
    int Losses() const { return losses_; }
    std::string SummaryLine(uint64_t stateHash) const;
    // Closes the trace; throws std::runtime_error when any of it could not be written (a full disk).
    void Finish();

private:
    void OnSession(const SessionEvent& e);
    void OnUi(int state);
    void OnRace(const RaceEvent& e);
    void OnEnemy(const EnemyEvent& e);
    void Write(nlohmann::ordered_json line);

    engine::Scene& scene_;
    std::FILE* levelsOut_;
    std::ofstream trace_;
    std::string traceFile_;
    engine::Ref<SceneManager> session_;
    engine::Ref<LevelManager> levels_;
    engine::Ref<GUIManager> ui_;
    std::function<void(const SessionEvent&)> alsoTell_;
    // The result of the level that just ended, written once its coins are banked.
    std::optional<nlohmann::ordered_json> pending_;
    int wins_ = 0;
    int losses_ = 0;
};
