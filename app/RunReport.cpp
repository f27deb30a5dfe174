/*
 * Turns the game's events into lines of JSON and keeps the win and loss counts. Attach hooks
 * listeners onto the scene's controllers, each listener builds one ordered object per event, and
 * Write stamps it with the frame and session time and appends it to the trace. A level result
 * takes two steps: it is captured when the win or dead stage begins, then counted and emitted on
 * the next return to the main menu. Counting and the level lines work without a trace file. Finish
 * belongs after the last frame, since Write drops whatever comes once the trace is closed.
 */
#include "RunReport.h"

#include <cmath>
#include <stdexcept>

#include "game/core/LevelManager.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/entities/RaceManager.h"
#include "game/ui/GUIManager.h"

namespace {
const char* StateName(SceneState s) {
    switch (s) {
        case SceneState::MainMenu:
            return "MainMenu";
        case SceneState::InGame:
            return "InGame";
        case SceneState::DeadStage:
            return "DeadStage";
        case SceneState::WinStage:
            return "WinStage";
    }
    // A value outside the cases above leaves the switch and is written as "?", so an event still
    // yields a valid line.
    return "?";
}

const char* UiName(UI::UIState s) {
    switch (s) {
        case UI::UIState::Preload:
            return "Preload";
        case UI::UIState::MainMenu:
            return "MainMenu";
        case UI::UIState::InGame:
            return "InGame";
        case UI::UIState::FailLevel:
            return "FailLevel";
        case UI::UIState::SucessLevel:
            return "SucessLevel";
    }
    return "?";
}

// Seconds with millisecond precision, so the lines read the same everywhere.
double Millis(double seconds) {
    // For example 1.23456 becomes 1234.56, rounds to 1235 and comes back as 1.235.
    return std::round(seconds * 1000.0) / 1000.0;
}
}  // namespace

RunReport::RunReport(engine::Scene& scene, std::FILE* levelsOut, const std::string& traceFile)
    : scene_(scene), levelsOut_(levelsOut) {
    // With an empty name trace_ stays closed, which Write and Finish both take to mean that
    // tracing is off.
    if (!traceFile.empty()) {
        traceFile_ = traceFile;
        trace_.open(traceFile, std::ios::trunc);
        if (!trace_) throw std::runtime_error("cannot write the trace file " + traceFile);
    }
}

// Every lookup is checked before the first listener is set, so a false return leaves none
// registered. The listeners capture this, so the report must stay alive and in place for as long
// as events can arrive. A scene without a RaceManager still attaches; it just has no race lines.
bool RunReport::Attach(std::function<void(const SessionEvent&)> alsoTell) {
    engine::Object* s = scene_.FindWithTag("SceneManager");
    engine::Object* l = scene_.FindWithTag("LevelManager");
    engine::Object* u = scene_.FindWithTag("GUIManager");
    if (s == nullptr || l == nullptr || u == nullptr) return false;
    session_ = s->GetComponent<SceneManager>();
    levels_ = l->GetComponent<LevelManager>();
    ui_ = u->GetComponent<GUIManager>();
    if (!session_ || !levels_ || !ui_) return false;
    alsoTell_ = std::move(alsoTell);
    session_->SetListener([this](const SessionEvent& e) { OnSession(e); });
    ui_->SetStateListener([this](UI::UIState st) { OnUi(static_cast<int>(st)); });
    if (auto* race = scene_.FindObjectOfType<RaceManager>())
        race->SetListener([this](const RaceEvent& e) { OnRace(e); });
    scene_.Service<EnemyEvents>().SetListener([this](const EnemyEvent& e) { OnEnemy(e); });
    return true;
}

void RunReport::Finish() {
    if (!trace_.is_open()) return;
    trace_.flush();
    // The state is read before close and again after it, because either the flush or the close can
    // be the step that fails.
    const bool ok = static_cast<bool>(trace_);
    trace_.close();
    if (!ok || trace_.fail())
        throw std::runtime_error("the trace file " + traceFile_ + " could not be written");
}

void RunReport::Write(nlohmann::ordered_json line) {
    if (!trace_.is_open()) return;
    nlohmann::ordered_json out;
    // These two keys go in first and ordered_json keeps insertion order, so each trace line starts
    // with them.
    out["frame"] = scene_.GetTime().frameCount;
    out["t"] = Millis(session_ ? session_->GetTime() : 0.0);
    for (auto& [k, v] : line.items()) out[k] = v;
    trace_ << out.dump() << '\n';
    trace_.flush();
}

