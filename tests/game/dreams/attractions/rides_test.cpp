// The park's rules on small objects made in code: the ticket counter, the
// carousel's horse layers and music, the swing's tilt, the wheel's unscaled
// turn, the pool on a second visit, the train's speeds and the trampoline's
// launch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "framework/audio/audio_controller.h"
#include "framework/audio/audio_group.h"
#include "game/dreams/attractions/attractions_map.h"
#include "game/dreams/attractions/carousel.h"
#include "game/dreams/attractions/pool_slide.h"
#include "game/dreams/attractions/train.h"
#include "game/dreams/attractions/trampoline.h"
#include "game/frame/animation_events.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/layer_controller.h"
#include "game/widgets/room_props.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::DataManager::DataManager;

// Checks the rules of single rides on objects assembled in code, after the game has started up to
// its main menu so that its data, audio and events are running. Most tests build a ride, assign
// the fields a scene would normally provide, and then call its methods directly or let time pass.
// Rides come in two kinds: decorations, which run by themselves, and ridden ones, which are kept
// disabled here and driven by hand. The wallet, the music state and the event aggregator are
// shared by the whole game, so tests read or set them explicitly.
class RideTest : public test::ShippedGameTest {
protected:
    void SetUp() override {
        ShippedGameTest::SetUp();
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
    }
    // An object with one sprite renderer below it (sorting order 0..1).
    static engine::Ref<engine::SceneObject> Drawn(const std::string& name) {
        // The renderer sits on a child, as in a built-up prop, so the layer functions have to look
        // below the object they are given.
        auto o = engine::SceneObject::Create(name);
        auto child = engine::SceneObject::Create(name + "Picture");
        child->GetTransform().SetParent(&o->GetTransform());
        child->AddComponent<engine::SpriteRenderer>();
        return o;
    }
    template <class T>
    static engine::Ref<T> Ride(const std::string& name, bool decoration) {
        auto o = engine::SceneObject::Create(name);
        auto ride = o->AddComponent<T>();
        // Set before the first frame, because the ride reads this flag to decide whether to start
        // on its own.
        ride->m_fakeProccess = decoration;
        // A ridden one waits for the ride scene; none here.
        if (!decoration) ride->SetEnabled(false);
        return ride;
    }
};

TEST_F(RideTest, TheTicketCounterShowsItsDigitClampedAndSpendsOnlyWhatThereIs) {
    auto o = engine::SceneObject::Create("Tickets");
    auto image = o->AddComponent<engine::ui::Image>();
    std::vector<engine::Ref<engine::Sprite>> digits;
    // Ten distinct sprites, one per digit, so comparing pointers tells exactly which digit is
    // shown.
    for (int i = 0; i < 10; ++i) digits.push_back(engine::Sprite::CreatePlaceholder(std::to_string(i)));
    auto tickets = o->AddComponent<TicketsController>();
    tickets->m_ticketsCountImage = image;
    tickets->m_numbers = digits;
    const struct {
        int count;
        int shown;
    } cases[] = {{0, 0}, {3, 3}, {9, 9}, {12, 9}, {-2, 0}};
    for (const auto& c : cases) {
        tickets->UpdateTicketsCount(c.count);
        EXPECT_EQ(image->Sprite().Get(), digits[c.shown].Get()) << c.count << " tickets";
    }

    // Zero and a negative count are both refused, and the wallet is not driven below zero by the
    // attempt.
    for (int none : {0, -1}) {
        tickets->UpdateTicketsCount(none);
        EXPECT_FALSE(tickets->HasTicket()) << none;
    }
    EXPECT_EQ(DataManager::Tickets(), 0) << "nothing spent";

    DataManager::AddTickets(1);
    // The counter was last set to -1 by hand; the new value arrives through the wallet's change
    // without a call to UpdateTicketsCount.
    EXPECT_EQ(tickets->TicketsCount(), 1) << "follows the wallet";
    // Asking is also paying: a true answer takes one ticket, so this call cannot be repeated as a
    // harmless query.
    EXPECT_TRUE(tickets->HasTicket());
    EXPECT_EQ(tickets->TicketsCount(), 0);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Store().GetInt("AttractionTickets", -1), 0) << "saved at once";
    EXPECT_FALSE(tickets->HasTicket());
}

TEST_F(RideTest, WithFourHorsesTheFrontHorseMovesOnByOneAtEachEvent) {
    auto carousel = Ride<CarouselController>("Carousel", false);
    for (int i = 0; i < 4; ++i) carousel->m_horses.push_back(Drawn("H" + std::to_string(i)));
    // Order 20 marks the front horse; -1 means that no horse has it, which fails the comparisons
    // below.
    auto front = [&] {
        for (int i = 0; i < 4; ++i)
            if (LayerController::GetOrderInLayer(*carousel->m_horses[i]) == 20) return i;
        return -1;
    };
    carousel->ResetAttraction();
    // The reset starts with horse 3 behind, so horse 0 is at the side and horse 1 in front: (3 +
    // 2) modulo 4 is 1.
    EXPECT_EQ(front(), 1) << "from horse 3: behind, side, front";
    EXPECT_EQ(LayerController::GetOrderInLayer(*carousel->m_horses[3], LayerController::LayerDirection::Max),
              0);
    // Five events on four horses, so the run passes the end of the list and goes on from 0.
    for (int expected : {2, 3, 0, 1, 2}) {
        carousel->SetNewLayerHorses();
        EXPECT_EQ(front(), expected);
    }
}

