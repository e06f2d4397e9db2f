#pragma once
// The family dreams played from the shipped data: the sleep scene first, its
// dream button tapped as a child would, then the dream's own objects.
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "framework/scenes/scene_loader.h"
#include "game/widgets/end_panels.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace familytest {

class FamilyDreamTest : public test::ShippedGameTest {
protected:
    // From the main menu into the sleep scene, then its dream button (by the
    // button's object path) into the dream.
    void EnterFromSleep(Zell::Scenes sleep, const std::string& button, const std::string& dream) {
        engine::Random::Seed(3);
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(sleep);
        ASSERT_TRUE(ReachScene(engine::EnumInfo<Zell::Scenes>::Name(sleep), 5));
        // The dream buttons pop up after the bedroom's delay.
        RunFor(3.5f);
        TapUi(Find(button));
        ASSERT_TRUE(ReachScene(dream, 5)) << "the button opens " << dream;
        RunFor(0.5f);
    }
    // Straight into a dream scene.
    void Enter(Zell::Scenes dream) {
        engine::Random::Seed(3);
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Zell::SceneLoader::SwitchToScene(dream);
        ASSERT_TRUE(ReachScene(engine::EnumInfo<Zell::Scenes>::Name(dream), 5));
        RunFor(0.5f);
    }
    engine::Vector3 At(const std::string& path) { return Find(path).GetTransform().Position(); }
    void TapAt(engine::Vector3 p) {
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
        StepFrames(2);
    }
    void TapAt(const std::string& path) { TapAt(At(path)); }
    // A back-and-forth rub over a w x h area around the centre.
    void Rub(engine::Vector3 c, float w, float h, float stepSize = 0.25f);
    static bool CongratulationsShown() {
        auto p = CongratulationsPanel::m_Instance;
        return p && p->m_PanelSettings.Panel && p->m_PanelSettings.Panel->ActiveInHierarchy();
    }
    static bool ResultShown() {
        auto p = ResultPanel::Instance;
        return p && p->m_Panel && p->m_Panel->ActiveInHierarchy();
    }
    int SavedInt(const std::string& key) const {
        auto it = store->Saved().find(key);
        return it == store->Saved().end() ? -1 : it->second.i;
    }
    std::string SavedString(const std::string& key) const {
        auto it = store->Saved().find(key);
        return it == store->Saved().end() ? std::string("<none>") : it->second.s;
    }
};

}  // namespace familytest
