// The shipped park played headless from a sleep scene: a tapped ride spends a
// ticket and opens the ride scene at that ride, the visitor rides it by taps
// or a pull, and the finish button, shown 10 s after the start, leads back to
// the map; without a ticket she shakes her head and the map stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "framework/core/buffer_manager.h"
#include "framework/scenes/scene_loader.h"
#include "game/dreams/attractions/attractions_map.h"
#include "game/dreams/attractions/carousel.h"
#include "game/dreams/attractions/train.h"
#include "game/dreams/attractions/trampoline.h"
#include "game/frame/characters.h"
#include "game/frame/data_manager.h"
#include "game/widgets/wish_cloud.h"
#include "tests/support/input.h"
#include "tests/support/shipped_game.h"

namespace {

using Game::Scripts::DataManager::DataManager;
using Zell::SceneManagement::SceneLoaderBase;

// Plays whole visits to the park through the real scenes, with taps and drags as the input. A test
// opens a bedroom and then the map, taps a ride, waits for the ride scene, presses play and goes
// on until the finish button or the ride itself leads back. The bedroom matters because it decides
// which visitor the map shows. The moment of the play tap is kept in a field, and the finish
// timing is measured from it, so TapPlay has to come before FinishRide.
class ParkTest : public test::ShippedGameTest {
protected:
    void Open(Zell::Scenes scene, const std::string& name) {
        Zell::SceneLoader::SwitchToScene(scene);
        Arrive(name, 5);
    }
    // An ASSERT in a helper leaves the helper but not the test that called it, so after a failed
    // arrival the following steps still run and may report failures of their own.
    void Arrive(const std::string& name, float limit) {
        ASSERT_TRUE(ReachScene(name, limit)) << name;
        // The scene change's cover takes the pointer until it has faded away.
        ASSERT_TRUE(RunUntil([] { return engine::ui::EventSystem::RaycastGraphics({640, 360}).empty(); }, 2));
    }
    // The sleep scene has to be visited before the map, since the visitor is chosen from where the
    // player came. The main menu is awaited first so that the start-up scene change does not
    // overlap with this one.
    void EnterMapFrom(Zell::Scenes sleep, const std::string& name) {
        runtime().Start();
        ASSERT_TRUE(ReachScene("MainMenu", 5));
        Open(sleep, name);
        Open(Zell::Scenes::TibbyAttractionsMap, "TibbyAttractionsMap");
    }
    AttractionsMap& Map() { return *Find("/AttractionsMap").GetComponent<AttractionsMap>(); }
    void TapAt(const std::string& path) {
        const engine::Vector3 p = Find(path).GetTransform().Position();
        ASSERT_TRUE(test::Input::TapWorld({p.x, p.y}));
    }
    // Taps the ride on the map and arrives at its play button.
    void RideFromMap(const std::string& ride) {
        TapAt("/Attractions/" + ride);
        Arrive("TibbyAttractions", 6);
        ASSERT_TRUE(RunUntil([] { return Find("/PlayButtons").ActiveInHierarchy(); }, 4))
            << "after the voice";
        TapPlay(ride);
        StepFrames(3);
    }
    void TapPlay(const std::string& ride) {
        TapAt("/PlayButtons/" + ride);
        // The tap lands in the next frame.
        m_playedAt = engine::Time::UnscaledElapsed() + 1.0f / 60;
    }
    Character& Visitor() { return *AttractionMissionController::GetInstance()->AttractionCharacter; }
    engine::physics2d::Body& VisitorBody() {
        return *Visitor().GetSceneObject().GetComponent<engine::physics2d::Body>();
    }
    // Finish button: not before 10 s, then back to the map 1.8 s after the tap.
    void FinishRide() {
        // The ride so far has to have taken less than 10 s since TapPlay; after a longer one the
        // button would already show and the first check would fail.
        auto& finish = Find("/Canvas/Finish");
        const float played = m_playedAt;
        ASSERT_TRUE(RunUntil([played] { return engine::Time::UnscaledElapsed() >= played + 9.9f; }, 12));
        EXPECT_FALSE(finish.ActiveInHierarchy()) << "never before 10 s";
        // Together with the wait to 9.9 s, this allows the button to appear between 9.9 and about
        // 10.2 s after the start.
        ASSERT_TRUE(RunUntil([&] { return finish.ActiveInHierarchy(); }, 0.3f));
        // A fixed screen point, 1160, 110, so the tap depends on where the scene places the
        // button.
        test::Input::Tap({1280 - 120, 110});
        StepFrames(2);
        EXPECT_FALSE(finish.ActiveInHierarchy());
        // A second end (the slide's own) changes nothing: one step end, one scene change.
        AttractionMissionController::GetInstance()->UnloadAttraction();
        // With the two frames stepped above, about 1.73 s have passed since the tap, just short of
        // the 1.8 s at which the scene change may begin.
        RunFor(1.7f);
        EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel()) << "the step ends 1.8 s later";
        Arrive("TibbyAttractionsMap", 5);
    }