// A ridden carousel mutes the park's music while it plays its own, and a decoration leaves it
// alone. Both have to leave the state as it was, including a music group the player had already
// muted: simply unmuting at the end would fail the two cases with mutedBefore set.
TEST_F(RideTest, TheCarouselGivesBackTheMusicStateItFound) {
    auto& music = Zell::AudioController::GetGroup(Zell::StreamGroup::MUSIC);
    const struct {
        bool mutedBefore;
        bool decoration;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        Zell::AudioController::MuteStreams(Zell::StreamGroup::MUSIC, c.mutedBefore, false);
        auto carousel = Ride<CarouselController>("Carousel", c.decoration);
        carousel->Activate();
        EXPECT_EQ(music.IsMuted(), c.decoration ? c.mutedBefore : true) << c.mutedBefore << c.decoration;
        EXPECT_FLOAT_EQ(carousel->speed, 0.3f);
        // The carousel is destroyed without being reset or stopped first, so giving the music back
        // has to work from its teardown. Two frames are allowed for that to happen.
        engine::Destroy(carousel->GetSceneObject());
        StepFrames(2);
        EXPECT_EQ(music.IsMuted(), c.mutedBefore) << c.mutedBefore << c.decoration;
    }
}

TEST_F(RideTest, TheSwingTiltsItsRiderAgainstTheSeat) {
    const struct {
        float seat;
        float tilt;
    } cases[] = {{26, -15}, {-26, 15}, {334, 15}, {0, 0}, {180, 180.0f / 26 * -15}};
    for (const auto& c : cases) EXPECT_NEAR(SwingController::RiderTilt(c.seat), c.tilt, 1e-4f) << c.seat;
}

TEST_F(RideTest, TheFerrisWheelTurnsSixDegreesASecondEvenWhilePaused) {
    auto o = engine::SceneObject::Create("FerrisWheel");
    auto wheel = engine::SceneObject::Create("Wheel");
    auto cabin = engine::SceneObject::Create("Cabin");
    wheel->GetTransform().SetParent(&o->GetTransform());
    cabin->GetTransform().SetParent(&wheel->GetTransform());
    auto ride = o->AddComponent<FerrisWheelController>();
    ride->m_wheel = engine::Ref<engine::Transform>(&wheel->GetTransform());
    ride->m_cabins = {engine::Ref<engine::Transform>(&cabin->GetTransform())};
    // One frame under normal time lets the ride start before the clock is stopped.
    StepFrames(1);
    // A scale of 0 stops scaled time, so the 6 degrees gained in the next second have to come from
    // the unscaled clock. The scale is global and is put back before the checks.
    engine::Time::SetTimeScale(0);
    RunFor(1);
    engine::Time::SetTimeScale(1);
    // A frame turns the wheel by 0.1 degrees, so the tolerance of 0.15 covers the extra frame run
    // before the pause.
    EXPECT_NEAR(ride->m_angle, 6, 0.15f);
    EXPECT_NEAR(wheel->GetTransform().EulerAngles().z, ride->m_angle, 1e-3f);
    // The cabin is a child of the wheel, so it has to be turned back by the wheel's angle for its
    // world rotation to stay at 0.
    EXPECT_NEAR(cabin->GetTransform().EulerAngles().z, 0, 1e-3f) << "the cabin hangs upright";
}

// Each pool subscribes to an event that outlives it, and both are destroyed here without a reset.
// A subscription left behind by the first would be called in the second round, and one left by the
// second is looked for by the final call.
TEST_F(RideTest, ThePoolWorksOnASecondVisitAfterTheFirstDiedWithoutAReset) {
    for (int visit = 0; visit < 2; ++visit) {
        auto pool = Ride<PoolAttractionController>("Pool", true);
        StepFrames(1);
        EXPECT_NO_THROW(EventAggregator::Invoke<EventsContainer::OnClickBallsPoolArea>()) << visit;
        engine::Destroy(pool->GetSceneObject());
        StepFrames(1);
    }
    EXPECT_NO_THROW(EventAggregator::Invoke<EventsContainer::OnClickBallsPoolArea>());
}

