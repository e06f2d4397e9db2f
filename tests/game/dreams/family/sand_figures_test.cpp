// Tibby Star's sand dream on its shipped scene: which figure each pile hides
// from visit to visit, the state change that moves her on, the one unlock
// with its badge, and the throttled rubbing.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/store/key_value_store.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/family/sand_figures.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "game/frame/mission_controller.h"
#include "game/widgets/draw_erase_mask.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::TibbyStar::SandFiguresMission;

class SandFiguresTest : public familytest::FamilyDreamTest {
protected:
    // Throws where a test would assert, because an ASSERT can't be used in a function that returns
    // a value, and a null step must not be dereferenced.
    SandFiguresMission& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<SandFiguresMission>();
        if (!step) throw std::runtime_error("no sand step");
        return *step;
    }
    // Goes through the scene loader, so one test can visit the dream several times with the store
    // kept in between, as a returning child would.
    void Visit() {
        Zell::SceneLoader::SwitchToScene(Zell::Scenes::TibbySandFigures);
        ASSERT_TRUE(ReachScene("TibbySandFigures", 5));
        RunFor(0.5f);
    }
    // The mask reports the pile gone; once her joy gives way to idle (after
    // her walk, when she is still on her way) the next pile or the panel comes.
    void ClearPile() {
        // The figure is noted before the pile is cleared, since a change of figure is the sign
        // that she has moved on. After the last pile no new one follows, so the panel ends the
        // wait instead.
        const int figure = Step().FigureIndex();
        Step().OnPileCleared();
        ASSERT_TRUE(RunUntil([&] { return Step().FigureIndex() != figure || CongratulationsShown(); }, 12));
    }
    FSM& States() { return *Characters::TibbyStar::instance->StateViewer; }
};

TEST_F(SandFiguresTest, EachPileHidesTheNextFigureAcrossVisitsAndTheListStartsAgain) {
    struct Case {
        int stored;  // -1: none
        std::vector<int> shown;
        int kept;
    };
    // The number kept is the next figure to hide, out of five. From 3 the piles hide 3, 4 and 0,
    // which leaves 1. A stored 5 or 42 is past the end of the list and starts again at 0, as does
    // a missing number.
    const std::vector<Case> cases = {{-1, {0, 1, 2}, 3}, {3, {3, 4, 0}, 1}, {5, {0, 1, 2}, 3}, {42, {0, 1, 2}, 3}};
    // Begins outside the dream, so that the first case also enters it with its own stored number
    // already in place.
    Enter(Zell::Scenes::MainMenu);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0)
            engine::Store().SetInt("TibbySandFigures", c.stored);
        else
            engine::Store().DeleteKey("TibbySandFigures");
        Visit();
        std::vector<int> shown;
        for (int pile = 0; pile < 3; ++pile) {
            shown.push_back(Step().FigureIndex());
            auto figure = Step().m_Figures[Step().FigureIndex()];
            EXPECT_TRUE(figure->GetSceneObject().ActiveSelf());
            EXPECT_NEAR(figure->GetTransform().Position().x, Step().m_Sands[pile]->GetTransform().Position().x, 1e-3f)
                << "under its pile";
            auto& mask = *DrawAndErase::ControllerMask::instance;
            // The list must be replaced for each pile, not added to, or rubbing would also work on
            // piles she has not reached.
            ASSERT_EQ(mask.sprites.size(), 1u);
            EXPECT_EQ(mask.sprites[0], Step().m_Sands[pile]) << "the mask works on that pile alone";
            EXPECT_FALSE(CongratulationsShown());
            ClearPile();
        }
        EXPECT_EQ(shown, c.shown);
        StepFrames(2);
        // Read while the panel is still up, so the number is kept even if the child leaves without
        // pressing its button.
        EXPECT_EQ(SavedInt("TibbySandFigures"), c.kept) << "saved at once";
        EXPECT_TRUE(CongratulationsShown());
    }
}

