// The jumper frame and the nail jumper: who plays, the intro lines, the
// round's clock after the voice, landing scores, hooks, moving items and the
// pogo's aimed jump.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "game/dreams/jumper/jumper.h"
#include "game/dreams/jumper/nail_jumper.h"
#include "game/dreams/runner/fun_run.h"
#include "game/dreams/runner/runner_widgets.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"
#include "tests/support/input.h"

namespace {

using Dreams::Jumper::CharacterPogo;
using C = Enums::Characters;

// Tests here hand an item to the step through Report, so what decides the outcome is where the
// runner stands at that moment. The step answers through its score event, and the listener set up
// in MakeJumperStep appends each value to scores for the test to compare.
class JumperTest : public runnertest::RunnerTest {
protected:
    // A standing nail whose pivot is at the middle of its 0.5 x 1 box, half sunk in the ground.
    static engine::Ref<Nail> MakeNail(float x, float groundTop) {
        auto o = engine::SceneObject::Create("Nail");
        // The box is centred on the pivot and 1 high, so it reaches from groundTop - 0.3 to
        // groundTop + 0.7. With the ground at 0 the head is at 0.7, the height the landing tests
        // place the feet against.
        o->GetTransform().SetPosition({x, groundTop + 0.2f, 0});
        auto box = o->AddComponent<engine::physics2d::BoxCollider>();
        box->SetSize({0.5f, 1});
        auto nail = o->AddComponent<Nail>();
        // Set by hand so the tests can watch the same collider being switched off by hammering and
        // on again by Deactivate.
        nail->m_Collider2D = box;
        return nail;
    }
    // Raises the contact event directly instead of waiting for physics to produce one. The same
    // item can so be reported twice in a row, and an item without a collider can be reported too.
    void Report(JumperItemBase& item) {
        EventAggregator::Invoke(EventsContainer::OnCollisionJumperItem{engine::Ref<JumperItemBase>(&item)});
    }
    template <class T>
    engine::Ref<T> MakeJumperStep(engine::Ref<CharacterRunner> runner) {
        auto step = MakeStep<T>(runner);
        // The number is the running total and not the gain: two heads in one landing are recorded
        // as 1, 2. The flag must be true on every call, so a score that arrives unshown fails the
        // test that caused it.
        step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([this](int n, bool shown) {
            scores.push_back(n);
            EXPECT_TRUE(shown);
        }));
        return step;
    }
    std::vector<int> scores;
};

TEST_F(JumperTest, TheBedroomNamesTheCandidateAndOtherScenesNoneOfThem) {
    InitJumper init;
    init.m_Characters.resize(2);
    init.m_Characters[0].m_Character = C::Dad;
    init.m_Characters[1].m_Character = C::Grandpa;
    // The expected number is an index into m_Characters, here 0 for Dad and 1 for Grandpa, and -1
    // means that the scene names none of the listed candidates.
    const std::pair<const char*, int> cases[] = {
        {"DadSleep", 0}, {"GranddadSleep", 1}, {"MomSleep", -1}, {"Map", -1}, {"None", -1}, {"JumperNail", -1}};
    for (auto [scene, expected] : cases) EXPECT_EQ(init.CandidateFor(scene), expected) << scene;
}

