#pragma once
// The scripted player's scripts: one JSON file per scene, read once, each a
// list of visits (the n-th entry into the scene plays the n-th list, the last
// one again for later entries) of steps: an action, the conditions around it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace playthrough {

// What the player waits for or checks; exactly one kind per condition.
struct Condition {
    enum class Kind { Scene, Log, Key, Missing, Active, Inactive, OnScreen, Played, Restarted, Coins, Tickets, All, Any, Not };
    Kind kind = Kind::Scene;
    std::string text;                  // scene, log text, key, object path
    std::optional<nlohmann::json> equals;  // Key: the stored value, a number or a text
    bool flag = true;                  // Restarted
    int least = 0;                     // Coins, Tickets: at least so many in the wallet
    std::vector<Condition> parts;      // All, Any, Not (one part)
};

struct Pays {
    int coins = 0;
    int tickets = 0;
};

struct Step {
    enum class Action { None, Tap, Touch, Drag, Rub, Trace, Back, Wait, Finish, Restart, Block };
    Action action = Action::None;
    std::vector<std::string> targets;  // Tap, Drag, Rub: candidate object paths, tried in turn; Trace: the way
    std::pair<float, float> point{};   // Touch: a tap at this fraction of the screen's width and height (from the top left)
    std::vector<std::string> to;       // Drag: the objects dropped on, the next one each round of targets
    std::optional<std::pair<float, float>> by;  // Drag: a world offset instead of `to`
    std::string camera;                // object path of the camera that sees the objects; empty: a UI element
                                     // through its canvas, anything else through the main camera
    float seconds = 0;                 // Wait
    std::optional<Condition> when, before, until;
    float within = 30;                 // seconds for `before` and `until` each
    float every = 1;                   // seconds between repeated actions while `until` is unmet
    float after = 0.5f;                // seconds run after the action (or after `until` is met)
    std::optional<Pays> pays;          // what the step must add to the wallet (negative: spends)
    std::string note;                  // said in failures
    std::vector<Step> steps;           // Block: played in turn when its `when` holds
    std::string Describe(size_t index) const;
};

struct SceneScript {
    std::string scene;
    float budget = 120;  // game seconds one visit may take
    // The save's wall clock stands while the visit plays, so a bedroom's rest outlasts all its dreams.
    bool stillClock = false;
    std::vector<std::vector<Step>> visits;
    const std::vector<Step>& Visit(int n) const;  // n from 0
};

class ScriptBook {
public:
    // Every <Scene>.json of the folder; false with the reasons in `error` when one cannot be read.
    bool LoadFolder(const std::string& folder, std::string& error);
    // Reads one script; throws std::invalid_argument naming what is wrong.
    static SceneScript Parse(const std::string& scene, const nlohmann::json& file);
    const SceneScript* Find(const std::string& scene) const;
    size_t Size() const { return m_Scripts.size(); }
    std::vector<std::string> Scenes() const;

private:
    std::map<std::string, SceneScript> m_Scripts;
};

}  // namespace playthrough