TEST_F(SandFiguresTest, OnlyJoyGivingWayToIdleMovesHerOn) {
    Enter(Zell::Scenes::TibbySandFigures);
    const int first = Step().FigureIndex();
    using S = Enums::TibbyState;
    struct Change {
        S from;
        S to;
        bool moves;
    };
    // Each case begins in the state where the one before ended, or goes into Joy from Walk, so
    // setting the from state never makes a Joy to Idle change by itself.
    for (const Change c : {Change{S::Walk, S::Idle, false}, Change{S::Idle, S::Joy, false}, Change{S::Joy, S::Walk, false},
                           Change{S::Joy, S::Idle, true}}) {
        const int before = Step().FigureIndex();
        States().SetState(c.from);
        States().SetState(c.to);
        EXPECT_EQ(Step().FigureIndex() != before, c.moves)
            << engine::EnumInfo<S>::Name(c.from) << " to " << engine::EnumInfo<S>::Name(c.to);
    }
    // Over all four cases she moves on exactly once.
    EXPECT_EQ(Step().FigureIndex(), first + 1);
}

TEST_F(SandFiguresTest, AFigureFoundAgainUnlocksNothingAndShowsNoBadge) {
    Enter(Zell::Scenes::MainMenu);
    auto& store = engine::Store();
    for (bool firstTime : {true, false}) {
        SCOPED_TRACE(firstTime);
        // Sets the next figure back to 0 for both visits, while the book entry from the first
        // visit stays, so the second finds a figure that is already known.
        store.SetInt("TibbySandFigures", 0);
        Visit();
        const std::string key = Step().m_Figures[0]->Key();
        // The badge is taken before the pile is cleared and read twice: on after two frames for a
        // first find only, and off again once its 2 s are over.
        auto badge = Step().m_NewContent.AnimatorUpdate;
        Step().OnPileCleared();
        StepFrames(2);
        EXPECT_EQ(SavedInt("ContentBook" + key), 1);
        EXPECT_EQ(badge->GetBool("Enabled"), firstTime);
        RunFor(2.1f);
        EXPECT_FALSE(badge->GetBool("Enabled")) << "the badge goes after 2 s";
    }
}

TEST_F(SandFiguresTest, FastRubbingPlaysOneEraseParticleEveryHalfSecondAndOneRubbingSound) {
    Enter(Zell::Scenes::TibbySandFigures);
    auto camera = engine::Camera::Main();
    // Turns a world position into a screen one for the pointer, then steps a frame so the new
    // position is in effect before SandErase uses it.
    auto pointerAt = [&](float x, float y) {
        const auto s = camera->WorldToScreenPoint({x, y, 0});
        test::Input::MoveTo({s.x, s.y});
        StepFrames(1);
    };
    // Looks for playing particles by their place, so those started at x - 1 and at x + 1 can be
    // told apart.
    auto particlesNear = [&](float x) {
        int n = 0;
        for (auto& p : Step().m_EraseParticles)
            n += p->IsPlaying() && std::abs(p->GetTransform().Position().x - x) < 0.05f;
        return n;
    };
    // Both pointer places are measured from the camera, so it has to stand still before its x is
    // read.
    RunFor(3);  // the camera has come to Tibby Star
    const float x = camera->GetTransform().Position().x;
    pointerAt(x - 1, -2);
    Step().SandErase();
    EXPECT_EQ(particlesNear(x - 1), 1);
    pointerAt(x + 1, -2);
    // Five more calls at the new place, all soon after the first, must start no particle there.
    for (int i = 0; i < 5; ++i) {
        Step().SandErase();
        StepFrames(3);
    }
    EXPECT_EQ(particlesNear(x + 1), 0) << "within half a second of the last";
    // StopSound tells how many sounds it stopped: one, although SandErase has run six times by
    // now.
    EXPECT_EQ(Zell::AudioController::StopSound("Brash_sand"), 1) << "one rubbing sound";
    // Added to the frames already stepped, this takes the time since the first particle past half
    // a second, so the next call may play one at the new place.
    RunFor(0.3f);
    Step().SandErase();
    EXPECT_EQ(particlesNear(x + 1), 1);
}

}  // namespace
