// GrandPa's drawing dream on its shipped scene: the picture cycle, where a
// ticket may show up, one ticket per placement however often it is tapped,
// the fly-off between pictures and the panel after the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller.h"
#include "game/dreams/family/drawing.h"
#include "game/frame/data_manager.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

class DrawingTest : public familytest::FamilyDreamTest {
protected:
    // Looked up afresh on each call. A missing or differently typed first mission throws, because
    // gtest's ASSERT macros work only in functions returning void and a reference has no null to
    // hand back.
    DrawPicture& Step() {
        auto step = MissionController::Instance->m_Sequence.at(0).As<DrawPicture>();
        if (!step) throw std::runtime_error("no drawing step");
        return *step;
    }
    // Joins the waiting and the already drawn pictures in a copy, so the full set comes out
    // however far the cycle has gone and the tests may then rewrite the step's own lists.
    std::vector<engine::Ref<engine::Sprite>> AllPictures() {
        auto all = Step().m_PictureSprites;
        all.insert(all.end(), Step().m_DrawedPictures.begin(), Step().m_DrawedPictures.end());
        return all;
    }
};

TEST_F(DrawingTest, NoPictureRepeatsBeforeEachWasShownOnce) {
    Enter(Zell::Scenes::GrandDadDrawPicture);
    const auto all = AllPictures();
    ASSERT_GE(all.size(), 3u);
    for (size_t count : {size_t{3}, size_t{2}}) {
        SCOPED_TRACE(count);
        // Both lists are reset together: a picture left over among the drawn ones would come back
        // at the refill and spoil the counts.
        Step().m_PictureSprites.assign(all.begin(), all.begin() + static_cast<long>(count));
        Step().m_DrawedPictures.clear();
        std::vector<const engine::Sprite*> shown;
        for (int game = 0; game < 3; ++game) {
            Step().Mission();
            shown.push_back(Step().CurrentPicture().Get());
        }
        // Three games over three pictures must give three distinct ones. Over two pictures the
        // third game has to repeat one, so two remain, while the first two games still differ.
        const std::set<const engine::Sprite*> distinct(shown.begin(), shown.end());
        EXPECT_EQ(distinct.size(), count) << "three games over " << count << " pictures";
        EXPECT_NE(shown[0], shown[1]);
        // With two pictures, games one and two use up the list. Game three refills it with both
        // and takes one, which leaves one waiting and one drawn.
        if (count == 2) {
            EXPECT_EQ(Step().m_PictureSprites.size(), 1u) << "the cycle refilled with the two";
            EXPECT_EQ(Step().m_DrawedPictures.size(), 1u);
        }
    }
}

TEST_F(DrawingTest, ATicketShowsUpAwayFromTheCentreOfItsArea) {
    Enter(Zell::Scenes::GrandDadDrawPicture);
    auto& ticket = *Step().m_Ticket;
    // Read once before the loop, so all placements are held to the same limits. With a centre of 0
    // and an extent of 5, for example, xmax is 5 and the distance from zero must lie between 1.5
    // and 4.
    const engine::Bounds area = ticket.m_SpriteRenderer->Bounds();
    const float xmax = area.center.x + area.extents.x;
    const float ymax = area.center.y + area.extents.y;
    bool left = false;
    bool below = false;
    // A single placement lies on just one side, so the two flags gather over 60 random ones. Enter
    // seeds the generator, which keeps the run repeatable.
    for (int i = 0; i < 60; ++i) {
        ticket.Activate();
        const auto p = ticket.GetTransform().Position();
        EXPECT_GE(std::abs(p.x), 0.3f * xmax - 1e-4f);
        EXPECT_LE(std::abs(p.x), 0.8f * xmax + 1e-4f);
        EXPECT_GE(std::abs(p.y), 0.3f * ymax - 1e-4f);
        EXPECT_LE(std::abs(p.y), 0.8f * ymax + 1e-4f);
        left |= p.x < 0;
        below |= p.y < 0;
    }
    EXPECT_TRUE(left && below) << "both sides of the centre";
    EXPECT_TRUE(ticket.GetSceneObject().ActiveSelf());
}