// Runs one carriage along the near track, pushes it past the right end and measures it again on
// the way back along the far track.
TEST_F(RideTest, AtItsPeakTheTrainRuns3Point5NearAnd2Point625Far) {
    auto left = engine::SceneObject::Create("LeftEnd");
    auto right = engine::SceneObject::Create("RightEnd");
    // The ends lie 100 units away on either side, so the carriage cannot reach one during a
    // one-second measurement.
    left->GetTransform().SetPosition({-100, 0, 0});
    right->GetTransform().SetPosition({100, 0, 0});
    auto partObject = Drawn("Engine");
    auto part = partObject->AddComponent<TrainPart>();
    part->m_leftEndPoint = engine::Ref<engine::Transform>(&left->GetTransform());
    part->m_rightEndPoint = engine::Ref<engine::Transform>(&right->GetTransform());
    auto train = Ride<TrainController>("Train", true);
    train->m_trainParts = {part};
    train->m_speedModifier = 2;
    StepFrames(1);
    ASSERT_TRUE(train->m_isActive) << "a decoration train runs from the start";
    auto& t = partObject->GetTransform();
    float x = t.Position().x;
    RunFor(1);
    // The tolerance of 0.07 is a little more than the distance of one frame, 3.5 / 60 or about
    // 0.058.
    EXPECT_NEAR(t.Position().x - x, 3.5f, 0.07f);

    // Placed beyond the right end by hand, so the next frame turns it round without a long run. It
    // then goes left, smaller and sorted behind.
    t.SetPosition({101, 0, 0});
    StepFrames(1);
    EXPECT_EQ(part->m_direction, -1);
    EXPECT_FLOAT_EQ(t.LocalScale().x, 0.75f);
    EXPECT_EQ(LayerController::GetOrderInLayer(*partObject, LayerController::LayerDirection::Max), -32);
    // Measured afresh after the turn, so the jump to 101 does not count as travel.
    x = t.Position().x;
    RunFor(1);
    // The far speed shrinks with the scale: 3.5 times 0.75 is 2.625. The operands are swapped
    // because the carriage now moves to the left.
    EXPECT_NEAR(x - t.Position().x, 2.625f, 0.07f);
}

TEST_F(RideTest, ThePullIsClampedSoTheLaunchLiesBetween26Point25And56) {
    const struct {
        float pull;
        float impulse;
    } cases[] = {{-0.3f, 26.25f}, {-1.0f, 35}, {-2.0f, 56}, {1.5f, 26.25f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TramplineController::LaunchImpulse(5, 5 + c.pull), c.impulse) << c.pull;
}

TEST_F(RideTest, ZinnieSpawnsHerOwnTemplateAndEveryOtherValueTibbyStars) {
    auto spawner = engine::SceneObject::Create("Spawner")->AddComponent<AttractionCharacterSpawner>();
    spawner->m_tibbyStarTemplate =
        engine::Resources::Load<engine::Template>("Dreams/Attractions/Visitors/TibbyStar");
    spawner->m_starZinnieTemplate =
        engine::Resources::Load<engine::Template>("Dreams/Attractions/Visitors/Zinnie");
    const struct {
        Enums::Characters who;
        // Mom and None have no template of their own and fall back to TibbyStar, so a visitor
        // appears for values the park does not expect too.
        bool zinnie;
    } cases[] = {{Enums::Characters::Zinnie, true},
                 {Enums::Characters::TibbyStar, false},
                 {Enums::Characters::Mom, false},
                 {Enums::Characters::None, false}};
    for (const auto& c : cases) {
        auto visitor = spawner->SpawnCharacter(c.who);
        ASSERT_TRUE(visitor);
        EXPECT_EQ(dynamic_cast<Characters::Zinnie*>(visitor.Get()) != nullptr, c.zinnie);
        // Both casts are checked, so a visitor that passed as either character would fail.
        EXPECT_EQ(dynamic_cast<Characters::TibbyStar*>(visitor.Get()) != nullptr, !c.zinnie);
    }
}

TEST_F(RideTest, TheFountainSendsTheBirdOffAtTheFourthClickAndOpensAgainWhenItHasGone) {
    auto fountain = engine::SceneObject::Create("Fountain");
    auto bird = engine::SceneObject::Create("Bird");
    bird->GetTransform().SetParent(&fountain->GetTransform());
    bird->AddComponent<BirdController>();
    auto birdEvents = bird->AddComponent<AnimationEventHandler>();
    // Clicking starts out allowed, so a later false can only be the fountain's doing.
    auto item = fountain->AddComponent<FunTouchItem>();
    item->SetClick(true);
    auto logic = fountain->AddComponent<AttractionFountain>();
    logic->m_bird = bird->GetComponent<BirdController>();
    // The bird reference is scene data, set before the fountain wakes.
    logic->Awake();
    // Awake and OnEnable are called in the order in which the engine would call them, now that the
    // bird is assigned.
    logic->OnEnable();
    StepFrames(1);
    for (int click = 1; click <= 5; ++click) {
        // Calls the fountain directly and so gets round the item's click switch. That lets the
        // fifth click arrive although clicking was closed at the fourth, and the count must still
        // stay at 4.
        logic->FountainClick();
        EXPECT_EQ(item->clickAllowed, click < 4) << click;
    }
    EXPECT_EQ(logic->m_clickCount, 4);
    // Stands in for the event at the end of the bird's flight clip, which no animator plays here.
    // It is what reopens the fountain, so without it clicking would stay closed.
    birdEvents->EventHandler("BirdGoFromScreen");
    EXPECT_TRUE(item->clickAllowed);
    EXPECT_FALSE(bird->ActiveSelf()) << "the bird has flown";
}

}  // namespace
