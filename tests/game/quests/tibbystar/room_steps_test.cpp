// The steps of Tibby Star's room on the shipped scene: pulses and drags,
// refused and accepted plays, the bar, the chair toys, the plane's path, the
// shelves, the painting's start, tidying into the shelf, the pyjamas and the
// light switch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/core/buffer_manager.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/widgets/progress_bar.h"
#include "game/widgets/small_widgets.h"
#include "tests/game/quests/tibbystar/room_fixture.h"

namespace {

using Characters::TibbyStar;
using Enums::TibbyState;
using tibbytest::TibbyRoomTest;
using ToyRef = engine::Ref<TibbyStarToys>;

// Drives the room on the shipped scene through the fixture's helpers and checks the live
// components after stretches of simulated time. The play tests enter the room, wait until she
// stands ready for a toy, then drop or tap something and look at the messages gathered so far, at
// the toys' flags or at the bar. Later parts of the evening are reached by running the earlier
// ones in order: four toys, the album, the tidying, the pyjamas. Controllers and steps are reached
// through static instances, so the room has to be entered before they are used.
bool Near(engine::Vector3 a, engine::Vector3 b, float d = 1e-3f) {
    return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d;
}

class TibbyRoomStepsTest : public TibbyRoomTest {
protected:
    ToyRef Toy(const std::string& name) { return Find("/Toys/" + name).GetComponent<TibbyStarToys>(); }
    // The result is a snapshot of the flags at the time of the call. A toy stays in it even if its
    // wish changes later, so call again when the current wishes matter.
    std::vector<ToyRef> Wished(bool wished) {
        std::vector<ToyRef> out;
        for (auto& t : TibbyStarToysController::instance->m_Toys)
            if (t->TibbyWantToPlay == wished) out.push_back(t);
        return out;
    }
    engine::Ref<TibbyStarMissionPlayWithToys> PlayStep() {
        return MissionController::Instance->GetMission<TibbyStarMissionPlayWithToys>();
    }
    // The current state alone is not enough: a play may still be running or another state may
    // already be queued, so all three conditions must hold together. On a timeout the assertion
    // returns from this helper only, and the calling test goes on with the failure recorded.
    void WaitUntilSheWaits() {
        auto step = PlayStep();
        ASSERT_TRUE(RunUntil(
            [&] { return !step->m_IsPlaying && TibbyStateNow() == TibbyState::WaitToyStay && TibbyNextState() == TibbyState::None; },
            15));
    }
    // A drop of the toy anywhere, as the end of a drag makes it.
    void Drop(const ToyRef& toy) {
        // Calls the action directly, without pointer input, so the outcome depends on the toy's
        // wish and her state and not on where a finger is. The single frame after it lets the
        // effects run before the checks.
        toy->Action();
        Step();
    }
    float Bar() { return ProgressBar::instance->m_ProgressImage->FillAmount(); }
};

TEST_F(TibbyRoomStepsTest, ADragStopsTheDraggedToysPulseAtOnceAndTheOthersAtTheirNextEvenLoopEnd) {
    Enter();
    WaitUntilSheWaits();
    auto wished = Wished(true);
    ASSERT_GE(wished.size(), 2u);
    ToyRef dragged = wished[0], other = wished[1];
    for (auto& t : {dragged, other}) EventAggregator::Invoke(EventsContainer::OnHelperCall<TibbyStarToys>{t});
    // Stops the clock in the middle of a swell, so that a toy which halts at once can be told from
    // one which finishes its loop.
    RunFor(0.3f);
    ASSERT_TRUE(dragged->IsPulsing() && other->IsPulsing());
    const engine::Vector2 at = Screen(dragged->GetTransform().Position());
    // The finger goes down, moves 30 units aside and stays down until the end of the test, so the
    // checks below see a drag still in progress.
    test::Input::Press(at);
    StepFrames(2);
    test::Input::MoveTo(at + engine::Vector2{30, 0});
    StepFrames(2);
    EXPECT_FALSE(dragged->IsPulsing());
    EXPECT_NEAR(dragged->GetTransform().LocalScale().x, dragged->StartScale.x, 1e-4f) << "back at rest size at once";
    EXPECT_TRUE(other->IsPulsing()) << "the other toy finishes its swell first";
    // Long enough for the other pulse to reach the loop end where the toy is back at rest size.
    // Its scale gets a wider tolerance than the dragged toy's, which is reset at once.
    RunFor(1.1f);
    EXPECT_FALSE(other->IsPulsing());
    EXPECT_NEAR(other->GetTransform().LocalScale().x, other->StartScale.x, 0.02f) << "it stops at rest size";
    test::Input::Release();
    Step();
}

TEST_F(TibbyRoomStepsTest, PlaysAreRefusedWhileOneRuns_ForAnUnwishedToy_AndOnHerWayToTheChair) {
    Enter();
    WaitUntilSheWaits();
    auto wished = Wished(true);
    auto unwished = Wished(false);
    ASSERT_GE(wished.size(), 3u);
    ASSERT_FALSE(unwished.empty());

    // A refusal shows in two ways: no play message is sent, and the toy loses its clickAllowed
    // flag.
    Drop(unwished[0]);
    EXPECT_TRUE(Starting("PlayWith ").empty()) << "she does not want " << unwished[0]->Name();
    EXPECT_FALSE(unwished[0]->clickAllowed);

    Drop(wished[0]);
    ASSERT_EQ(Starting("PlayWith ").size(), 1u);
    // The message count adds up over the whole test, so a refused second drop leaves it at 1.
    Drop(wished[1]);
    EXPECT_EQ(Starting("PlayWith ").size(), 1u) << "one play at a time";
    EXPECT_TRUE(PlayStep()->m_IsPlaying);

    WaitUntilSheWaits();
    // The last drop of this test expects a play on the chair, so the toy must be one she takes
    // there. If wished[2] is on the excluded list, wished[1] stands in; its earlier drop was
    // refused, so it has not been played yet.
    ToyRef later = wished[2];
    for (auto& t : TibbyStarToysController::instance->m_NotAvailabeOnChair)
        if (t == later) later = wished[1];
    Tap(Find("/Chair/Picture").GetTransform());
    ASSERT_TRUE(RunUntil([] { return TibbyStar::instance->IsMove; }, 3)) << "she walks to the chair";
    Drop(later);
    EXPECT_EQ(Starting("PlayWith ").size(), 1u) << "nothing is played on the way";
    EXPECT_FALSE(later->clickAllowed);
    EXPECT_FALSE(later->Drag()->m_CanDrag);
    // The refusal on the way cleared both the tap and the drag flag; the hint event sets both
    // again without waiting for her to arrive.
    EventAggregator::Invoke(EventsContainer::OnHelperCall<TibbyStarToys>{later});
    EXPECT_TRUE(later->clickAllowed && later->Drag()->m_CanDrag) << "a hint offers it again";

    ASSERT_TRUE(RunUntil([] { return TibbyStateNow() == TibbyState::WaitToySitting; }, 10));
    // Once she sits, the wish is gone from the toys that do not suit the chair.
    for (auto& t : TibbyStarToysController::instance->m_NotAvailabeOnChair)
        EXPECT_FALSE(t->TibbyWantToPlay) << t->Name() << " is not for the chair";
    Drop(later);
    EXPECT_EQ(Starting("PlayWith ").size(), 2u) << "she plays sitting";
}

TEST_F(TibbyRoomStepsTest, EachPlayFillsAQuarterInTwoSeconds_TheFourthEndsTheStepAtOnce) {
    Enter();
    auto step = PlayStep();
    // The fill is measured against the value at the start of each round. In the third round that
    // is 0.5: after one second the bar lies between 0.5 and 0.75, and after 2.1 seconds it stands
    // at 0.75.
    for (int i = 0; i < 4; ++i) {
        WaitUntilSheWaits();
        ToyRef toy;
        // The plane is left out because its play ends in a flight of its own, and a toy still
        // being tweened has not settled. With no break in the loop, the last match is taken.
        for (auto& t : Wished(true))
            if (t != step->m_Plane && !engine::tween::IsTweening(t->GetTransform())) toy = t;
        ASSERT_TRUE(toy);
        const float before = Bar();
        Drop(toy);
        RunFor(1);
        EXPECT_GT(Bar(), before);
        EXPECT_LT(Bar(), before + 0.25f);
        if (i < 3) {
            RunFor(1.1f);
            EXPECT_NEAR(Bar(), before + 0.25f, 1e-4f);
            // The same toy may be wished again after its play.
            toy->TibbyWantToPlay = true;
        }
    }
    // One second of the last fill has already run, so 1.5 more covers the rest. The extra frame
    // after it lets the step react to the full bar.
    ASSERT_TRUE(RunUntil([&] { return Bar() >= 1; }, 1.5f));
    Step();
    EXPECT_EQ(StepIndex(), 2) << "the full bar ends the step at once";
    EXPECT_EQ(TibbyStateNow(), TibbyState::Playing) << "the last play is still running";
    // The step has ended but her last play has not; these seconds let it finish, to show that she
    // then asks for nothing more.
    RunFor(3);
    EXPECT_NE(TibbyStateNow(), TibbyState::Playing);
    EXPECT_FALSE(TibbyStar::instance->Animator->GetBool("WantToy")) << "no wish after the last toy";
    EXPECT_FALSE(TibbyStar::instance->Animator->GetBool("WaitToy"));
}

TEST_F(TibbyRoomStepsTest, LeavingTheChairWishesEveryChairToyAndThePlanesPathIsBuiltOnce) {
    Enter();
    auto controller = TibbyStarToysController::instance;
    // The wishes are cleared first, so that finding them set afterwards can only be the work of
    // SetChair(false).
    for (auto& t : controller->m_NotAvailabeOnChair) t->TibbyWantToPlay = false;
    controller->SetChair(false);
    for (auto& t : controller->m_NotAvailabeOnChair) EXPECT_TRUE(t->TibbyWantToPlay) << t->Name();

    auto step = PlayStep();
    ToyRef plane = step->m_Plane;
    ASSERT_TRUE(plane);
    // The path's length is noted on the first flight and compared on the second. If the points
    // were added again for each flight, the second length would be larger.
    size_t built = 0;
    for (int flight = 0; flight < 2; ++flight) {
        WaitUntilSheWaits();
        plane->TibbyWantToPlay = true;
        Drop(plane);
        // The play counts as over when the plane leaves her hand, while it is still in the air.
        // The landing is a later moment, seen by clickAllowed turning true again.
        ASSERT_TRUE(RunUntil([&] { return !step->m_IsPlaying; }, 5)) << "the plane leaves her hand";
        EXPECT_EQ(plane->GetTransform().Parent(), nullptr);
        if (flight == 0) built = step->m_Path.size();
        EXPECT_EQ(step->m_Path.size(), built);
        ASSERT_TRUE(RunUntil([&] { return plane->clickAllowed; }, 12)) << "the plane lands";
        EXPECT_TRUE(Near(plane->GetTransform().Position(),
                         {plane->StartPosition().x, plane->StartPosition().y, 0}, 0.05f));
    }
    EXPECT_GT(built, 250u) << "three curves of a hundred points";
}

TEST_F(TibbyRoomStepsTest, AShelfIgnoresTapsWhileItLetsItsToyOut) {
    Enter();
    WaitUntilSheWaits();
    auto shelf = Find("/Shelves/ShelfRight").GetComponent<TSShelf>();
    ToyRef toy = shelf->Toy;
    ASSERT_TRUE(toy);
    Tap(shelf->GetTransform());
    EXPECT_TRUE(shelf->IsOpen);
    // The next two taps fall about 0.1 and 0.6 seconds after the first, both before the shelf
    // gives up its toy. The emptied Toy reference marks the end of the release, and from then on a
    // tap closes the shelf.
    RunFor(0.1f);
    Tap(shelf->GetTransform());
    EXPECT_TRUE(shelf->IsOpen) << "a tap during the release is ignored";
    RunFor(0.5f);
    Tap(shelf->GetTransform());
    EXPECT_TRUE(shelf->IsOpen) << "and during the release tweens";
    ASSERT_TRUE(RunUntil([&] { return !shelf->Toy; }, 2));
    EXPECT_TRUE(toy->TibbyWantToPlay && toy->NeedCollect);
    EXPECT_TRUE(TibbyStarToysController::instance->IsAdditional(*toy));
    EXPECT_TRUE(Near(toy->GetTransform().Position(), toy->TargetFromShelves->Position()));
    Tap(shelf->GetTransform());
    EXPECT_FALSE(shelf->IsOpen) << "a second tap closes it";
}

TEST_F(TibbyRoomStepsTest, OutsideThePlayAShelfOnlyOpensAndItsToyStaysIn) {
    Enter();
    // Passing false leaves the shelf toys where they are, so the left shelf still holds its toy
    // once the play step is over.
    PlayFourToys(false);
    auto shelf = Find("/Shelves/ShelfLeft").GetComponent<TSShelf>();
    ToyRef toy = shelf->Toy;
    ASSERT_TRUE(toy);
    Tap(shelf->GetTransform());
    RunFor(1.5f);
    EXPECT_TRUE(shelf->IsOpen);
    EXPECT_EQ(shelf->Toy, toy);
    EXPECT_TRUE(toy->GetTransform().IsChildOf(shelf->m_Shelf->GetTransform()));
}

TEST_F(TibbyRoomStepsTest, TidiedShelfToysGoIntoTheLeftShelfWithTheirSortingBack) {
    Enter();
    PlayFourToys();
    PaintTheAlbum();
    // This is a copy of the list, so both toys can still be checked after the tidying, whatever
    // happens to the controller's own list.
    auto additional = TibbyStarToysController::instance->m_AdditionalToys;
    ASSERT_EQ(additional.size(), 2u);
    TidyTheToys();
    auto shelf = Find("/Shelves/ShelfLeft").GetComponent<TSShelf>();
    EXPECT_FALSE(shelf->IsOpen) << "closed behind the last one";
    for (auto& toy : additional) {
        EXPECT_TRUE(toy->GetTransform().IsChildOf(shelf->m_Shelf->GetTransform())) << toy->Name();
        EXPECT_FALSE(toy->NeedCollect);
        EXPECT_EQ(LayerController::GetOrderInLayer(toy->GetSceneObject()), 20) << "its own sorting again";
    }
    for (auto& toy : TibbyStarToysController::instance->m_Toys) EXPECT_FALSE(toy->NeedCollect);
}

TEST_F(TibbyRoomStepsTest, TheGreenAndBluePencilsAreSkinsThatTakeNoTapUntilWon) {
    // The skin is unlocked before the room is entered, so the palette already finds it won when it
    // is set up.
    Game::Scripts::DataManager::DataManager::UnlockSkin(DailyReward::Enums::Skins::Pen0);
    Enter();
    PlayFourToys(false);
    EXPECT_FALSE(Find("/Palette/PencilGreen/Lock").ActiveSelf()) << "won";
    EXPECT_TRUE(Find("/Palette/PencilBlue/Lock").ActiveSelf());
    auto step = MissionController::Instance->GetMission<TibbyStarMissionPainting>();
    ASSERT_TRUE(step);
    // The locked pencil is tapped first, while no pencil is held. After the green one m_Pencil
    // would be set, and the refusal could not be seen.
    Tap(Find("/Palette/PencilBlue").GetTransform());
    EXPECT_FALSE(step->m_Pencil) << "its lock takes the tap";
    Tap(Find("/Palette/PencilGreen").GetTransform());
    EXPECT_TRUE(step->m_Pencil);
}

class PaintingOrderTest : public TibbyRoomTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PaintingOrderTest, ThePaintingStartsWhicheverIsTakenFirst) {
    Enter();
    PlayFourToys(false);
    PaintTheAlbum(GetParam());
    // Fails only if the palette is both visible and at the centre. Shrunk to scale 0 it passes
    // anywhere; at full size it passes once it is more than 0.1 away from the centre on either
    // axis.
    EXPECT_FALSE(Find("/Palette").GetTransform().LocalScale().x > 0.01f &&
                 Near(Find("/Palette").GetTransform().Position(), {0, 0, 0}, 0.1f))
        << "the palette is not left over the painting";
}

