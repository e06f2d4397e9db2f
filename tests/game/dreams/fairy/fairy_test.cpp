// The fairy dream's pieces built in code: what obstacles do to her, casting,
// the chunk pool, clocks, the boss's timing, the best score and the magic bar.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "game/dreams/fairy/fairy.h"
#include "game/dreams/fairy/fairy_items.h"
#include "game/frame/event_aggregator.h"
#include "tests/game/dreams/runner/runner_fixture.h"

namespace {

using Kind = FairyObstacle::ImpactsType;

// Builds the runner, the step and two fireflies from bare objects and drives them by events,
// direct calls and the test clock. A hit reaches the step as an event; the step then keeps that
// obstacle as the current one, and casting and flying stay off until the knock runs out or a tap
// ends it. Casting has two halves: Attack queues a point and Magic sends a firefly to it. The boss
// tests reuse all this and add a camera and a boss with its bullets.
class FairyTest : public runnertest::RunnerTest {
protected:
    void SetUp() override {
        RunnerTest::SetUp();
        MakeTimerAndPanel();
        auto o = engine::SceneObject::Create("Fairy");
        fairy = o->AddComponent<TibbyFairyCharacter>();
        // With both speeds at 0 she does not fly by herself, so a change in X() comes from a knock
        // or from the return after it.
        fairy->m_SpeedY = 0;
        fairy->m_Speed = 0;
        auto s = engine::SceneObject::Create("Step");
        // The step stays off while it is filled in, so the runner and the fireflies are already in
        // place when it is switched on below.
        s->SetActive(false);
        step = s->AddComponent<Fairy>();
        step->m_Runner = fairy;
        for (int i = 0; i < 2; ++i) {
            auto f = engine::SceneObject::Create("Firefly");
            f->SetActive(false);
            step->m_TibbyFairy.Particles.push_back(f->AddComponent<FireflyShoot>());
        }
        s->SetActive(true);
        fairy->SetMove(true);
    }
    // The step goes off first, while the objects and services of the base fixture are still there
    // for whatever it does on being disabled.
    void TearDown() override {
        step->GetSceneObject().SetActive(false);
        RunnerTest::TearDown();
    }
    engine::Ref<FairyObstacle> MakeObstacle(Kind kind) {
        auto o = engine::SceneObject::Create("Obstacle");
        auto obstacle = o->AddComponent<FairyObstacle>();
        obstacle->m_TypeImpact = kind;
        return obstacle;
    }
    // Sends the event directly, so no colliders have to meet and the obstacle's position does not
    // matter.
    void Hit(engine::Ref<FairyObstacle> o) { EventAggregator::Invoke(EventsContainer::OnCollisionFairyObstacle{o}); }
    float X() const { return fairy->GetTransform().Position().x; }

