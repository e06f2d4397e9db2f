// GrandPa's shipped drawing dream played headless from his bedroom: the back
// key there and back, three sheets rubbed out with the finger, a ride ticket
// tapped, the congratulations panel, and the way back.
#include <gtest/gtest.h>

#include "game/dreams/family/drawing.h"
#include "game/frame/data_manager.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/bedroom_dream_fixture.h"

namespace {

using DrawingDreamTest = familytest::BedroomDreamTest;

TEST_F(DrawingDreamTest, FromGrandPasBedroomThroughThreeSheetsAndATicketAndBack) {
    const std::string button = "/Canvas/Dreams/Dream7/Button";
    OpenFromBedroom(Zell::Scenes::GranddadSleep, button, "GrandDadDrawPicture");

    auto step = MissionController::Instance->m_Sequence.at(0).As<DrawPicture>();
    ASSERT_TRUE(step);
    const int tickets = Game::Scripts::DataManager::DataManager::Tickets();
    int taps = 0;
    for (int picture = 1; picture <= 3; ++picture) {
        SCOPED_TRACE(picture);
        const auto* shown = step->CurrentPicture().Get();
        ASSERT_TRUE(shown);
        auto& ticket = *step->m_Ticket;
        if (ticket.GetSceneObject().ActiveSelf() && ticket.clickAllowed) {
            RunFor(0.6f);
            TapAt(ticket.GetTransform().Position());
            ++taps;
        }
        const int left = step->m_NumberOfGames;
        for (int pass = 0; pass < 6 && step->m_NumberOfGames == left; ++pass) {
            // A short rub: a long one would run on into the next sheet.
            Rub(At("/Sheet"), 5, 3, 0.5f);
            RunFor(2.2f);
        }
        ASSERT_EQ(step->m_NumberOfGames, left - 1) << "the sheet was rubbed out";
        if (picture < 3) {
            step->m_ChanceDropTicket = 1;
            ASSERT_TRUE(RunUntil([&] { return step->CurrentPicture().Get() != shown; }, 3)) << "the next sheet";
        }
    }
    ASSERT_GE(taps, 2) << "a ticket came with each later sheet";
    EXPECT_EQ(Game::Scripts::DataManager::DataManager::Tickets(), tickets + taps);
    EXPECT_EQ(SavedInt("AttractionTickets"), tickets + taps);
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 3));
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("GranddadSleep", 5)) << "the panel leads back to his bedroom";
}

}  // namespace