TEST_F(JumperTest, IntroLinesPerSceneAndPlayer) {
    using V = std::vector<std::string>;
    // In the scenes with lines, the first one depends on who plays and the rest are shared by both
    // players. JumperNail opens with 203 for Dad and 204 for Grandpa, then goes on with 127 and
    // 205 for either. A scene that is not a jumper, such as FunRunner, gives an empty list.
    struct Case {
        const char* scene;
        C who;
        V lines;
    } cases[] = {
        {"JumperNail", C::Dad, {"ts_dz-203", "ts_dz-127", "ts_dz-205"}},
        {"JumperNail", C::Grandpa, {"ts_dz-204", "ts_dz-127", "ts_dz-205"}},
        {"JumperPuddle", C::TibbyStar, {"ts_dz-201", "ts_dz-127", "ts_dz-239"}},
        {"JumperPuddle", C::Zinnie, {"ts_dz-202", "ts_dz-127", "ts_dz-239"}},
        {"JumperSurprise", C::Mom, {"ts_dz-209", "ts_dz-127", "ts_dz-211"}},
        {"JumperSurprise", C::Grandma, {"ts_dz-210", "ts_dz-127", "ts_dz-211"}},
        {"JumperHydrant", C::Dad, {"ts_dz-206", "ts_dz-208"}},
        {"JumperHydrant", C::Grandpa, {"ts_dz-207", "ts_dz-208"}},
        {"FunRunner", C::Dad, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(InitJumper::IntroLines(c.scene, c.who), c.lines) << c.scene;
}

TEST_F(JumperTest, FromANonBedroomARandomCandidatePlaysAndIsHandedOver) {
    MakeTimerAndPanel();
    auto dad = MakeRunner({0, 5, 0});
    auto grandpa = MakeRunner({3, 5, 0});
    // Both candidates start hidden, so an active one afterwards can only be the one the step
    // picked.
    dad->GetSceneObject().SetActive(false);
    grandpa->GetSceneObject().SetActive(false);
    auto spawn = engine::SceneObject::Create("Spawn");
    // The step is built without a runner, so the one it holds later must have come from
    // EnableMission.
    auto step = MakeJumperStep<HummerJumper>({});
    auto score = engine::SceneObject::Create("Score")->AddComponent<ItemIndication>();
    auto o = engine::SceneObject::Create("Init");
    // The object stays inactive while its fields are filled, and the mission is then started by
    // hand.
    o->SetActive(false);
    auto init = o->AddComponent<InitJumper>();
    init->m_Jumper = step;
    init->m_ScorePanel = score;
    // Only Grandpa gets a spawn transform. Dad's is left empty to show that a candidate without
    // one can be listed.
    init->m_Characters = {{dad, {}, C::Dad}, {grandpa, engine::Ref<engine::Transform>(&spawn->GetTransform()), C::Grandpa}};
    init->EnableMission();
    ASSERT_TRUE(init->m_CharacterJumper.m_Runner);
    auto chosen = init->m_CharacterJumper.m_Runner;
    EXPECT_TRUE(chosen->GetSceneObject().ActiveSelf());
    EXPECT_EQ(step->m_Runner.Get(), chosen.Get());
    EXPECT_EQ((chosen == dad ? grandpa : dad)->GetSceneObject().ActiveSelf(), false);
    // The pick is random, so the test must hold for either result. The spawn point can be checked
    // only when Grandpa was picked, as he is the one who has it.
    if (chosen == grandpa) {
        EXPECT_EQ(score->m_ParticleSpawnPos.Get(), &spawn->GetTransform());
    }
    EXPECT_FALSE(init->m_Speaker) << "a scene outside the table has no intro";
}

TEST_F(JumperTest, NoCandidatesEndsTheStepWithoutAPlayer) {
    auto o = engine::SceneObject::Create("Init");
    o->SetActive(false);
    auto init = o->AddComponent<InitJumper>();
    // Neither candidates nor a jumper step are set, so the mission has to end itself here and not
    // wait for a player who will not come.
    init->EnableMission();
    EXPECT_TRUE(init->IsEnd());
    EXPECT_FALSE(init->m_CharacterJumper.m_Runner);
}

TEST_F(JumperTest, WithoutAVoiceTheClockStartsAtOnce) {
    MakeTimerAndPanel();
    MakeGround(0);
    auto step = MakeJumperStep<HummerJumper>(MakeRunner({0, 1.1f, 0}));
    step->EnableMission();
    // The round must be over by now with exactly one panel shown. A clock that kept waiting for a
    // voice would leave the step in the game and the count at zero.
    RunFor(60.2f);
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(step->InGame());
}

TEST_F(JumperTest, LandingOnANailHeadHammersItForAPointOnce) {
    MakeGround(0);
    auto nail = MakeNail(0, 0);                            // top at 0.7
    // The pivot is 1.05 above the feet, so 1.8 puts them 0.05 above the nail's head: close enough
    // to count as standing on it, and not beside it.
    auto step = MakeJumperStep<HummerJumper>(MakeRunner({0, 1.8f, 0}));  // feet at 0.75
    int hammered = 0;
    step->m_OnCollisionJumperItem.AddListener(engine::Action<>([&] { ++hammered; }));
    step->EnableMission();
    Step();
    Report(*nail);
    EXPECT_EQ(scores, std::vector<int>{1});
    EXPECT_EQ(hammered, 1);
    EXPECT_TRUE(nail->IsActive());
    EXPECT_FALSE(nail->m_Collider2D->Enabled()) << "a hammered nail no longer blocks";
    // The second report finds the nail already active. The list must keep its single entry, which
    // also rules out a repeated event with an unchanged total.
    Report(*nail);
    EXPECT_EQ(scores, std::vector<int>{1}) << "a hammered nail scores nothing";
    // Deactivate undoes the hammering: the nail is no longer marked as used and its collider
    // blocks again.
    nail->Deactivate();
    EXPECT_FALSE(nail->IsActive());
    EXPECT_TRUE(nail->m_Collider2D->Enabled());
}

// The nails cover x from -1.25 to -0.75 and from 0.75 to 1.25, with the runner between them at 0.
// One report must find both heads under the feet. Points go by the heads found, while hammering
// goes by the nail in the event, so the right one stays up.
TEST_F(JumperTest, TwoHeadsUnderOneLandingGiveTwoPointsAndHammerTheReportingNail) {
    MakeGround(0);
    auto left = MakeNail(-1, 0);
    auto right = MakeNail(1, 0);
    auto step = MakeJumperStep<HummerJumper>(MakeRunner({0, 1.8f, 0}));
    step->EnableMission();
    Step();
    Report(*left);
    EXPECT_EQ(scores, (std::vector<int>{1, 2}));
    EXPECT_TRUE(left->IsActive());
    EXPECT_FALSE(right->IsActive());
}

TEST_F(JumperTest, ASideContactWithANailScoresNothingAndDoesNotKnockBack) {
    MakeGround(0);
    // The nail covers x from 0.55 to 1.05 and its head is at 0.7, well above feet that stand at 0.
    // The contact is therefore with its side, not a landing.
    auto nail = MakeNail(0.8f, 0);
    auto runner = MakeRunner({0, 1.05f, 0});  // feet on the ground beside the nail
    auto step = MakeJumperStep<HummerJumper>(runner);
    step->EnableMission();
    Step();
    Report(*nail);
    EXPECT_TRUE(scores.empty());
    EXPECT_FALSE(nail->IsActive());
    EXPECT_FALSE(runner->IsAddedForce());
}

TEST_F(JumperTest, AHookKnocksAPlainRunnerBackButNotThePogo) {
    MakeGround(0);
    // The hook has neither a collider nor a set position, because its effect does not depend on
    // where the feet are.
    auto hook = engine::SceneObject::Create("Hook")->AddComponent<Hook>();
    auto runner = MakeRunner({0, 1.05f, 0});
    auto step = MakeJumperStep<HummerJumper>(runner);
    step->EnableMission();
    Step();
    Report(*hook);
    EXPECT_TRUE(runner->IsAddedForce());
    EXPECT_LT(runner->Velocity().x, 0);

    auto o = engine::SceneObject::Create("Pogo");
    o->AddComponent<engine::physics2d::Body>();
    auto pogo = o->AddComponent<CharacterPogo>();
    // The player is swapped on the running step, so the same hook and the same step give both
    // results and only the kind of runner differs.
    step->m_Runner = pogo;
    Report(*hook);
    EXPECT_FALSE(pogo->IsAddedForce());
    EXPECT_EQ(pogo->Velocity().x, 0);
}

TEST_F(JumperTest, EnteringAChunkSetsHooksAndMoversGoingAndRecyclingPutsThemBack) {
    auto root = engine::SceneObject::Create("Chunk");
    auto chunk = root->AddComponent<JumperPatternLevel>();
    auto mover = engine::SceneObject::Create("Mover");
    mover->GetTransform().SetParent(&root->GetTransform(), false);
    mover->GetTransform().SetLocalPosition({4, 1, 0});
    auto movable = mover->AddComponent<MovableJumperItem>();
    // Movement is towards negative x: from 4 at 2 units a second the item is at 2 after one
    // second, with its height unchanged.
    movable->m_MoveSpeed = 2;
    auto hookObject = engine::SceneObject::Create("Hook");
    hookObject->GetTransform().SetParent(&root->GetTransform(), false);
    hookObject->GetTransform().SetLocalPosition({0, 3, 0});
    auto hook = hookObject->AddComponent<Hook>();
    auto point = engine::SceneObject::Create("P");
    point->GetTransform().SetPosition({-5, 0, 0});
    hook->m_Path = {engine::Ref<engine::Transform>(&point->GetTransform())};
    hook->m_TimeMove = 2;
    // The nail is placed far below the rest and is in the list only to show that entering a chunk
    // does not use up every element.
    auto nail = MakeNail(2, -10);
    chunk->m_InteractiveElements = {movable, hook, nail};
    Step();

    auto runner = MakeRunner({50, 50, 0});
    // The trigger is called by hand with the runner's collider. The runner itself waits at (50,
    // 50), away from the chunk, so no real contact can add to the result.
    chunk->OnTriggerEnter(*runner->GetSceneObject().GetComponent<engine::physics2d::Collider>());
    EXPECT_TRUE(movable->IsMove());
    EXPECT_FALSE(movable->IsActive()) << "moving is not being used";
    EXPECT_TRUE(hook->IsMoving());
    EXPECT_FALSE(nail->IsActive()) << "nails wait for a landing";
    RunFor(1);
    EXPECT_NEAR(mover->GetTransform().LocalPosition().x, 2, 0.05f);
    EXPECT_NEAR(mover->GetTransform().LocalPosition().y, 1, 1e-4f);

    chunk->ResetPatter();
    EXPECT_FALSE(movable->IsMove());
    EXPECT_FALSE(hook->IsMoving());
    // Compared exactly, since the start position has to be put back as it was and not reached by
    // moving in reverse.
    EXPECT_EQ(mover->GetTransform().LocalPosition(), engine::Vector3(4, 1, 0));
    EXPECT_EQ(hookObject->GetTransform().LocalPosition(), engine::Vector3(0, 3, 0));
    // A position check alone would pass for an item that was put back but kept moving, so another
    // second runs before the last look.
    RunFor(1);
    EXPECT_EQ(mover->GetTransform().LocalPosition(), engine::Vector3(4, 1, 0)) << "it stands still";
}

class PogoAimTest : public JumperTest {
protected:
    void SetUp() override {
        JumperTest::SetUp();
        auto o = engine::SceneObject::Create("Pogo");
        auto body = o->AddComponent<engine::physics2d::Body>();
        // The expected speeds in the aim tests rest on this scale: they are worked out with the
        // plain 9.81 of gravity.
        body->SetGravityScale(1);
        body->SetFreezeRotation(true);
        o->AddComponent<engine::physics2d::BoxCollider>()->SetSize({1, 1});
        pogo = o->AddComponent<CharacterPogo>();
        target = engine::SceneObject::Create("Head");
        Step();
    }
    // Only computes the velocity and does not jump. No frame runs between calls, so the pogo stays
    // near the origin and head is in effect the offset to the target.
    engine::Vector3 Aim(engine::Vector2 head, float xSpeed) {
        target->GetTransform().SetPosition({head.x, head.y, 0});
        pogo->SetTarget(target->GetTransform());
        return pogo->GetJumpVelocity(xSpeed);
    }
    engine::Ref<CharacterPogo> pogo;
    engine::Ref<engine::SceneObject> target;
};

// The flight time is t = |dx| / speed and the upward speed is dy / t + 9.81 * t / 2. For a head at
// (2, 1) and speed 1, t is 2 and the result 0.5 + 9.81 = 10.31. A head at (0.5, 10) would need
// about 22.5 and is held to 16. One at (2, -30) gives about -5.2, which is raised to 0.
TEST_F(PogoAimTest, AimedVelocityTable) {
    struct Case {
        engine::Vector2 head;
        float xSpeed;
        engine::Vector3 expected;
    } cases[] = {
        {{2, 1}, 1, {1, 10.31f, 0}},
        {{-2, 1}, 1, {-1, 10.31f, 0}},   // behind: the flight time stays positive
        {{0.5f, 10}, 1, {1, 16, 0}},     // too steep: capped
        {{2, -30}, 1, {1, 0, 0}},        // far below: no downward push
        {{0, 3}, 1, {1, 1, 0}},          // straight above: PlayerInputForce
        {{2, 1}, 0, {1, 1, 0}},          // no forward speed: PlayerInputForce
        {{2, 1}, -1, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        const engine::Vector3 v = Aim(c.head, c.xSpeed);
        // Without their own branch, a head straight above would give a flight time of 0 and a
        // speed of 0 an endless one. This catches the infinities or NaN that would follow.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.head.x << "," << c.head.y;
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.head.x << "," << c.head.y << " speed " << c.xSpeed;
        EXPECT_NEAR(v.y, c.expected.y, 1e-2f) << c.head.x << "," << c.head.y << " speed " << c.xSpeed;
        EXPECT_EQ(v.z, 0);
    }
}

TEST_F(PogoAimTest, ABigJumpWithoutAHeadUsesPlayerInputAndAnAimedOneClearsTheTarget) {
    pogo->m_PogoJumpSettings.PlayerInputForce = {3, 9};
    pogo->PogoBigJump();
    EXPECT_EQ(pogo->Velocity(), engine::Vector2(3, 9));
    EXPECT_TRUE(pogo->JumpPrepared());
    // At speed 3 the 6 units take 2 seconds. With no height to gain, the upward speed is 9.81 * 2
    // / 2 = 9.81.
    Aim({6, 0}, 3);
    pogo->PogoBigJump();
    // The jump uses up its target, so the next big jump does not aim at the same head again.
    EXPECT_FALSE(pogo->Target());
    EXPECT_NEAR(pogo->Velocity().x, 3, 1e-4f);
    EXPECT_NEAR(pogo->Velocity().y, 9.81f, 1e-2f);
    // Clearing another head leaves the target alone.
    Aim({6, 0}, 3);
    auto other = engine::SceneObject::Create("Other");
    pogo->ResetTarget(other->GetTransform());
    EXPECT_TRUE(pogo->Target());
    pogo->ResetTarget(target->GetTransform());
    EXPECT_FALSE(pogo->Target());
}

TEST_F(PogoAimTest, StartGameRaisesPogoOnAndATapAsksForOneBigJumpUntilLanding) {
    MakeGround(-0.05f);
    std::vector<std::pair<std::string, bool>> bools;
    int big = 0;
    // Both listeners must be in place before StartGame, which raises OnPogoEnable itself.
    pogo->m_Events.OnPogoEnable.AddListener(
        engine::Action<std::string, bool>([&](std::string n, bool v) { bools.push_back({n, v}); }));
    pogo->m_Events.OnPogoBigJump.AddListener(engine::Action<>([&] { ++big; }));
    auto feet = engine::SceneObject::Create("Feet");
    feet->GetTransform().SetParent(&pogo->GetTransform(), false);
    // The feet sit at the bottom edge of the 1 x 1 box, where the ground check has to look.
    feet->GetTransform().SetLocalPosition({0, -0.5f, 0});
    pogo->m_GroundedPosition = engine::Ref<engine::Transform>(&feet->GetTransform());
    // The mask holds only layer 8. If the ground were on another layer, no landing would be seen
    // and the jump mark would stay set.
    pogo->m_GroundLayer = engine::LayerMask(1 << 8);
    // Starting at height 3 keeps the pogo in the air for both early taps, so the second one comes
    // before a landing.
    pogo->GetTransform().SetPosition({0, 3, 0});
    pogo->StartGame();
    EXPECT_EQ(bools, (std::vector<std::pair<std::string, bool>>{{"Pogo", true}}));
    test::Input::Tap({640, 360});
    StepFrames(2);
    test::Input::Tap({640, 360});
    StepFrames(2);
    EXPECT_EQ(big, 1) << "no second big jump before landing";
    // The time limit of 3 seconds makes a landing that is never noticed fail the test instead of
    // hanging it.
    EXPECT_TRUE(RunUntil([&] { return !pogo->JumpPrepared(); }, 3)) << "landing clears the mark";
    test::Input::Tap({640, 360});
    StepFrames(2);
    EXPECT_EQ(big, 2);
}

}  // namespace
