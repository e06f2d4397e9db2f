// Hydrant jumper pieces: the boomerang line, the current hydrant, wrench
// presses and scoring at every report.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/render/sprite_renderer.h"
#include "framework/audio/audio_controller_base.h"
#include "framework/localization/localization_manager.h"
#include "framework/localization/localization_storage.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "game/dreams/jumper/hydrant_jumper.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"
#include "tests/support/input.h"

namespace {

using Dreams::Jumper::Wrench;
using Dreams::Jumper::WrenchController;

// Tests the hydrant jumper's parts one at a time on objects built by hand, without its shipped
// scene. The parts meet in two places: the static current hydrant in HydrantJumper, which a
// fitting wrench press uses up, and the OnCollisionJumperItem event, which both wrench and
// boomerang raise and the step turns into points. Tests that count reports subscribe with the
// fixture as key and must unsubscribe before their local counter goes out of scope. Time is
// stepped by hand, so checks sit just before and just after each expected moment.
class HydrantTest : public runnertest::RunnerTest {
protected:
    // The shipped clips, so the effects can be heard.
    void SetUp() override {
        RunnerTest::SetUp();
        Zell::LocalizationManager::Initialize(std::make_shared<Zell::Localization::LocalizationResources>(),
                                              Languages::Language::English);
    }
    engine::Transform& Point(engine::Vector3 at) {
        auto o = engine::SceneObject::Create("P");
        o->GetTransform().SetPosition(at);
        return o->GetTransform();
    }
    // A flight from the origin to (10, 0), out above and back below.
    std::tuple<engine::Transform&, engine::Transform&, engine::Transform&, engine::Transform&> Curve() {
        // The control points lie at y 5 and y -5, so the sign of y tells the way out from the way
        // back.
        return {Point({0, 0, 0}), Point({10, 0, 0}), Point({5, 5, 0}), Point({5, -5, 0})};
    }
    std::pair<engine::Ref<engine::SceneObject>, engine::Ref<Boomerang>> HiddenBoomerang() {
        auto o = engine::SceneObject::Create("Boomerang");
        // Switched off before the component is added, so the boomerang starts hidden and Throw has
        // to show it.
        o->SetActive(false);
        return {o, o->AddComponent<Boomerang>()};
    }
    void TearDown() override {
        // The current hydrant is static and would otherwise carry over into the next test,
        // pointing at an object of this one.
        HydrantJumper::m_Hydrant = {};
        RunnerTest::TearDown();
    }
};

TEST_F(HydrantTest, TheLineHasAnEvenNumberOfPointsOutAndBack) {
    auto line = engine::SceneObject::Create("Line")->AddComponent<engine::LineRenderer>();
    auto& s = Point({0, 0, 0});
    auto& t = Point({10, 0, 0});
    auto& out = Point({5, 4, 0});
    auto& back = Point({5, -4, 0});
    // An odd request is rounded up so that both halves get the same number of points: 51 becomes
    // 52. With 50 points, 0 to 24 run out and 25 to 49 run back, so index 25 is the far end itself
    // and 24 lies just before it.
    for (auto [asked, points] : {std::pair{50, 50}, std::pair{51, 52}}) {
        BoomerangHandler::TrajectoryVisualize v;
        v.LineRenderer = line;
        v.PointNumber = asked;
        v.BuildTrajectory(s, t, out, back);
        ASSERT_EQ(line->PositionCount(), points);
        EXPECT_EQ(line->GetPosition(0), engine::Vector3(0, 0, 0));
        EXPECT_EQ(line->GetPosition(points / 2), engine::Vector3(10, 0, 0)) << "the way back starts at the far end";
        EXPECT_NEAR(line->GetPosition(points / 2 - 1).x, 10, 1.0f) << "the way out stops short of 1";
    }
}

TEST_F(HydrantTest, OnlyTheCurrentHydrantIsCleared) {
    auto a = engine::SceneObject::Create("A")->AddComponent<Hydrant>();
    auto b = engine::SceneObject::Create("B")->AddComponent<Hydrant>();
    HydrantJumper::SetHydrant(a);
    // Clearing names the hydrant that is being left. A late call from b must not wipe a, which is
    // current by then.
    HydrantJumper::ClearHydrant(b.Get());
    EXPECT_EQ(HydrantJumper::m_Hydrant.Get(), a.Get());
    HydrantJumper::ClearHydrant(a.Get());
    EXPECT_FALSE(HydrantJumper::m_Hydrant);
}

TEST_F(HydrantTest, AWrongWrenchChangesNothingAndTheRightOneOpensTheHydrant) {
    auto hydrant = engine::SceneObject::Create("Hydrant")->AddComponent<Hydrant>();
    // Hydrant and wrench share ID 1, so a press with 0 is the wrong one and a press with 1 fits.
    hydrant->m_ID = 1;
    auto wrenchObject = engine::SceneObject::Create("Wrench");
    auto wrench = wrenchObject->AddComponent<Wrench>();
    wrench->m_ID = 1;
    wrenchObject->SetActive(false);
    auto controller = engine::SceneObject::Create("Wrenches")->AddComponent<WrenchController>();
    controller->m_WrenchesPool = {wrench};
    int reports = 0;
    EventAggregator::AddListener<EventsContainer::OnCollisionJumperItem>(
        this, [&](const EventsContainer::OnCollisionJumperItem&) { ++reports; });
    HydrantJumper::SetHydrant(hydrant);

    // A mismatch plays only the mistake sound. The wrench stays idle and the hydrant stays
    // current, so the player can try another button.
    controller->Activate(0, hydrant, {0, 0});
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("Knopka mistake"));
    EXPECT_FALSE(Zell::Audio::AudioControllerBase::IsSoundPlaying("Button - Click"));
    EXPECT_FALSE(wrench->IsActive);
    EXPECT_EQ(HydrantJumper::m_Hydrant.Get(), hydrant.Get()) << "a wrong wrench keeps the hydrant current";