INSTANTIATE_TEST_SUITE_P(AlbumFirstOrPencilFirst, PaintingOrderTest, ::testing::Bool());

TEST_F(TibbyRoomStepsTest, TheRealTimeStartOfThePaintingRunsWhileTimeStands_AndOneMarkerSoundsAtATime) {
    Enter();
    PlayFourToys(false);
    auto step = MissionController::Instance->GetMission<TibbyStarMissionPainting>();
    StartPainting(false);
    ASSERT_TRUE(RunUntil([&] { return step->m_IsPainting; }, 3));
    // With the time scale at 0, scaled tweens and waits stand still, so the album can only arrive
    // within these 1.6 seconds if its movement runs on real time.
    engine::Time::SetTimeScale(0);
    RunFor(1.6f);
    EXPECT_TRUE(Near(step->m_AlbumMiniGame->GetTransform().Position(), step->m_Album->GetTransform().Position(), 0.05f))
        << "the large album has come out at the album in her hand";
    engine::Time::SetTimeScale(1);
    auto mask = DrawAndErase::ControllerMask::instance;
    // The brush is used only after the first mask camera has become active, which happens some
    // time after the album has come out.
    ASSERT_TRUE(RunUntil([&] { return !mask->cameraMasks.empty() && mask->cameraMasks[0]->active(); }, 3));
    step->Painting();
    auto first = step->m_MarkerSound;
    ASSERT_TRUE(first && first->IsPlaying());
    // Comparing the pointers shows that the same sound object is kept; a second marker would have
    // replaced it.
    step->Painting();
    EXPECT_EQ(step->m_MarkerSound.get(), first.get()) << "no second marker while one plays";
}

