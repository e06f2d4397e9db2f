// Tibby Star's shipped sand dream played headless from her bedroom: the back
// key there and back, three piles rubbed away with the finger as she walks
// along the beach, the figures kept for the next visit and in the book, the
// congratulations panel, and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "game/dreams/family/sand_figures.h"
#include "game/frame/characters.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/bedroom_dream_fixture.h"

namespace {

using Dreams::TibbyStar::SandFiguresMission;
using SandFiguresDreamTest = familytest::BedroomDreamTest;

TEST_F(SandFiguresDreamTest, FromTibbysBedroomThreePilesRubbedAwayAlongTheBeachAndBack) {
    const std::string button = "/Canvas/Dreams/Dream2/Button";
    OpenFromBedroom(Zell::Scenes::TibbySleep, button, "TibbySandFigures");

    auto step = MissionController::Instance->m_Sequence.at(0).As<SandFiguresMission>();
    ASSERT_TRUE(step);
    auto& tibby = Characters::TibbyStar::instance->GetTransform();
    for (int pile = 0; pile < 3; ++pile) {
        SCOPED_TRACE(pile);
        const float standX = SandFiguresMission::kFirstWalkX - SandFiguresMission::BG_SIZE * static_cast<float>(pile);
        ASSERT_TRUE(RunUntil([&] { return std::abs(tibby.Position().x - standX) < 0.2f; }, 12)) << "she walks to it";
        RunFor(1.5f);  // the camera catches up
        auto& sand = *step->m_Sands[pile];
        ASSERT_TRUE(sand.ActiveSelf());
        const int figure = step->FigureIndex();
        EXPECT_EQ(figure, pile + 1) << "the first look in, left by the back key, took figure 0";
        for (int pass = 0; pass < 5 && step->Counter() == pile; ++pass) {
            const auto size = sand.GetComponent<engine::SpriteRenderer>()->Bounds().Size();
            Rub(sand.GetTransform().Position(), size.x, size.y, 0.3f);
            RunFor(0.3f);
        }
        ASSERT_EQ(step->Counter(), pile + 1) << "the pile is rubbed away";
        StepFrames(2);
        EXPECT_EQ(SavedInt("ContentBook" + step->m_Figures[figure]->Key()), 1) << "a new figure joins the book";
    }
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 5));
    EXPECT_EQ(SavedInt("TibbySandFigures"), 4) << "the next visit starts at the fifth figure";
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("TibbySleep", 5)) << "the panel leads back to her bedroom";
}

}  // namespace