    controller->Activate(1, hydrant, {-3, 2});
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("Button - Click"));
    EXPECT_TRUE(wrench->IsActive);
    // The current hydrant is given up at the press itself, well before the wrench arrives. That is
    // what keeps a second press from starting another wrench on the same hydrant.
    EXPECT_FALSE(HydrantJumper::m_Hydrant) << "a second press does nothing";
    // Long enough for the whole wrench run, including the shrinking at its end, after which its
    // object is switched off again for reuse.
    RunFor(1.8f);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(hydrant->IsActive());
    EXPECT_FALSE(wrench->IsActive);
    EXPECT_FALSE(wrenchObject->ActiveSelf());
    EventAggregator::RemoveListener<EventsContainer::OnCollisionJumperItem>(this);
}

TEST_F(HydrantTest, EveryHydrantReportScoresEvenAfterTheRound) {
    auto step = MakeStep<HydrantJumper>({});
    std::vector<int> scores;
    std::vector<engine::Vector2> spawns;
    // Both listeners are attached before the step's object is switched on, so no score or particle
    // event can slip by unseen.
    step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([&](int n, bool) { scores.push_back(n); }));
    step->m_OnSpawnParticle.AddListener(engine::Action<engine::Vector2>([&](engine::Vector2 p) { spawns.push_back(p); }));
    step->GetSceneObject().SetActive(true);
    auto hydrant = engine::SceneObject::Create("Hydrant");
    hydrant->GetTransform().SetPosition({4, -2, 0});
    auto item = hydrant->AddComponent<Hydrant>();
    for (int i = 0; i < 2; ++i) {
        EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(item.Get())});
        // Ends the round after the first report, so the second one arrives with m_InGame false and
        // must still raise the score to 2.
        step->m_InGame = false;
    }
    EXPECT_EQ(scores, (std::vector<int>{1, 2}));
    ASSERT_EQ(spawns.size(), 2u);
    // The particle position is the hydrant's own, reduced to x and y.
    EXPECT_EQ(spawns[0], engine::Vector2(4, -2));
}