    float m_playedAt = 0;
};

TEST_F(ParkTest, FromZinniesBedroom_TheTrampolinePullLaunchesHerAndFinishLeadsBackWithZinnie) {
    log().ExpectNoErrors();
    DataManager::AddTickets(1);
    EnterMapFrom(Zell::Scenes::ZinnieSleep, "ZinnieSleep");
    ASSERT_TRUE(Map().GetAttractionCharacter());
    EXPECT_TRUE(dynamic_cast<Characters::Zinnie*>(Map().GetAttractionCharacter().Get()));
    TapAt("/Attractions/Trampline");
    // Half a second at 60 frames a second: long enough for the ticket to be taken, while the
    // visitor's animation on the map is still running.
    StepFrames(30);
    EXPECT_EQ(DataManager::Tickets(), 0) << "spent on the tap";
    EXPECT_EQ(Lines("Animation complete!"), 0);
    // A second ride is tapped during that animation. The buffer checked after the arrival must
    // still name the first ride, and no second ticket is asked for.
    TapAt("/Attractions/BallsPool");
    Arrive("TibbyAttractions", 6);
    EXPECT_EQ(Lines("Animation complete!"), 1);
    EXPECT_EQ(Zell::BufferManager::GetVar<Enums::Attraction>("Attraction"), Enums::Attraction::Trampline)
        << "the second tap was ignored";
    const engine::Vector3 camera = engine::Camera::Main()->GetTransform().Position();
    EXPECT_FLOAT_EQ(camera.x, Find("/CameraPoints/Trampline").GetTransform().Position().x);
    EXPECT_FLOAT_EQ(camera.z, -10);

    ASSERT_TRUE(RunUntil([] { return Find("/PlayButtons").ActiveInHierarchy(); }, 4));
    TapPlay("Trampline");
    auto& ride = *Find("/Rides/Trampline").GetComponent<TramplineController>();
    ASSERT_TRUE(RunUntil([&] { return ride.isActive; }, 3)) << "the appearance clip seats and activates her";
    // Seating makes her a child of the seat, so she moves with the ride from here on.
    EXPECT_EQ(Visitor().GetTransform().Parent(), &Find("/Rides/Trampline/Seat").GetTransform());

    RunFor(1);
    auto* cam = engine::Camera::Main().Get();
    const engine::Vector3 at = Visitor().GetTransform().Position();
    const engine::Vector2 press(cam->WorldToScreenPoint(at));
    // The pull is planned in world units, 2 below her, and converted to screen points, because the
    // input helpers for press and move work on the screen.
    const engine::Vector2 pulled(cam->WorldToScreenPoint(at - engine::Vector3{0, 2, 0}));
    test::Input::Press(press);
    StepFrames(2);
    ASSERT_TRUE(ride.m_addForce) << "pressed on her while she stands on the trampoline";
    // The drag is spread over six frames, so the ride sees a pull that grows as a finger's would
    // instead of one jump.
    for (int i = 1; i <= 6; ++i) {
        test::Input::MoveTo(press + (pulled - press) * (i / 6.0f));
        StepFrames(1);
    }
    StepFrames(1);
    // The pull of 2 goes beyond the limit and is held there: the canvas sinks by 1.6, not by 2.
    EXPECT_FLOAT_EQ(ride.m_forcePower, TramplineController::MinForcePower);
    EXPECT_FLOAT_EQ(Find("/Rides/Trampline/Canvas").GetTransform().LocalPosition().y, -1.6f)
        << "the canvas dips";
    test::Input::Release(pulled);
    StepFrames(3);
    EXPECT_GT(VisitorBody().Velocity().y, 0) << "launched";
    EXPECT_FALSE(ride.m_addForce);
    RunFor(1.5f);
    // Compared with her height before the press, not with the lowest point of the pull, so merely
    // springing back to the rest position would not pass.
    EXPECT_GT(Visitor().GetTransform().Position().y, at.y + 1) << "in the air";

    FinishRide();
    // The map was entered from the ride scene this time, not from a bedroom, so the choice of
    // visitor has to have survived both scene changes.
    EXPECT_TRUE(dynamic_cast<Characters::Zinnie*>(Map().GetAttractionCharacter().Get()))
        << "kept from the buffer";
    EXPECT_EQ(DataManager::Tickets(), 0);
}

