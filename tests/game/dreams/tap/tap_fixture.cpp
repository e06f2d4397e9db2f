/*
 * Drives the game for the tap dream tests: it brings a scene up, sends taps and reads back the
 * panel, the timer, the sounds and the saved values. Tests enter a shipped scene directly with
 * Open, through its bedroom button with OpenFromSleep, or build a small one with OpenBuilt; all
 * three go through Start, which seeds the random numbers and waits for the menu. The readers can
 * be polled at any time, because they check for a missing panel or timer first.
 */
#include "tests/game/dreams/tap/tap_fixture.h"

#include "engine/data/instantiate.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/sorter/sorter_events.h"
#include "game/frame/sleep_scene.h"
#include "game/widgets/end_panels.h"
#include "engine/ui/text.h"
#include "game/widgets/timer.h"
#include "tests/support/input.h"

namespace taptest {

// The seed is set before the runtime starts, so that random draws made while scenes load repeat
// from run to run. With None the test stays in the main menu.
void TapSceneTest::Start(Zell::Scenes bedroom, uint32_t seed) {
    engine::Random::Seed(seed);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    if (bedroom == Zell::Scenes::None) return;
    Zell::SceneLoader::SwitchToScene(bedroom);
    ASSERT_TRUE(ReachScene(Zell::SceneName(bedroom), 5));
    RunFor(3.5f);
}

void TapSceneTest::Open(Zell::Scenes scene, Zell::Scenes bedroom, uint32_t seed) {
    Start(bedroom, seed);
    Zell::SceneLoader::SwitchToScene(scene);
    ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5));
    StepFrames(3);
}

// Finds the button by the scene it loads, not by its name, and searches inactive children too.
// Returns null when the bedroom has no dreams or none leads to this scene.
engine::SceneObject* TapSceneTest::DreamButton(Zell::Scenes scene) {
    auto* dreams = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/Canvas/Dreams");
    if (!dreams) return nullptr;
    for (auto load : dreams->GetComponentsInChildren<LoadScene>(true))
        if (load->m_Scene == scene) return &load->GetSceneObject();
    return nullptr;
}

void TapSceneTest::OpenFromSleep(Zell::Scenes bedroom, Zell::Scenes scene, uint32_t seed) {
    Start(bedroom, seed);
    auto* button = DreamButton(scene);
    ASSERT_TRUE(button) << "the bedroom has a button for " << Zell::SceneName(scene);
    TapUi(*button);
    ASSERT_TRUE(ReachScene(Zell::SceneName(scene), 5)) << "its button opens " << Zell::SceneName(scene);
    StepFrames(3);
}

// Order counts here: the scene is registered before the start, loaded after the menu, given its
// result panel, and only then is the mission enabled.
void TapSceneTest::OpenBuilt(const std::string& name, const std::function<void(test::SceneBuilder::Node&)>& build,
                             const std::function<void(engine::Scene&)>& wire) {
    test::SceneBuilder b(name);
    auto& root = b.Root("Root");
    root.Child("Timer").With<Timer>();
    root.Child("Events").With<Dreams::Sorter::Events>();
    build(root);
    b.Then([wire](engine::Scene& s) {
        auto* game = test::SceneBuilder::Find(s, "/Root/Game");
        auto events = test::SceneBuilder::Find(s, "/Root/Events")->GetComponent<Dreams::Sorter::Events>();
        // Events are connected before the caller's wire runs, so wire can rely on them or replace
        // them.
        if (game)
            if (auto g = game->GetComponent<Dreams::Tap::TapGame>()) g->m_Events = events;
        if (wire) wire(s);
    });
    b.Register();
    Start();
    engine::SceneManager::LoadScene(name);
    StepFrames(2);
    auto panel = engine::Resources::Load<engine::Template>("Panels/ResultPanel");
    ASSERT_TRUE(panel) << "the shipped result panel";
    // A built scene has no result panel of its own, and ResultShown would stay false without one.
    engine::Instantiate(*panel);
    StepFrames(1);
    auto* object = test::SceneBuilder::Find(engine::SceneManager::ActiveScene(), "/Root/Game");
    // A scene built without a Game object is allowed: it is left loaded and no mission starts.
    if (!object) return;
    auto game = object->GetComponent<Dreams::Tap::TapGame>();
    ASSERT_TRUE(game);
    game->EnableMission();
    StepFrames(1);
}

// Taps the world point at the item's position, not the item itself, so anything lying over it
// could take the tap. Two frames follow, so callers can check the effect at once.
void TapSceneTest::TapOn(const engine::Component& item) {
    const engine::Vector3 p = item.GetTransform().Position();
    ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
    StepFrames(2);
}

int TapSceneTest::TapUntilPanel(const std::function<const engine::Component*()>& next, float limit) {
    int taps = 0;
    RunUntil(
        [&] {
            // Checked before asking for the next item, so no tap falls on a scene whose panel is
            // already up. A null from next only lets time pass until the following check.
            if (ResultShown()) return true;
            if (const auto* item = next()) {
                TapOn(*item);
                ++taps;
            }
            return false;
        },
        limit);
    return taps;
}

bool TapSceneTest::InView(engine::Vector3 p) {
    auto camera = engine::Camera::Main();
    if (!camera) return false;
    const engine::Vector3 v = camera->WorldToViewportPoint(p);
    // Viewport coordinates run from 0 to 1. The margin is 5 percent at the sides and the bottom
    // but 15 at the top, so a point at height 0.1 counts as in view and one at 0.9 does not.
    return v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.85f;
}

std::string TapSceneTest::PanelScore() {
    auto p = ResultPanel::Instance;
    // The placeholder text makes a comparison fail with a readable message when there is no panel.
    return p && p->m_CurrentScoreText ? p->m_CurrentScoreText->GetText() : std::string("<no panel>");
}

bool TapSceneTest::Playing(const std::string& clip) {
    return Zell::Audio::AudioControllerBase::IsSoundPlaying(clip, true);
}

bool TapSceneTest::ResultShown() {
    auto p = ResultPanel::Instance;
    // The panel's instance can exist while its contents are hidden, so being active in the
    // hierarchy decides.
    return p && p->m_Panel && p->m_Panel->ActiveInHierarchy();
}

bool TapSceneTest::TimerCounting() {
    return Timer::instance && Timer::instance->IsCounting();
}

int TapSceneTest::SavedInt(const std::string& key) const {
    auto it = store->Saved().find(key);
    // Gives -1 for a key that was never saved, which keeps it apart from a saved 0.
    return it == store->Saved().end() ? -1 : it->second.i;
}

}  // namespace taptest