TEST_F(HydrantTest, TheWrenchReachesTheScrewAtOneSecondAndOpensTheHydrantAtOneAndAHalf) {
    auto hydrantObject = engine::SceneObject::Create("Hydrant");
    hydrantObject->GetTransform().SetPosition({2, 0, 0});
    auto screw = engine::SceneObject::Create("Screw");
    // Passing false keeps the local values, and the screw then sits at (2, 0) + (0, 1) = (2, 1) in
    // the world. The wrench is expected at exactly that point.
    screw->GetTransform().SetParent(&hydrantObject->GetTransform(), false);
    screw->GetTransform().SetLocalPosition({0, 1, 0});
    auto hydrant = hydrantObject->AddComponent<Hydrant>();
    hydrant->m_Screws = {screw};
    // With a single screw in the list the random choice is fixed.
    hydrant->SetRandomScrew();
    auto wrenchObject = engine::SceneObject::Create("Wrench");
    auto wrench = wrenchObject->AddComponent<Wrench>();
    wrenchObject->SetActive(false);
    int reports = 0;
    EventAggregator::AddListener<EventsContainer::OnCollisionJumperItem>(
        this, [&](const EventsContainer::OnCollisionJumperItem&) { ++reports; });
    wrench->ActivateHydrant(hydrant, {-4, 3});
    auto& t = wrenchObject->GetTransform();
    EXPECT_EQ(t.Position(), engine::Vector3(-4, 3, 0));
    EXPECT_NEAR(t.EulerAngles().z, 25, 1e-3f);

    const float dt = 1.0f / 60.0f;
    float now = 0;
    // Steps whole frames up to the given time. The half-frame margin absorbs rounding in the
    // running sum: 0.95 s is 57 frames of 1/60 s, and without the margin a sum slightly too small
    // would add a 58th.
    auto until = [&](float at) {
        while (now + dt / 2 < at) {
            Step(dt);
            now += dt;
        }
    };
    // The checks at 0.95 s and 1.05 s bracket the arrival at 1 s, which is also when the turning
    // sound begins.
    until(0.95f);
    EXPECT_FALSE(Zell::Audio::AudioControllerBase::IsSoundPlaying("vodokluch"));
    until(1.05f);
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("vodokluch"));
    EXPECT_NEAR(t.Position().x, 2, 1e-3f) << "at the screw by 1 s";
    EXPECT_NEAR(t.Position().y, 1, 1e-3f);
    until(1.45f);
    // The report and the opening belong together: neither has happened at 1.45 s and both have by
    // 1.55 s.
    EXPECT_EQ(reports, 0) << "still turning";
    EXPECT_FALSE(hydrant->IsActive());
    until(1.55f);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(hydrant->IsActive());
    // Angles are read back between 0 and 360, so a turn to -225 shows as -225 + 360 = 135.
    EXPECT_NEAR(screw->GetTransform().EulerAngles().z, 135, 1e-2f) << "-225 the short way round";
    until(1.65f);
    // The wrench stays active after its report while it shrinks. Only when that ends, by 1.75 s,
    // does it become free again.
    EXPECT_TRUE(wrench->IsActive);
    EXPECT_LT(t.LocalScale().x, 0.9f) << "shrinking away";
    until(1.75f);
    EXPECT_FALSE(wrench->IsActive);
    EXPECT_FALSE(wrenchObject->ActiveSelf());
    EventAggregator::RemoveListener<EventsContainer::OnCollisionJumperItem>(this);
}

TEST_F(HydrantTest, TheOutlinePulsesWhileCurrentAndGoesClearWhenLeft) {
    auto hydrant = engine::SceneObject::Create("Hydrant")->AddComponent<Hydrant>();
    std::vector<engine::Ref<engine::SpriteRenderer>> outline;
    for (int i = 0; i < 2; ++i) {
        auto sprite = engine::SceneObject::Create("Outline")->AddComponent<engine::SpriteRenderer>();
        // Starts fully transparent, so any alpha seen later comes from the pulse.
        sprite->SetColor({1, 1, 1, 0});
        outline.push_back(sprite);
    }
    hydrant->m_OutLineSprites = outline;
    hydrant->EnableOutLine();
    RunFor(0.32f);
    for (auto& s : outline) EXPECT_NEAR(s->Color().a, 1, 0.02f) << "full in 0.3 s";
    EXPECT_TRUE(Zell::Audio::AudioControllerBase::IsSoundPlaying("pulse kolonka"));
    // Now 0.56 s in, close to the end of a 0.6 s round trip, so the alpha has dropped well below
    // half.
    RunFor(0.24f);
    for (auto& s : outline) EXPECT_LT(s->Color().a, 0.5f) << "and back, as a yoyo";
    // Stops at 0.76 s, part of the way up the second pulse, so that DisableOutLine has a visible
    // outline to clear.
    RunFor(0.2f);
    hydrant->DisableOutLine();
    for (auto& s : outline) EXPECT_EQ(s->Color(), engine::Color(1, 1, 1, 0));
    // If the pulse were still running it would write a new alpha within this half second.
    RunFor(0.5f);
    for (auto& s : outline) EXPECT_EQ(s->Color().a, 0) << "the pulse is over";
}