// Plays two rides in a row on two tickets. FinishRide ends on the map, which is where RideFromMap
// has to start, so the order of the calls cannot be changed freely.
TEST_F(ParkTest, FromTibbysBedroom_PoolTapsMakeHerJumpAndTheTrainSpeedsUpOnASecondTicket) {
    log().ExpectNoErrors();
    DataManager::AddTickets(2);
    EnterMapFrom(Zell::Scenes::TibbySleep, "TibbySleep");
    EXPECT_TRUE(dynamic_cast<Characters::TibbyStar*>(Map().GetAttractionCharacter().Get()));
    RideFromMap("BallsPool");
    // She is given time to come to rest in the pool first, as her height now serves as the ground
    // level for the landing check.
    RunFor(2);
    const float ground = Visitor().GetTransform().Position().y;
    TapAt("/Rides/BallsPool/Area");
    // Read a few frames after the tap, while she is still rising; later in the jump the velocity
    // would turn negative.
    StepFrames(4);
    EXPECT_GT(VisitorBody().Velocity().y, 0) << "a jump";
    RunFor(2.5f);
    EXPECT_NEAR(Visitor().GetTransform().Position().y, ground, 0.1f) << "landed";
    FinishRide();
    EXPECT_EQ(DataManager::Tickets(), 1);

    RideFromMap("Train");
    auto& train = *Find("/Rides/Train").GetComponent<TrainController>();
    ASSERT_TRUE(RunUntil([&] { return train.m_isActive; }, 3));
    RunFor(0.5f);
    TapAt("/Rides/Train/Parts/Engine");
    // The tap raises the speed modifier gradually: it is at 2 after 3.2 s and has fallen back to 0
    // another 5 s later. Both waits have to fit into the 10 s before the finish button shows.
    RunFor(3.2f);
    EXPECT_NEAR(train.m_speedModifier, 2, 0.01f) << "steam";
    RunFor(5);
    EXPECT_NEAR(train.m_speedModifier, 0, 0.01f);
    FinishRide();
    EXPECT_EQ(DataManager::Tickets(), 0);
}

