#pragma once
// The scripted player: runs the shipped game headless on a fake clock from
// its first scene and plays each scene it meets by that scene's script,
// through screen points of the scene's objects as a finger would; records
// every visit (time, frames, wallet, log warnings and errors, screenshots).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/playthrough/script.h"

namespace engine {
class FakeClock;
class Runtime;
class SceneObject;
struct LogEntry;
struct Vector2;
}  // namespace engine

namespace playthrough {

struct PlayOptions {
    std::filesystem::path dataRoot;  // empty: the shipped data folder
    std::string scriptFolder;        // empty: tests/playthrough/scripts
    std::filesystem::path saveDir;   // the save of the run; emptied first
    std::filesystem::path shotDir;   // empty: no screenshots
    std::uint32_t seed = 1;
    int width = 1280, height = 720;
    float entryLimit = 15;           // seconds a scene may take to open
    std::function<void(const std::string&)> progress;  // one line per visit
};

struct VisitRecord {
    std::string scene;
    int visit = 0;          // from 1
    bool afterRestart = false;
    double seconds = 0;     // game time spent in it
    long frames = 0;
    int coinsIn = 0, coinsOut = 0, ticketsIn = 0, ticketsOut = 0;
    bool reachedEnd = false;
    std::string failure;
    std::vector<std::string> warnings, errors;
    std::vector<std::string> shots;  // file names in the shot folder: start, middle, end
};

struct PlayResult {
    bool ok = false;
    std::string failure;      // names the scene and the step
    std::string failedScene;
    std::vector<VisitRecord> visits;
    double seconds = 0;       // game time of the whole run
    long frames = 0;
    int errorLines = 0;       // error, assert and exception lines of the whole run
    int coins = 0, tickets = 0;        // the wallet at the end
    int paidCoins = 0, paidTickets = 0;  // the sum of what the scripts' steps said they pay
    bool restarted = false;
    int coinsBeforeRestart = 0, coinsAfterRestart = 0, ticketsBeforeRestart = 0, ticketsAfterRestart = 0;
    std::map<std::string, bool> rested;  // member -> a rest saved and over
    std::set<std::string> played;        // scenes whose visits reached their end
    std::vector<std::string> unplayed;   // scenes with a script the run never finished
};

class Player {
public:
    explicit Player(PlayOptions options);
    ~Player();
    PlayResult Run();

private:
    struct Shot {
        double at = 0;  // seconds into the visit
        std::vector<std::uint8_t> png;
    };
    enum class Outcome { Left, Finish, Restart };
    void StartRuntime();
    void StopRuntime();
    void Frame();
    bool Settled() const;
    void WaitSettled(const std::string& from);
    Outcome PlayVisit(const SceneScript& script, VisitRecord& record);
    // True when the visit ended in one of them.
    bool PlaySteps(const std::vector<Step>& steps, Outcome& outcome);
    // True when the visit ended in the step (its `until` met by a new scene).
    bool PlayStep(const Step& step, size_t index, Outcome& outcome);
    void Act(const Step& step, size_t attempt);
    bool Holds(const Condition& c) const;
    engine::SceneObject* Find(const std::string& path) const;
    std::vector<engine::SceneObject*> FindAll(const std::string& path) const;
    void Trace(const Step& step);
    bool OnScreen(engine::Vector2 screen) const;
    bool UnderInterface(const engine::SceneObject& object, const std::string& camera) const;
    bool Reachable(const engine::SceneObject& object, const std::string& camera) const;
    engine::Vector2 ScreenPoint(const engine::SceneObject& object, const std::string& camera) const;
    std::string TargetsSeen(const Step& step) const;
    void Shoot(std::vector<Shot>& into);
    void SaveShots(VisitRecord& record);
    void OnLog(const engine::LogEntry& e);
    std::string Wallet() const;

    PlayOptions m_Options;
    ScriptBook m_Book;
    std::shared_ptr<engine::FakeClock> m_Clock;
    std::unique_ptr<engine::Runtime> m_Runtime;
    int m_Sink = 0;
    PlayResult m_Result;
    std::map<std::string, int> m_Visits;
    std::vector<std::string> m_StepLog;  // lines logged since the running step began
    VisitRecord* m_Recording = nullptr;
    double m_VisitStart = 0, m_Budget = 0;
    std::string m_VisitScene;
    std::vector<Shot> m_Shots;      // before each step: the first is the start, the last the end
    std::vector<Shot> m_TimedShots;  // every few seconds, for the middle of a long step
};

}  // namespace playthrough