TEST_F(HydrantTest, ABoomerangFliesOutAndBackAndScoresOnlyNearTheFarEnd) {
    auto [start, target, toTarget, toStart] = Curve();
    auto [boomerangObject, boomerang] = HiddenBoomerang();
    // The duration of 1 is for one way, so the whole flight takes 2 s: far end at 1 s, home again
    // by 2 s.
    boomerang->Throw(start, target, toTarget, toStart, 1);
    EXPECT_FALSE(boomerang->Ready);
    EXPECT_TRUE(boomerangObject->ActiveSelf());
    RunFor(0.5f);
    const auto mid = boomerangObject->GetTransform().Position();
    EXPECT_GT(mid.y, 1) << "the way out bends towards its control point";
    RunFor(0.5f);
    EXPECT_NEAR(boomerangObject->GetTransform().Position().x, 10, 0.05f);
    // The boomerang shrinks towards the far end and grows back to 1 on its return. Its scale
    // therefore tells how far along it is, which the trigger check below relies on.
    EXPECT_NEAR(boomerangObject->GetTransform().LocalScale().x, 0.7f, 0.01f);
    RunFor(0.5f);
    EXPECT_LT(boomerangObject->GetTransform().Position().y, -1) << "the way back bends the other way";
    RunFor(0.55f);
    EXPECT_TRUE(boomerang->Ready);
    EXPECT_FALSE(boomerangObject->ActiveSelf());
    EXPECT_NEAR(boomerangObject->GetTransform().LocalScale().x, 1, 1e-3f);

    auto hydrantObject = engine::SceneObject::Create("Hydrant");
    auto hydrant = hydrantObject->AddComponent<Hydrant>();
    auto area = hydrantObject->AddComponent<engine::physics2d::BoxCollider>();
    int reports = 0;
    EventAggregator::AddListener<EventsContainer::OnCollisionJumperItem>(
        this, [&](const EventsContainer::OnCollisionJumperItem&) { ++reports; });
    // Only scales from 0.7 to 0.75, both ends included, count as near the far end. The values 0.69
    // and 0.76 fall just outside and must not report.
    for (auto [scale, scores] : {std::pair{0.69f, 0}, std::pair{0.7f, 1}, std::pair{0.75f, 1}, std::pair{0.76f, 0}}) {
        reports = 0;
        boomerangObject->GetTransform().SetLocalScale({scale, scale, 1});
        // Called by hand with the hydrant's collider, so the scale set above is the only thing
        // that differs between cases.
        boomerang->OnTriggerEnter(*area);
        EXPECT_EQ(reports, scores) << scale;
    }
    EventAggregator::RemoveListener<EventsContainer::OnCollisionJumperItem>(this);
}

TEST_F(HydrantTest, ATapAsksForAThrowOnlyWhileABoomerangIsFreeForIt) {
    auto [start, target, toTarget, toStart] = Curve();
    auto [boomerangObject, boomerang] = HiddenBoomerang();
    auto lineObject = engine::SceneObject::Create("Line");
    auto handlerObject = engine::SceneObject::Create("Handler");
    // Kept off until all fields are filled in, because switching it on is what lets the handler
    // draw its line from them.
    handlerObject->SetActive(false);
    auto handler = handlerObject->AddComponent<BoomerangHandler>();
    handler->m_Boomerangs = {boomerang};
    handler->m_SpawnPosition = engine::Ref<engine::Transform>(&start);
    handler->m_Target = engine::Ref<engine::Transform>(&target);
    handler->m_ToTarget = engine::Ref<engine::Transform>(&toTarget);
    handler->m_ToSpawn = engine::Ref<engine::Transform>(&toStart);
    handler->m_FlyingDuration = 1;
    handler->m_Line.LineRenderer = lineObject->AddComponent<engine::LineRenderer>();
    int asked = 0;
    handler->m_OnThrow.AddListener(engine::Action<>([&] { ++asked; }));
    handlerObject->SetActive(true);
    StepFrames(2);
    EXPECT_EQ(handler->m_Line.LineRenderer->PositionCount(), 50);
    EXPECT_TRUE(lineObject->ActiveSelf()) << "shown while every boomerang is home";

    auto tap = [&] {
        test::Input::Tap({640, 360});
        StepFrames(2);
    };
    // A tap only asks for a throw through m_OnThrow; ThrowBoomerang does the throwing. The first
    // request already claims the one boomerang, so the second tap finds none free.
    tap();
    tap();
    EXPECT_EQ(asked, 1) << "one boomerang, one throw asked for";
    handler->ThrowBoomerang();
    // The pending request has been used up by the throw.
    EXPECT_EQ(handler->ThrowCounter(), 0);
    // One more frame lets the handler notice the flight and hide the line.
    Step();
    EXPECT_FALSE(lineObject->ActiveSelf()) << "hidden while one flies";
    tap();
    EXPECT_EQ(asked, 1) << "none free during the flight";
    // A throw with no boomerang ready must leave the counter at 0 and not push it below.
    handler->ThrowBoomerang();
    EXPECT_EQ(handler->ThrowCounter(), 0) << "nothing to throw";
    // Covers both 1 s legs with a little to spare, after which a tap may ask again.
    RunFor(2.1f);
    EXPECT_TRUE(boomerang->Ready);
    EXPECT_TRUE(lineObject->ActiveSelf());
    tap();
    EXPECT_EQ(asked, 2);
}

}  // namespace