TEST_F(ParkTest, TheSwingPumpsItselfAndItsRiderLeansAgainstIt) {
    log().ExpectNoErrors();
    DataManager::AddTickets(1);
    EnterMapFrom(Zell::Scenes::TibbySleep, "TibbySleep");
    RideFromMap("Swing");
    auto& swing = *Find("/Rides/Swing").GetComponent<SwingController>();
    ASSERT_TRUE(RunUntil([&] { return swing.isActive; }, 3)) << "seated and active";
    auto& seat = swing.m_rigidbody2D->GetTransform();
    const engine::Vector3 pivot = Find("/Rides/Swing/Pivot").GetTransform().Position();
    // The distance at the start serves as the rope length; a seat that had come off its hinge
    // would drift away from it.
    const float rope = engine::Vector3::Distance(seat.Position(), pivot);
    // The seat's angle in (-180, 180]: a tilt of -15 degrees is a seat angle of 26.
    auto seatAngle = [&] { return -SwingController::RiderTilt(seat.EulerAngles().z) * 26 / 15; };
    // The largest swing so far is kept, since the angle itself passes through zero on each swing
    // and one reading could miss the peak.
    float widest = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            widest = std::max(widest, std::fabs(seatAngle()));
            return widest > 15;
        },
        3))
        << "the swing reached at most " << widest << " degrees";
    EXPECT_NEAR(engine::Vector3::Distance(seat.Position(), pivot), rope, 0.05f) << "the seat swings on its hinge";
    const float tilt = Visitor().GetTransform().LocalEulerAngles().z;
    const float lean = SwingController::RiderTilt(seat.EulerAngles().z);
    // Brings the difference into the range around zero, because one angle may read 345 where the
    // other reads -15: 345 + 15 + 540 is 900, which leaves 180 after division by 360, and minus
    // 180 gives 0.
    EXPECT_NEAR(std::fmod(tilt - lean + 540.0f, 360.0f) - 180.0f, 0, 1.0f) << "she leans against the seat";
}

// No ticket is added, so the tap is refused. The map must then be free for another choice, unlike
// after an accepted tap, which blocks the ones that follow.
TEST_F(ParkTest, WithoutATicket_SheShakesHerHeadAndTheMapStays) {
    EnterMapFrom(Zell::Scenes::TibbySleep, "TibbySleep");
    TapAt("/Attractions/Carousel");
    StepFrames(30);
    ASSERT_TRUE(WishCloud::instance);
    EXPECT_TRUE(WishCloud::instance->IsActive());
    auto animator = Map().GetAttractionCharacter()->Animator;
    EXPECT_TRUE(animator->CurrentState().Is("No"));
    // The head shake is over about 2 s after the tap, and the cloud goes with it.
    RunFor(1.5f);
    EXPECT_FALSE(WishCloud::instance->IsActive()) << "hidden when the shake ends";
    // Waits longer still, so that a scene change started late by mistake would be seen.
    RunFor(2);
    EXPECT_EQ(Active(), "TibbyAttractionsMap");
    EXPECT_FALSE(SceneLoaderBase::IsLoadingLevel());
    EXPECT_EQ(DataManager::Tickets(), 0);
    EXPECT_FALSE(Map().IsAttractionSelected());
}

TEST_F(ParkTest, TheSlideEndsTheRideByItselfBeforeTheFinishButtonShows) {
    log().ExpectNoErrors();
    DataManager::AddTickets(1);
    EnterMapFrom(Zell::Scenes::TibbySleep, "TibbySleep");
    RideFromMap("Slide");
    // Read in advance, while the ride scene is certainly loaded; the visitor's position is
    // likewise taken below before the map replaces the scene.
    const engine::Vector3 bottom = Find("/Rides/Slide/End").GetTransform().Position();
    // Nobody presses finish here, so a scene change can come only from the slide. The limit of 12
    // s is wider than the 10 s checked next, which lets a late end fail with its actual time.
    ASSERT_TRUE(RunUntil([] { return SceneLoaderBase::IsLoadingLevel(); }, 12));
    EXPECT_LT(engine::Time::UnscaledElapsed() - m_playedAt, 10);
    EXPECT_FALSE(Find("/Canvas/Finish").ActiveInHierarchy());
    const engine::Vector3 at = Visitor().GetTransform().Position();
    EXPECT_NEAR(at.x, bottom.x, 0.05f);
    EXPECT_NEAR(at.y, bottom.y, 0.05f);
    Arrive("TibbyAttractionsMap", 5);
    EXPECT_EQ(DataManager::Tickets(), 0);
}

}  // namespace