    engine::Ref<TibbyFairyCharacter> fairy;
    engine::Ref<Fairy> step;
};

TEST_F(FairyTest, KnocksMoveHerBackAndHoldHerForTheirTime) {
    // The distance is in units, travel and pause in seconds; the pause begins when the travel
    // ends.
    struct Case {
        Kind kind;
        float distance, travel, pause;
    };
    for (const Case c : {Case{Kind::Confuse, 5, 0.2f, 2}, Case{Kind::Repel, 15, 0.5f, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Read anew for each case, because a knock outside the boss fight is not undone: the
        // second case starts 5 units behind the first.
        const float x0 = X();
        Hit(MakeObstacle(c.kind));
        EXPECT_FALSE(fairy->InGame());
        EXPECT_FALSE(step->CanAttack());
        RunFor(c.travel + 0.05f);
        EXPECT_NEAR(X(), x0 - c.distance, 0.01f);
        if (c.pause > 0) {
            // For Confuse this makes 0.25 + 1.8 = 2.05 s, just short of the 2.2 s that travel and
            // pause take together. The 0.3 s after it passes that end.
            RunFor(c.pause - 0.2f);
            EXPECT_FALSE(fairy->InGame()) << "still dizzy";
            EXPECT_TRUE(step->CurrentObstacle());
        }
        RunFor(0.3f);
        EXPECT_TRUE(fairy->InGame());
        EXPECT_TRUE(step->CanAttack());
        EXPECT_FALSE(step->CurrentObstacle());
    }
}

TEST_F(FairyTest, RibbonAndBubbleHoldHerUntilTappedAndASecondObstacleIsIgnored) {
    for (Kind kind : {Kind::NeutralizesRibbon, Kind::NeutralizesBubble}) {
        auto o = MakeObstacle(kind);
        Hit(o);
        EXPECT_TRUE(o->IsDefused()) << "switched off in its captured state";
        const float x = X();
        // Sent while she is already held. If it were accepted, she would move 15 units back and
        // the current obstacle would change.
        Hit(MakeObstacle(Kind::Repel));
        // Longer than either timed knock, so this shows that no clock frees her from these two
        // kinds.
        RunFor(5);
        EXPECT_FALSE(fairy->InGame());
        EXPECT_FLOAT_EQ(X(), x) << "the second obstacle did nothing";
        EXPECT_EQ(step->CurrentObstacle().Get(), o.Get());
        // Action is what a tap on her calls; here it ends the hold at once, with no frame run in
        // between.
        fairy->Action();
        EXPECT_TRUE(fairy->InGame());
        EXPECT_TRUE(step->CanAttack());
        EXPECT_FALSE(step->CurrentObstacle());
    }
}

TEST_F(FairyTest, ATapDuringConfuseReenablesCastingButNotFlying) {
    Hit(MakeObstacle(Kind::Confuse));
    // Past the 0.2 s of travel and inside the 2 s pause, so the tap comes while she stands still.
    RunFor(0.5f);
    fairy->Action();
    EXPECT_TRUE(step->CanAttack());
    EXPECT_FALSE(fairy->InGame());
    EXPECT_TRUE(step->CurrentObstacle());
    // 2.5 s since the hit, beyond the 2.2 s of the knock: the tap neither shortened nor lengthened
    // it.
    RunFor(2);
    EXPECT_TRUE(fairy->InGame());
}

TEST_F(FairyTest, CastsServeTargetsOldestFirstAndWaitForAFreeFirefly) {
    // Attack only queues the point; nothing flies until Magic is called, and each call serves one
    // point at most.
    step->Attack(3, 1);
    step->Attack(4, 2);
    step->Attack(5, -1);
    step->Magic();
    step->Magic();
    step->Magic();  // both fireflies fly: the third point waits
    auto& flies = step->m_TibbyFairy.Particles;
    ASSERT_EQ(step->m_TibbyFairy.Targets.size(), 1u);
    // Long enough for a flight to end. Firefly 0 took the first point and firefly 1 the second, so
    // the order of both lists is kept.
    RunFor(0.6f);
    EXPECT_NEAR(flies[0]->GetTransform().Position().x, 3, 1e-3);
    EXPECT_NEAR(flies[1]->GetTransform().Position().y, 2, 1e-3);
    EXPECT_FALSE(flies[0]->GetSceneObject().ActiveSelf()) << "a flight that ends switches the firefly off";
    // Firefly 0 is free again and takes the point left waiting, x = 5.
    step->Magic();
    EXPECT_TRUE(step->m_TibbyFairy.Targets.empty());
    RunFor(0.6f);
    EXPECT_NEAR(flies[0]->GetTransform().Position().x, 5, 1e-3);

    Hit(MakeObstacle(Kind::Confuse));
    // The point is dropped at once rather than kept for later, so no stale cast goes off when the
    // knock ends.
    step->Attack(6, 0);
    EXPECT_TRUE(step->m_TibbyFairy.Targets.empty()) << "no casting while knocked";
}

TEST_F(FairyTest, AFireflyDefusesTheObstacleOnceForOnePoint) {
    auto o = MakeObstacle(Kind::Confuse);
    int points = 0;
    step->m_OnScoreUpdate.AddListener(engine::Action<int, bool>([&](int n, bool) { points = n; }));
    auto f = step->m_TibbyFairy.Particles[0];
    f->GetSceneObject().SetActive(true);
    auto collider = f->GetSceneObject().AddComponent<engine::physics2d::BoxCollider>();
    // The trigger is called by hand, twice, as when a firefly overlaps the obstacle again. The
    // second call finds it already defused.
    o->OnTriggerEnter(*collider);
    o->OnTriggerEnter(*collider);
    EXPECT_TRUE(o->IsDefused());
    EXPECT_EQ(points, 1);
    RunFor(1.1f);
    EXPECT_FALSE(f->GetSceneObject().ActiveSelf()) << "a stopped firefly goes 1 s later";
    // Off and on again is how a chunk taken from the pool brings its obstacles back, so being
    // switched on has to clear the defused state.
    o->GetSceneObject().SetActive(false);
    o->GetSceneObject().SetActive(true);
    EXPECT_FALSE(o->IsDefused()) << "placed again, it is live";
}

TEST_F(FairyTest, AStarvedPoolPlacesNothingAndTheNextFrameRetries) {
    auto current = MakeChunk("Current", 0, 10, {0, 0, 0});
    auto root = engine::SceneObject::Create("Chunk");
    auto start = engine::SceneObject::Create("Start");
    start->GetTransform().SetParent(&root->GetTransform(), false);
    // The chunk's start lies 5 units behind its root, so a chunk placed by its root instead of its
    // start would end up 5 units off.
    start->GetTransform().SetLocalPosition({-5, 0, 0});
    auto chunk = root->AddComponent<FairyPatternLevel>();
    chunk->m_StartPattern = engine::Ref<engine::Transform>(&start->GetTransform());
    root->SetActive(false);
    // A plain chunk stands in for the current one: only its end point matters.
    auto host = current->GetSceneObject().AddComponent<FairyPatternLevel>();
    host->m_EndPattern = current->m_EndPattern;
    step->m_CurrentPattern = host;
    // With an empty pool the call reports false and leaves the current chunk as it is, so a later
    // call can still join on to the same end.
    EXPECT_FALSE(step->GenerateLevel());
    RunFor(0.1f);
    step->m_PatternsPool.push_back(chunk);
    EXPECT_TRUE(step->GenerateLevel());
    EXPECT_TRUE(root->ActiveSelf());
    // The start meets the current chunk's end at 5, which puts the root at 10.
    EXPECT_NEAR(chunk->StartPatternPosition().x, 5, 1e-4);
    EXPECT_EQ(step->m_CurrentPattern.Get(), chunk.Get());
    EXPECT_EQ(step->m_LastPattern.size(), 1u);
}

TEST_F(FairyTest, ClockChanceDecidesWhichClocksShow) {
    auto root = engine::SceneObject::Create("Chunk");
    auto chunk = root->AddComponent<FairyPatternLevel>();
    for (int i = 0; i < 20; ++i) chunk->m_Clocks.push_back(engine::SceneObject::Create("Clock"));
    auto shown = [&] {
        int n = 0;
        for (auto& c : chunk->m_Clocks) n += c->ActiveSelf();
        return n;
    };
    // Chances of 1 and 0 leave nothing to the draw, so the test needs no random seed.
    chunk->m_SpawnClockChanse = 1;
    chunk->ResetPatter();
    EXPECT_EQ(shown(), 20);
    chunk->m_SpawnClockChanse = 0;
    chunk->ResetPatter();
    EXPECT_EQ(shown(), 0);
}

TEST_F(FairyTest, AClockTapCountsOnceWhileActiveAndComesBackAfterThreeSeconds) {
    auto o = engine::SceneObject::Create("Clock");
    auto sprite = o->AddComponent<engine::SpriteRenderer>();
    auto clock = o->AddComponent<FairyClock>();
    int events = 0;
    step->m_OnTimeUpdate.AddListener(engine::Action<int, bool>([&](int n, bool) {
        EXPECT_EQ(n, -1);
        ++events;
    }));
    // Two taps with no frame between them: the first must make the clock inactive at once for the
    // second to count for nothing.
    clock->Action();
    clock->Action();
    EXPECT_EQ(events, 1);
    // Only the picture goes at first; the object is switched off later, and by then its state and
    // sprite are reset for the next use.
    EXPECT_FALSE(sprite->Enabled());
    RunFor(3.1f);
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_TRUE(clock->IsActive());
    EXPECT_TRUE(sprite->Enabled());
}

TEST_F(FairyTest, BestScoreIsStoredOnlyWhenBeatenAndSaved) {
    const std::string key = engine::SceneManager::ActiveScene().Name();
    // This sets the value without saving it, so the key turns up in Saved() only if the step
    // itself saves.
    engine::Store().SetInt(key, 3);
    // Equal to the best, which does not count as beating it.
    step->m_CountPoints = 3;
    step->CalculateResultScore();
    StepFrames(2);
    EXPECT_FALSE(store->Saved().count(key));
    step->m_CountPoints = 4;
    step->CalculateResultScore();
    StepFrames(2);
    ASSERT_TRUE(store->Saved().count(key));
    EXPECT_EQ(store->Saved().at(key).i, 4);
    // The panel is asked for on both calls, whether or not the best was beaten.
    EXPECT_EQ(panels, 2);
}

// Adds what a fight needs to the fairy fixture. The boss is left off, as each test decides how it
// enters, and its single bullet prefab is off too, so that it does not act as a live obstacle.
class FairyBossTest : public FairyTest {
protected:
    void SetUp() override {
        FairyTest::SetUp();
        auto cam = engine::SceneObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        // The camera's x of 10 is part of the place where the boss first appears.
        cam->GetTransform().SetPosition({10, 0, -10});
        auto bullet = engine::SceneObject::Create("Bullet");
        bullet->AddComponent<FairyObstacle>();
        bullet->SetActive(false);
        auto o = engine::SceneObject::Create("Boss");
        o->SetActive(false);
        boss = o->AddComponent<FairyBoss>();
        boss->m_BulletObstaclePrefabs.push_back(bullet->GetComponent<FairyObstacle>());
        boss->m_CountBulletInPool = 10;
        step->m_Boss = boss;
    }
    int Flying() const {
        int n = 0;
        for (auto& b : boss->BulletPool()) n += b->GetSceneObject().ActiveSelf();
        return n;
    }
    engine::Ref<FairyBoss> boss;
};

TEST_F(FairyBossTest, FliesInAfterOneSecondAndPlayResumesThreeSecondsLater) {
    step->StartBossFight();
    EXPECT_FALSE(step->InGame());
    EXPECT_FALSE(fairy->m_MoveRight);
    // 0.95 s and then 1.05 s stand on either side of the 1 s delay.
    RunFor(0.95f);
    EXPECT_FALSE(boss->GetSceneObject().ActiveSelf());
    RunFor(0.1f);
    ASSERT_TRUE(boss->GetSceneObject().ActiveSelf());
    // 26 is where the flight in begins. The wide tolerance allows for the distance already flown
    // in the first frames.
    EXPECT_NEAR(boss->GetTransform().Position().x, 10 + 1 + 15, 0.5f);
    // Now at 3.85 s; the next 0.2 s leads to 4.05 s, just past 1 s of waiting and 3 s of flight.
    RunFor(2.8f);
    EXPECT_FALSE(step->InGame());
    RunFor(0.2f);
    EXPECT_TRUE(step->InGame());
    EXPECT_NEAR(boss->GetTransform().Position().x, 15, 1e-3);
    EXPECT_TRUE(boss->IsShooting());
}

// She no longer flies on in the fight: a knock left her behind for good, with the boss off the screen.
TEST_F(FairyBossTest, KnockedBackInTheFightSheFliesBackToHerPostBeforeTheBoss) {
    step->StartBossFight();
    RunFor(4.1f);
    ASSERT_TRUE(step->InGame());
    // Her post is where she stands once play resumes, and every knock below is measured from it.
    const float post = X();
    const float bossAhead = boss->GetTransform().Position().x - post;
    struct Case {
        Kind kind;
        float distance, held;  // held: the knock's travel and pause
    };
    // Repel comes again at the end to show that earlier knocks and returns have not shifted the
    // post.
    for (const Case c : {Case{Kind::Repel, 15, 0.5f}, Case{Kind::Confuse, 5, 2.2f}, Case{Kind::Repel, 15, 0.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Hit(MakeObstacle(c.kind));
        RunFor(c.held - 0.1f);
        EXPECT_NEAR(X(), post - c.distance, 0.05f) << "knocked back first";
        // Sent 0.1 s before the first knock ends. The run that follows covers that rest, the whole
        // flight back and a small margin, so a second knock would leave her short of the post.
        Hit(MakeObstacle(Kind::Repel));
        RunFor(0.1f + Fairy::kPostReturnSeconds + 0.05f);
        EXPECT_NEAR(X(), post, 0.01f) << "back at her post; the hit on the way did nothing";
        EXPECT_TRUE(fairy->InGame());
        EXPECT_TRUE(step->CanAttack());
        EXPECT_FALSE(step->CurrentObstacle());
        EXPECT_NEAR(boss->GetTransform().Position().x - X(), bossAhead, 0.01f);
    }
}

TEST_F(FairyBossTest, ShotPausesFollowThePhaseAndTwoHitsWin) {
    int victories = 0;
    EventAggregator::AddListener<EventsContainer::OnVictoryFairyBoss>(
        this, [&](const EventsContainer::OnVictoryFairyBoss&) { ++victories; });
    // Switched on directly, without StartBossFight, so there is no flight in and the shots are
    // timed from Activate.
    boss->GetSceneObject().SetActive(true);
    std::vector<float> shots;
    // The pool is reshuffled at each shot: bullets are told apart by identity.
    std::set<const FairyObstacle*> was;
    float t = 0;
    auto watch = [&](float seconds) {
        // Steps frame by frame, since a shot is seen only as a change between two frames. The
        // small slack keeps rounding in t from adding one frame too many.
        for (float end = t + seconds; t < end - 1e-4f; t += 1.0f / 60) {
            std::set<const FairyObstacle*> now;
            for (auto& b : boss->BulletPool())
                if (b->GetSceneObject().ActiveSelf()) now.insert(b.Get());
            // A bullet on now that was off a frame ago is a new shot; one still in flight is in
            // both sets and is not counted again.
            for (auto* b : now)
                if (!was.count(b)) shots.push_back(t);
            was = now;
            Step();
        }
    };
    boss->Activate();
    watch(9.5f);
    ASSERT_GE(shots.size(), 6u);
    SCOPED_TRACE(::testing::PrintToString(shots));
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 1, 0.05f) << "1 s during the first 3 s";
    // Only the last pause is checked, as the change from 1 s to 2 s falls somewhere before it.
    EXPECT_NEAR(shots.back() - shots[shots.size() - 2], 2, 0.05f) << "2 s while two hits are needed";
    boss->GetDamage();
    const size_t before = shots.size();
    watch(4);
    ASSERT_GE(shots.size(), before + 3);
    EXPECT_NEAR(shots.back() - shots[shots.size() - 2], 1, 0.05f) << "1 s after the first hit";
    boss->GetDamage();
    EXPECT_FALSE(boss->IsShooting());
    RunFor(1.1f);
    EXPECT_EQ(victories, 1);
    for (auto& b : boss->BulletPool()) EXPECT_TRUE(b->IsDefused());
    // A hit after the defeat still lowers the phase, from 0 to -1, but must not announce another
    // victory.
    boss->GetDamage();
    RunFor(1.1f);
    EXPECT_EQ(boss->CurrentPhase(), -1);
    EXPECT_EQ(victories, 1) << "no second defeat";
    // The listener holds a reference to a local counter, so it has to go before the test returns.
    EventAggregator::RemoveListener<EventsContainer::OnVictoryFairyBoss>(this);
}

TEST_F(FairyTest, TheMagicBarDrainsByRequestAndRefillsEachFrame) {
    auto o = engine::SceneObject::Create("Bar");
    auto image = o->AddComponent<engine::ui::Image>();
    auto bar = o->AddComponent<MagicProgressBar>();
    bar->m_ProgressImage = image;
    EXPECT_EQ(MagicProgressBar::instance.Get(), bar.Get());
    // Progress drops at once by the first argument, while the image takes the second, in seconds,
    // to follow.
    bar->LoseProgress(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(bar->Progress, 0.5f);
    RunFor(0.5f);
    EXPECT_NEAR(image->FillAmount(), 0.5f, 0.05f);
    // The refill waits for the drain to end: 0.5 at 0.5 s, then 0.3 s at one per second gives 0.8.
    RunFor(0.3f);
    EXPECT_NEAR(bar->Progress, 0.8f, 0.05f) << "refills one per second";
    // More than the bar holds, so it stops at 0 instead of going negative.
    bar->LoseProgress(2, 0.1f);
    EXPECT_FLOAT_EQ(bar->Progress, 0);
    RunFor(0.2f);
    bar->StopAddProgress();
    // The 0.2 s above outlasted the 0.1 s drain, so some progress had come back and is cleared by
    // hand once refilling is stopped.
    bar->Progress = 0;
    bar->LoseProgress(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(bar->Progress, 0) << "an empty bar stays empty";
    RunFor(0.5f);
    EXPECT_FLOAT_EQ(bar->Progress, 0) << "and does not refill by itself";
}

}  // namespace