void RunReport::OnEnemy(const EnemyEvent& e) {
    // Indexed by the numeric value of e.kind, so the names must stay in the order of
    // EnemyEvent::Kind, with one for each value.
    static const char* kKinds[] = {"state", "reach", "catch", "hit", "get_up", "death"};
    nlohmann::ordered_json line;
    line["event"] = "enemy";
    line["kind"] = kKinds[static_cast<int>(e.kind)];
    line["enemy"] = e.enemy;
    line["state"] = EnemyStateName(e.state);
    line["pos"] = {Millis(e.position.x), Millis(e.position.y), Millis(e.position.z)};
    if (e.kind == EnemyEvent::Kind::Hit) line["energy"] = e.energy;
    if (e.kind == EnemyEvent::Kind::Reach) {
        line["travelled"] = Millis(e.travelled);
        line["straight"] = Millis(e.straight);
    }
    Write(std::move(line));
}

void RunReport::OnUi(int state) {
    Write({{"event", "ui"}, {"state", UiName(static_cast<UI::UIState>(state))}});
}

void RunReport::OnRace(const RaceEvent& e) {
    nlohmann::ordered_json line;
    line["event"] = RaceEventName(e.kind);
    // A start concerns no single racer, so its line carries only the event name.
    if (e.kind == RaceEvent::Kind::Start) {
        Write(std::move(line));
        return;
    }
    line["racer"] = e.racer;
    if (e.kind == RaceEvent::Kind::Finish)
        line["place"] = e.place;
    else
        line["target"] = e.target;
    line["player"] = e.player;
    Write(std::move(line));
}

void RunReport::OnSession(const SessionEvent& e) {
    if (alsoTell_) alsoTell_(e);
    switch (e.kind) {
        case SessionEvent::Kind::State: {
            Write({{"event", "state"}, {"to", StateName(e.state)}});
            if (e.state == SceneState::WinStage || e.state == SceneState::DeadStage) {
                // Level, coins, multiplier and time are read now, so the line describes the level
                // as it ended, whatever changes before the menu returns.
                const int saved = levels_->currentLevel();
                const int coins = session_->GetNumCoins();
                nlohmann::ordered_json r;
                r["event"] = "level_end";
                r["saved_level"] = saved;
                r["real_level"] = LevelManager::RealLevel(saved, levels_->NumLevels());
                r["result"] = e.state == SceneState::WinStage ? "win" : "fail";
                r["coins"] = coins;
                r["banked"] = SceneManager::BankedCoins(coins, session_->GetBonusMultiplier());
                r["duration_s"] = Millis(session_->GetTime());
                pending_ = std::move(r);
            } else if (e.state == SceneState::MainMenu && pending_) {
                // The panel's button has banked the coins and recorded the result: the level is over.
                if ((*pending_)["result"] == "win")
                    ++wins_;
                else
                    ++losses_;
                // Write takes its argument by value, so pending_ is still whole for the dump
                // below. The trace copy gains frame and t from the moment of the menu, while
                // duration_s keeps the time of the level's end.
                Write(*pending_);
                if (levelsOut_ != nullptr) {
                    std::fprintf(levelsOut_, "%s\n", pending_->dump().c_str());
                    std::fflush(levelsOut_);
                }
                // Without this, a later return to the menu would count the same level again.
                pending_.reset();
            }
            break;
        }
        case SessionEvent::Kind::SpawnRow:
            Write({{"event", "spawn"},
                   {"kind", "row"},
                   {"colors", {e.colors[0], e.colors[1], e.colors[2]}},
                   {"forced", e.forced},
                   {"ball", e.ball}});
            break;
        case SessionEvent::Kind::SpawnTube:
            Write({{"event", "spawn"},
                   {"kind", "tube"},
                   {"colors", {e.colors[0], e.colors[1]}},
                   {"forced", e.forced},
                   {"ball", e.ball}});
            break;
        case SessionEvent::Kind::Ring:
            Write({{"event", "ring"},
                   {"color", e.color},
                   {"ball", e.ball},
                   {"result", e.coin ? "coin" : "death"}});
            break;
        case SessionEvent::Kind::Tube:
            Write({{"event", "tube"}, {"color", e.color}});
            break;
    }
}

std::string RunReport::SummaryLine(uint64_t stateHash) const {
    // Sixteen hex digits and the terminating null: 255 gives 00000000000000ff. The hash goes out
    // as a string because many JSON readers hold numbers as doubles, which lose exactness above
    // 2^53.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stateHash));
    nlohmann::ordered_json s;
    s["event"] = "summary";
    s["levels"] = Levels();
    s["wins"] = wins_;
    s["losses"] = losses_;
    s["coins_total"] = PlayerPreferences::Instance().GetCoins();
    s["state_hash"] = hash;
    return s.dump();
}
