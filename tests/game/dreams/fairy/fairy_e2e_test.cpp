// The shipped fairy dream played headless on the fake clock: opened after
// Tibby Star's bedroom, obstacles defused by casting at them, a held fairy
// freed by a tap, the boss beaten, its sticker into the book, the result
// panel with the best score and the way back to the bedroom.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/fairy/fairy.h"
#include "game/dreams/fairy/fairy_items.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/end_panels.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

class FairyDreamTest : public test::ShippedGameTest {
protected:
    bool PanelShown() const {
        return ResultPanel::Instance && ResultPanel::Instance->m_Panel && ResultPanel::Instance->m_Panel->ActiveSelf();
    }
    // The nearest live obstacle ahead of her within the view.
    engine::Ref<FairyObstacle> NextObstacle(float x) {
        engine::Ref<FairyObstacle> best;
        for (auto& o : engine::FindObjectsOfType<FairyObstacle>()) {
            if (!o->GetSceneObject().ActiveInHierarchy() || o->IsDefused()) continue;
            const float ox = o->GetTransform().Position().x;
            if (ox < x + 1.5f || ox > x + 11) continue;
            if (!best || ox < best->GetTransform().Position().x) best = o;
        }
        return best;
    }
    static void TapAt(engine::Vector3 p) { test::Input::TapWorld({p.x, p.y}); }
};

TEST_F(FairyDreamTest, FromTibbysBedroomThroughTheBossToThePanelAndBack) {
    engine::Random::Seed(7);
    runtime().Start();
    ASSERT_TRUE(ReachScene("MainMenu", 5));
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::TibbySleep);
    ASSERT_TRUE(ReachScene("TibbySleep", 5));
    RunFor(2);
    Zell::SceneLoader::SwitchToScene(Zell::Scenes::Fairy);
    ASSERT_TRUE(ReachScene("Fairy", 5));
    ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 500}).empty(); }, 3));
    auto step = MissionController::Instance->m_Sequence.at(1).As<Fairy>();
    ASSERT_TRUE(step);
    ASSERT_TRUE(step->m_Boss) << "the variant was chosen";
    auto& fairy = *step->m_Runner;

    int freed = 0, victories = 0;
    EventAggregator::AddListener<EventsContainer::OnVictoryFairyBoss>(
        this, [&](const EventsContainer::OnVictoryFairyBoss&) { ++victories; });
    const float startX = fairy.GetTransform().Position().x;
    float played = 0, bossAt = -1;
    bool heldOnce = false;
    engine::Ref<FairyObstacle> tappedOff;
    while (!PanelShown() && played < 150) {
        const engine::Vector3 me = fairy.GetTransform().Position();
        auto held = step->CurrentObstacle();
        if (tappedOff && held.Get() != tappedOff.Get()) ++freed;
        tappedOff = {};
        if (held && (held->TypeImpact() == FairyObstacle::ImpactsType::NeutralizesRibbon ||
                     held->TypeImpact() == FairyObstacle::ImpactsType::NeutralizesBubble)) {
            heldOnce = true;
            tappedOff = held;
            TapAt(me);
        } else if (step->m_Boss->GetSceneObject().ActiveSelf() && victories == 0) {
            if (bossAt < 0) bossAt = played;
            TapAt(step->m_Boss->GetTransform().Position());
        } else if (auto next = NextObstacle(me.x); next && played < 40) {
            // After 40 s obstacles reach her, so a hold is freed by a tap.
            TapAt(next->GetTransform().Position());
        }
        RunFor(0.4f);
        played += 0.4f;
    }
    EventAggregator::RemoveListener<EventsContainer::OnVictoryFairyBoss>(this);
    ASSERT_TRUE(PanelShown());
    EXPECT_GT(fairy.GetTransform().Position().x - startX, 60) << "she flew the round";
    EXPECT_GE(bossAt, 60) << "the boss comes after the 60 s timer";
    EXPECT_EQ(victories, 1);
    // Taps still on their way after the second hit take the phase below 0, with one victory.
    EXPECT_LE(step->m_Boss->CurrentPhase(), 0);
    // Whether a ribbon or bubble reaches her depends on the draw of chunks.
    if (heldOnce) {
        EXPECT_GT(freed, 0) << "a tap freed her";
    }
    RunFor(4);
    const int score = std::stoi(ResultPanel::Instance->m_CurrentScoreText->GetText());
    EXPECT_EQ(score, step->CountPoints());
    EXPECT_GT(score, 0);
    ASSERT_TRUE(store->Saved().count("Fairy")) << "the best is saved";
    EXPECT_EQ(store->Saved().at("Fairy").i, score);
    ASSERT_TRUE(store->Saved().count("ContentBookFairysticker_storm_cloud")) << "the boss sticker is unlocked";
    EXPECT_EQ(store->Saved().at("ContentBookFairysticker_storm_cloud").i, 1);

    ASSERT_TRUE(test::Input::TapUi(ResultPanel::Instance->m_Button->GetSceneObject()));
    EXPECT_TRUE(ReachScene("TibbySleep", 5));
}

}  // namespace