TEST_F(DrawingTest, TapsOnAShrinkingTicketAddOneTicketAndANewPlacementCountsAgain) {
    Enter(Zell::Scenes::GrandDadDrawPicture);
    for (bool once : {false, true}) {
        SCOPED_TRACE(once);
        // Read again in each pass, since the pass before has already added two tickets.
        const int before = Game::Scripts::DataManager::DataManager::Tickets();
        auto& ticket = *Step().m_Ticket;
        // Set before the ticket is activated; the counts below must come out the same for either
        // value of the flag.
        ticket.once = once;
        ticket.Activate();
        RunFor(0.6f);
        // The position is read anew for each tap, and the taps follow closely enough to land while
        // the ticket is still shrinking. Only the first may count.
        for (int tap = 0; tap < 3; ++tap) {
            TapAt(ticket.GetTransform().Position());
            RunFor(0.1f);
        }
        EXPECT_EQ(Game::Scripts::DataManager::DataManager::Tickets(), before + 1);
        EXPECT_EQ(Lines("Tickets new value: " + std::to_string(before + 1)), 1);
        // SavedInt gives -1 for a missing key, so a ticket that was counted but not stored fails
        // here.
        EXPECT_EQ(SavedInt("AttractionTickets"), before + 1) << "stored at once";
        RunFor(1);
        EXPECT_NEAR(ticket.GetTransform().LocalScale().x, 0, 1e-3f) << "shrunk away";
        ticket.Activate();
        RunFor(0.6f);
        TapAt(ticket.GetTransform().Position());
        EXPECT_EQ(Game::Scripts::DataManager::DataManager::Tickets(), before + 2) << "the next placement counts";
        RunFor(1);
    }
}

TEST_F(DrawingTest, AFinishedSheetFliesOffForTheNextAndTheLastLeadsToThePanel) {
    Enter(Zell::Scenes::GrandDadDrawPicture);
    auto& step = Step();
    auto& sheet = step.m_PictureSpriteRenderer->GetTransform();
    // A copy, unlike the sheet reference above it, so it keeps the resting place while the sheet
    // moves.
    const auto start = sheet.Position();
    ASSERT_EQ(step.m_NumberOfGames, 3);
    for (int picture = 1; picture <= 3; ++picture) {
        SCOPED_TRACE(picture);
        const auto* shown = step.CurrentPicture().Get();
        step.CompletePainting();
        // The two waits, 1.9 s and then 0.15 s, straddle the 2 s mark. For the first picture the
        // count is still 3 after the first wait and 2 after the second.
        RunFor(1.9f);
        EXPECT_EQ(step.m_NumberOfGames, 4 - picture) << "nothing before 2 s";
        RunFor(0.15f);
        EXPECT_EQ(step.m_NumberOfGames, 3 - picture);
        if (picture < 3) {
            EXPECT_TRUE(Zell::AudioController::IsSoundPlaying("paper"));
            // About 3 s after completion the sheet must be more than 5 units up and turned to
            // either side; about 4.1 s after, it must be back at rest with another picture.
            RunFor(1);
            EXPECT_GT(sheet.Position().y, start.y + 5) << "flying up";
            EXPECT_NE(std::abs(sheet.EulerAngles().z), 0);
            RunFor(1.1f);
            EXPECT_NE(step.CurrentPicture().Get(), shown) << "the next picture";
            EXPECT_NEAR(sheet.Position().y, start.y, 1e-4f) << "back in place";
            EXPECT_NEAR(sheet.EulerAngles().z, 0, 1e-3f);
            EXPECT_TRUE(sheet.GetSceneObject().ActiveSelf());
            EXPECT_FALSE(CongratulationsShown());
        } else {
            // The count has reached 0 here, so there is no flight: the same picture stays in place
            // and the panel comes up instead.
            EXPECT_FALSE(Zell::AudioController::IsSoundPlaying("paper")) << "the last sheet stays";
            RunFor(1);
            EXPECT_EQ(step.CurrentPicture().Get(), shown);
            EXPECT_NEAR(sheet.Position().y, start.y, 1e-4f);
            EXPECT_TRUE(CongratulationsShown());
        }
    }
}

TEST_F(DrawingTest, RubbingNeverStacksTheDrawingSound) {
    Enter(Zell::Scenes::GrandDadDrawPicture);
    auto& step = Step();
    step.Drawing();
    // Holds its own reference to the sound, so the later comparisons still have the first one
    // after the step has replaced its field.
    auto first = step.m_FXSound;
    ASSERT_TRUE(first && first->IsPlaying());
    step.Drawing();
    EXPECT_EQ(step.m_FXSound, first) << "still the sound that plays";
    RunFor(1.6f);
    step.Drawing();
    EXPECT_NE(step.m_FXSound, first) << "a new one once it finished";
}

}  // namespace