TEST_F(TibbyRoomStepsTest, PyjamasThenTheSwitch_OneLightOffAndOneEndWhateverTheTaps) {
    log().ExpectNoErrors();
    Enter();
    PlayFourToys(false);
    PaintTheAlbum();
    TidyTheToys();
    auto step = MissionController::Instance->GetMission<TibbyStarMissionChoicePajamas>();
    int ends = 0;
    step->OnMissionEnd.Add([&](MissionBase&) { ++ends; });
    auto pajamas = TibbyStarPajamasController::instance;
    const int wishedIndex = pajamas->IndexPajamasTibbyWants();
    auto wished = pajamas->pajamas[static_cast<size_t>(wishedIndex)];
    // Steps to the next of the three pairs and wraps round: a wished index of 2 gives 0, so the
    // result is never the wished pair.
    auto other = pajamas->pajamas[static_cast<size_t>((wishedIndex + 1) % 3)];
    Tap(other->GetTransform());
    EXPECT_TRUE(Starting("TakePajama").empty()) << "not the wished pair";
    EXPECT_TRUE(other->clickAllowed) << "it stays tappable";

    Tap(wished->GetTransform());
    ASSERT_EQ(Starting("TakePajama").size(), 1u);
    ASSERT_TRUE(RunUntil([] { return TibbyStar::instance->IsMove; }, 8)) << "she sets off to the switch";
    EXPECT_EQ(Zell::BufferManager::GetVar<int>("TibbySkin", -5), wished->Skin) << "dressed before the walk";
    EXPECT_NE(engine::Store().GetInt("TibbyStarSleep"), 1) << "not asleep before she reaches the switch";

    // Calls the step directly, past the switch's own tap flag, so the step itself must refuse
    // while she is still walking.
    step->LightOff();
    EXPECT_TRUE(Starting("LightOff").empty()) << "the switch does nothing before she is there";
    auto item = Find("/Switch").GetComponent<Switch>();
    ASSERT_TRUE(RunUntil([&] { return item->clickAllowed; }, 10));
    EXPECT_EQ(engine::Store().GetInt("TibbyStarSleep"), 1);

    step->LightOff();
    step->LightOff();
    EXPECT_EQ(Starting("LightOff").size(), 1u);
    EXPECT_FALSE(item->clickAllowed) << "the switch answers one tap";
    ASSERT_TRUE(ReachScene("TibbySleep", 10));
    // Counted after the scene change, so a late second end caused by the repeated call would show
    // here too.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Lines("There is still a transition"), 0);
}

