#pragma once
// The tap dreams played headless: a shipped scene opened straight or from its
// bedroom, or a small scene made in code around a game of the test's own; the
// moves a test makes (a finger's tap on an item where it stands) and what it
// reads (the panel, the stored best, the sounds).
#include <functional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/scenes/scenes.h"
#include "game/dreams/tap/tap_game.h"
#include "game/frame/mission_controller.h"
#include "tests/support/scene_builder.h"
#include "tests/support/shipped_game.h"

namespace taptest {

class TapSceneTest : public test::ShippedGameTest {
protected:
    // The menu, seeded, then the bedroom when one is named (its buttons up).
    void Start(Zell::Scenes bedroom = Zell::Scenes::None, uint32_t seed = 5);
    // Then the dream scene; its first step is running.
    void Open(Zell::Scenes scene, Zell::Scenes bedroom = Zell::Scenes::None, uint32_t seed = 5);
    // From the bedroom through the dream button that opens the scene, as a child would.
    void OpenFromSleep(Zell::Scenes bedroom, Zell::Scenes scene, uint32_t seed = 5);
    // The bedroom's dream button that opens the scene, or none.
    static engine::SceneObject* DreamButton(Zell::Scenes scene);

    // A scene made in code: a round timer, the score events, a result panel and
    // what `build` adds; a game's object is named "Game" and starts hidden.
    // The scene is loaded and the game's step, when there is one, enabled.
    void OpenBuilt(const std::string& name, const std::function<void(test::SceneBuilder::Node&)>& build,
                   const std::function<void(engine::Scene&)>& wire = {});

    // A frame, and the scene's step by its place in the mission list.
    using test::ShippedGameTest::Step;
    template <class T>
    T* Step(size_t index = 0) {
        if (!MissionController::Instance) return nullptr;
        auto& steps = MissionController::Instance->m_Sequence;
        return index < steps.size() ? steps[index].As<T>().Get() : nullptr;
    }
    template <class T>
    T* Component(const std::string& path) {
        return Find(path).GetComponent<T>().Get();
    }

    // A finger's tap on the screen point where the item stands, and its two frames.
    void TapOn(const engine::Component& item);
    // Taps what `next` offers (none: a frame passes) until the result panel
    // shows or `limit` seconds pass; the taps made.
    int TapUntilPanel(const std::function<const engine::Component*()>& next, float limit);
    // A world point the main camera shows, clear of the screen's edges and top bar.
    static bool InView(engine::Vector3 p);
    // The score the panel counted up to.
    static std::string PanelScore();

    static bool Playing(const std::string& clip);
    static bool ResultShown();
    static bool TimerCounting();
    // The integer a restart would read, or -1.
    int SavedInt(const std::string& key) const;
};

}  // namespace taptest