TEST_F(TibbyRoomStepsTest, TheSwitchHintSpeaksEveryTenSecondsUntilTheLightIsOff) {
    Enter();
    PlayFourToys(false);
    PaintTheAlbum();
    TidyTheToys();
    auto pajamas = TibbyStarPajamasController::instance;
    Tap(pajamas->pajamas[static_cast<size_t>(pajamas->IndexPajamasTibbyWants())]->GetTransform());
    int starts = 0;
    bool was = false;
    // Twenty-five seconds at 60 frames each take in the hints at 10 and 20 seconds and stop short
    // of the one at 30. Only a change from silent to playing is counted, so a line lasting many
    // frames adds one.
    for (int frame = 0; frame < 60 * 25; ++frame) {
        Step();
        const bool now = Zell::Audio::AudioControllerBase::IsSoundPlaying("ts_dz-21");
        starts += now && !was;
        was = now;
    }
    EXPECT_EQ(starts, 2) << "at 10 s and at 20 s";
}

TEST_F(TibbyRoomStepsTest, TheCompletedSaveKeepsAnEarlierMarkAndEndsAtOnce) {
    runtime().Start();
    // Any value other than 1 would do: the step writes 1 only when the key is absent, so the 7
    // must survive. Once the key is deleted, the same call writes the 1.
    engine::Store().SetInt("TibbyQuestCompleted", 7);
    auto o = engine::SceneObject::Create("Save");
    auto save = o->AddComponent<Dozeland::Tibby::TibbyStarMissionCompletedSave>();
    save->EnableMission();
    EXPECT_EQ(engine::Store().GetInt("TibbyQuestCompleted"), 7);
    EXPECT_TRUE(save->IsEnd());
    engine::Store().DeleteKey("TibbyQuestCompleted");
    save->EnableMission();
    EXPECT_EQ(engine::Store().GetInt("TibbyQuestCompleted"), 1);
}

}  // namespace
