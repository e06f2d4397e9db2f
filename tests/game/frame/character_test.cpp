// Family characters on a real animator: movement and facing, completion
// rules, drawing order, costumes, the state mirror and clip events.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "game/frame/animation_events.h"
#include "game/frame/character.h"
#include "game/frame/characters.h"
#include "game/frame/fsm.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// Both states play the same clip and differ only in the state their behaviour reports. That state
// is given once by name and once by number, so both forms are read. The defaults 4 and 1 are what
// the costume test expects back after a reset.
const char* kSimple = R"({
  "parameters": [{"name": "Walk", "kind": "Bool"}, {"name": "Sleep", "kind": "Bool"},
                 {"name": "Mode", "kind": "Int", "default": 4}, {"name": "WalkSpeed", "kind": "Float", "default": 1}],
  "clips": [{"name": "Idle", "length": 1, "loop": true}],
  "stateMachine": {"defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Idle", "behaviours": [{"type": "TibbyStateMachineBehavior", "fields": {"m_OnEnterState": "Idle"}}]},
      {"name": "Walk", "clip": "Idle", "behaviours": [{"type": "TibbyStateMachineBehavior", "fields": {"m_OnEnterState": 2}}]}],
    "transitions": [{"source": "Idle", "destination": "Walk", "conditions": [{"mode": "If", "parameter": "Walk"}]},
                    {"source": "Walk", "destination": "Idle", "conditions": [{"mode": "IfNot", "parameter": "Walk"}]}]}
})";

Ref<engine::anim::RuntimeController> Controller(const char* json, const char* name = "Simple") {
    return Ref<engine::anim::RuntimeController>(engine::anim::Controller::FromJson(json, name));
}

class CharacterTest : public test::EngineTest {
protected:
    // A character object: Root (mirrored) > Animator (with FSM and handler) > three sprites.
    Ref<Character> Make(const char* controller = kSimple) {
        Ref<SceneObject> obj = SceneObject::Create("Hero");
        Ref<SceneObject> root = SceneObject::Create("Root");
        root->GetTransform().SetParent(&obj->GetTransform(), false);
        root->GetTransform().SetLocalScale({1, 1, 1});
        Ref<SceneObject> anim = SceneObject::Create("Animator");
        anim->GetTransform().SetParent(&root->GetTransform(), false);
        auto animator = anim->AddComponent<engine::anim::Animator>();
        animator->SetController(Controller(controller));
        auto fsm = anim->AddComponent<FSM>();
        auto handler = anim->AddComponent<AnimationEventHandler>();
        handler->m_Animator = animator;
        // The gaps of 2 and 4 are uneven and the last part is inactive, so a drawing order change
        // that evens out gaps or skips hidden parts shows up.
        for (int order : {3, 5, 9}) {
            Ref<SceneObject> part = SceneObject::Create("Part" + std::to_string(order));
            part->GetTransform().SetParent(&anim->GetTransform(), false);
            part->AddComponent<engine::SpriteRenderer>()->SetSortingOrder(order);
            if (order == 9) part->SetActive(false);
        }
        // The object is off while Character is added and its fields are filled in, so that its
        // activation finds the animator, root, handler and mirror already there.
        obj->SetActive(false);
        auto c = obj->AddComponent<Character>();
        c->Animator = animator;
        c->m_Root = Ref<engine::Transform>(&root->GetTransform());
        c->AnimationEventHandler = handler;
        c->StateViewer = fsm;
        obj->SetActive(true);
        return c;
    }
};

// SetTarget alone turns the character, with no Play and no frame. A target to the right gives
// direction -1 and a negative root x. Only the sign of x changes, so the sizes 2, 3 and 4 must
// survive every turn.
TEST_F(CharacterTest, FacingFollowsTheTargetSideAndKeepsZ) {
    auto c = Make();
    c->m_Root->SetLocalScale({2, 3, 4});
    struct Case {
        float x;
        int direction;
        float rootX;
    };
    // From x 0: 5 turns, 3 does not, -3 turns back, 0 never turns.
    for (const Case& k : {Case{5, -1, -2}, Case{3, -1, -2}, Case{-3, 1, 2}, Case{0, 1, 2}}) {
        c->SetTarget(Vector2{k.x, 0});
        EXPECT_EQ(c->Direction(), k.direction) << "target x " << k.x;
        EXPECT_EQ(c->m_Root->LocalScale(), (Vector3{k.rootX, 3, 4})) << "target x " << k.x;
    }
}

TEST_F(CharacterTest, WalksAtItsSpeedAndCompletesOnArrival) {
    auto c = Make();
    int done = 0;
    // One unit at speed 2 takes half a second, so the character is halfway, at 0.5, after 0.25 s.
    c->SetMoveSpeed(2).SetTarget(Vector2{1, 0}).Play();
    // Setting the completion after Play is in time, because arrival is noticed in a later frame
    // and not inside Play.
    c->OnComplete([&] { ++done; });
    EXPECT_TRUE(c->Animator->GetBool("Walk"));
    RunFor(0.25f);
    EXPECT_NEAR(c->GetTransform().Position().x, 0.5f, 0.05f);
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(RunUntil([&] { return done > 0; }, 1));
    EXPECT_FALSE(c->IsPlay);
    EXPECT_FALSE(c->Animator->GetBool("Walk"));
    // The tolerance is smaller than one frame's step of 2 / 60 = 0.033, so overshooting by a full
    // frame would fail.
    EXPECT_NEAR(c->GetTransform().Position().x, 1, 0.01f);
    RunFor(0.5f);
    EXPECT_EQ(done, 1) << "a completion that did not re-arm is dropped";
}

TEST_F(CharacterTest, SpeedZeroNeverArrivesAndNoTargetCompletesNextFrame) {
    auto c = Make();
    int done = 0;
    c->OnComplete([&] { ++done; });
    // No speed is set, so the character keeps the one it was built with and stays under way to a
    // target 3 units off.
    c->SetTarget(Vector2{3, 0}).Play();
    RunFor(2);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(c->IsMove);

    c->Stop();
    RunFor(0.2f);
    EXPECT_EQ(done, 0) << "Stop neither runs nor drops the completion";
    // Stop has also dropped the target: this Play completes on the next frame, where a walk to the
    // old target would go on without end. It is the completion set at the top that runs.
    c->Play();
    Step();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(c->IsPlay);
}

// The callback sets its successor while it is itself running, so the finished one has to leave its
// slot without taking the new one along. Clearing the slot after the call would lose "second". The
// third Play finds nothing to call, since "second" sets no successor.
TEST_F(CharacterTest, ACompletionThatRearmsStaysForTheNext) {
    auto c = Make();
    std::vector<std::string> calls;
    c->OnComplete([&] {
        calls.push_back("first");
        c->OnComplete([&] { calls.push_back("second"); });
    });
    c->Play();
    Step();
    c->Play();
    Step();
    c->Play();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(CharacterTest, PathIsWalkedFromTheCallersListWithTurnsAtEachPoint) {
    auto c = Make();
    c->SetMoveSpeed(10);
    // The list is shared with the character, which takes points off it as they are reached. The
    // test reads its size to see how far the walk has come. The whole way is 1 + 3 + 1 = 5 units,
    // half a second at speed 10.
    auto path = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{-1, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    c->SetPath(path).Play();
    EXPECT_EQ(c->Direction(), 1) << "no turn before the first point";
    ASSERT_TRUE(RunUntil([&] { return path->size() == 2; }, 1));
    // The way to the second point leads right, from -1 to 2, and right is -1 by the facing rule.
    EXPECT_EQ(c->Direction(), -1) << "turned toward the second point";
    ASSERT_TRUE(RunUntil([&] { return !c->IsPlay; }, 2));
    EXPECT_TRUE(path->empty());
    EXPECT_NEAR(c->GetTransform().Position().y, 1, 0.01f);
    EXPECT_FALSE(c->Animator->GetBool("Walk"));
    // An empty path has no first point to head for, so it is refused at once instead of completing
    // like a missing target.
    EXPECT_THROW(c->SetPath(std::vector<Vector3>{}), engine::ArgumentOutOfRangeException);
}

TEST_F(CharacterTest, FollowKeepsWalkingAndSwitchesTheMoveAnimationWithDistance) {
    auto c = Make();
    Ref<SceneObject> lead = SceneObject::Create("Lead");
    lead->GetTransform().SetPosition({1, 0, 0});
    c->SetMoveSpeed(5).SetFollow(lead->GetTransform()).Play();
    // Close to the leader the walk animation goes off while the character goes on playing. This is
    // what tells following from walking to a target.
    ASSERT_TRUE(RunUntil([&] { return !c->Animator->GetBool("Walk"); }, 2));
    lead->GetTransform().SetPosition({-2, 0, 0});
    // One frame is enough to notice that the leader has moved off to the left, switch the
    // animation back on and turn.
    Step();
    EXPECT_TRUE(c->Animator->GetBool("Walk"));
    EXPECT_EQ(c->Direction(), 1);
    // The leader is about 3 units away, some 0.6 s at speed 5, so the character has caught up
    // again before the check and still does not complete.
    RunFor(1);
    EXPECT_TRUE(c->IsPlay) << "following never completes";
}

TEST_F(CharacterTest, OrderInLayerShiftsEveryPartKeepingGaps) {
    auto c = Make();
    auto orders = [&] {
        std::vector<int> out;
        // The argument true includes inactive children, so the hidden part is listed and must have
        // been shifted too.
        for (auto& r : c->GetSceneObject().GetComponentsInChildren<engine::SpriteRenderer>(true))
            out.push_back(r->SortingOrder());
        return out;
    };
    // By default the lowest part takes the number: 3 becomes 10, so all move up by 7.
    c->SetOrderInLayer(10);
    EXPECT_EQ(orders(), (std::vector<int>{10, 12, 16}));
    // With Max the highest part takes it, counted from the present orders: 16 becomes 10, so all
    // move down by 6.
    c->SetOrderInLayer(10, Character::LayerDirection::Max);
    EXPECT_EQ(orders(), (std::vector<int>{4, 6, 10}));
}

TEST_F(CharacterTest, SkinKeepsMatchingBoolsAndResetsTheRest) {
    auto c = Make();
    // Against the first controller, Sleep has the same kind and default, Mode is an integer with
    // another default, Walk is a bool with another default, and WalkSpeed is absent.
    const char* other = R"({"parameters": [{"name": "Sleep", "kind": "Bool"}, {"name": "Mode", "kind": "Int", "default": 7},
                                           {"name": "Walk", "kind": "Bool", "default": true}],
                           "clips": [{"name": "Idle", "length": 1}],
                           "stateMachine": {"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}]}})";
    c->Skins.push_back(Controller(other, "Other"));
    c->Animator->SetBool("Sleep", true);
    c->Animator->SetInteger("Mode", 1);
    // Sleep is carried over as true. Mode was set to 1 but integers are not carried, so it starts
    // at the new controller's 7.
    c->SetSkin(0);
    EXPECT_TRUE(c->Animator->GetBool("Sleep"));
    EXPECT_EQ(c->Animator->GetInteger("Mode"), 7);
    EXPECT_TRUE(c->Animator->GetBool("Walk")) << "a bool of another default starts from its own";
    // An index of -1 brings back the controller the character was built with. Sleep is carried
    // again, while Mode starts from 4 and not from the 1 set earlier.
    c->SetSkin(-1);
    EXPECT_TRUE(c->Animator->GetBool("Sleep"));
    EXPECT_EQ(c->Animator->GetInteger("Mode"), 4);
    // There is one costume, so 0 is the last valid index.
    EXPECT_THROW(c->SetSkin(1), engine::IndexOutOfRangeException);

    c->Animator->SetBool("Sleep", true);
    c->Animator->SetFloat("WalkSpeed", 3);
    // Puts parameters back to the controller's defaults, whatever their kind: the bool to false
    // and the float from 3 to 1.
    c->ClearStateMachine();
    EXPECT_FALSE(c->Animator->GetBool("Sleep"));
    EXPECT_EQ(c->Animator->GetFloat("WalkSpeed"), 1);
}

TEST_F(CharacterTest, MirrorFollowsAnimatorStatesWithTheirEnum) {
    auto c = Make();
    FSM& fsm = *c->StateViewer;
    // No frame has run yet, so no state has been entered. The answer then depends on the enum
    // asked for: None for TibbyState, but Idle for FatherState.
    EXPECT_EQ(fsm.GetState<Enums::TibbyState>(), Enums::TibbyState::None);
    EXPECT_EQ(fsm.GetState<Enums::FatherState>(), Enums::FatherState::Idle);
    EXPECT_THROW(fsm.SetNextState(typeid(Enums::TibbyState), Enums::TibbyState::Walk), engine::ArgumentException);
    StepFrames(2);
    EXPECT_EQ(fsm.GetState<Enums::TibbyState>(), Enums::TibbyState::Idle);
    fsm.SetNextState(typeid(void), Enums::TibbyState::Walk);
    EXPECT_EQ(fsm.GetNextState<Enums::TibbyState>(), Enums::TibbyState::Walk);
    // The mirror holds TibbyState values by now, and a pending state from another enum is refused
    // rather than converted.
    EXPECT_THROW(fsm.SetNextState(typeid(void), Enums::MomState::Walk), engine::InvalidCastException);

    int changes = 0;
    // Added after Idle was entered, so the count of 1 below stands for the change to Walk alone.
    fsm.OnStateChanged.AddListener([&] { ++changes; });
    // SetTarget without Play is enough to raise the Walk bool, and two frames later the state has
    // been entered. The pending Walk set above is used up by this.
    c->SetTarget(Vector2{4, 0});
    StepFrames(2);
    EXPECT_EQ(fsm.GetState<Enums::TibbyState>(), Enums::TibbyState::Walk);
    EXPECT_EQ(fsm.GetPrevState<Enums::TibbyState>(), Enums::TibbyState::Idle);
    EXPECT_EQ(fsm.GetNextState<Enums::TibbyState>(), Enums::TibbyState::None) << "entering the pending state clears it";
    EXPECT_EQ(fsm.GetState<Enums::MomState>(), Enums::MomState::None) << "asked with another enum";
    EXPECT_EQ(changes, 1);
}

// Each handler routes its own animator's clips, so a second character with
// other clips is heard too (a run-wide rewrite flag once missed it).
TEST_F(CharacterTest, ClipEventsOfTwoCharactersReachTheirOwnHandlers) {
    // Builds a controller with one looping state whose clip fires "footstep" at 0.25 s of every
    // 0.5 s. Only the clip's name varies, which gives the two characters separate clips with the
    // same event.
    auto clipped = [](const char* name) {
        return std::string(R"({"parameters": [], "clips": [{"name": ")") + name +
               R"(", "length": 0.5, "loop": true, "events": [{"time": 0.25, "functionName": "Step", "stringParameter": "footstep"}]}],
               "stateMachine": {"defaultState": "A", "states": [{"name": "A", "clip": ")" + name + R"("}]}})";
    };
    const std::string a = clipped("WalkA"), b = clipped("WalkB");
    auto first = Make(a.c_str());
    auto second = Make(b.c_str());
    int heardFirst = 0, heardSecond = 0;
    // The init capture `counter = counter` is needed because C++17 does not let a lambda capture a
    // structured binding directly.
    for (auto [c, counter] : {std::pair{first, &heardFirst}, std::pair{second, &heardSecond}}) {
        // Adding a name that is already taken throws, so an existing action is removed first.
        c->AnimationEventHandler->RemoveEvent("footstep");
        c->AnimationEventHandler->AddEvent("footstep", [counter = counter] { ++*counter; });
    }
    // The events fall at 0.25 and 0.75 s, and the next would come at 1.25 s. Hearing the other
    // character's clip as well would give 4.
    RunFor(1.1f);
    EXPECT_EQ(heardFirst, 2);
    EXPECT_EQ(heardSecond, 2);
}

TEST_F(CharacterTest, HandlerRunsPersistentBeforeOneShotActions) {
    auto c = Make();
    AnimationEventHandler& h = *c->AnimationEventHandler;
    std::vector<std::string> calls;
    h.AddEvent("Step", [&] { calls.push_back("A"); });
    // A one-shot may share its name with a persistent action, although a second persistent one
    // throws. It then waits: two events run A twice and leave B untouched.
    h.AddEventOnceExecution("Step", [&] { calls.push_back("B"); });
    EXPECT_THROW(h.AddEvent("Step", [] {}), engine::ArgumentException);
    h.EventHandler("Step");
    h.EventHandler("Step");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "A"}));
    h.RemoveEvent("Step");
    // The one-shot B is still waiting here, so this query looks at persistent actions alone.
    EXPECT_FALSE(h.HasEventWithKey("Step"));
    // With A gone the first of these events runs B and uses it up. The second finds nothing, and
    // an event without an action is simply ignored.
    h.EventHandler("Step");
    h.EventHandler("Step");
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "A", "B"}));

    // A one-shot that sets a new one-shot for its own name loses it.
    h.AddEventOnceExecution("Hop", [&] {
        calls.push_back("hop");
        h.AddEventOnceExecution("Hop", [&] { calls.push_back("lost"); });
    });
    // The one-shot is removed after it has run, and the removal goes by name, so it takes the
    // newly set one with it. A character's OnComplete behaves the other way round and keeps the
    // new one.
    h.EventHandler("Hop");
    h.EventHandler("Hop");
    EXPECT_EQ(calls.back(), "hop");
}

// ---- the family from the shipped templates ----

Ref<SceneObject> Place(const std::string& path) {
    auto t = engine::Resources::Load<engine::Template>(path);
    if (!t) return {};
    return engine::Instantiate(*t);
}

TEST_F(CharacterTest, EveryMemberTemplateBuildsAWiredCharacter) {
    struct Member {
        const char* path;
        // A function and not a pointer, because the static is filled in when the template is
        // instantiated, which happens after this table is built.
        std::function<Character*()> instance;
    };
    const Member members[] = {
        {"Characters/TibbyStar", [] { return Characters::TibbyStar::instance.Get(); }},
        {"Characters/Zinnie", [] { return Characters::Zinnie::instance.Get(); }},
        {"Characters/Mother", [] { return Characters::Mother::instance.Get(); }},
        {"Characters/Dad", [] { return Characters::Dad::Instance.Get(); }},
        {"Characters/GrandMa", [] { return Characters::GrandMa::instance.Get(); }},
        {"Characters/GrandPa", [] { return Characters::GrandPa::instance.Get(); }},
    };
    for (const Member& m : members) {
        auto obj = Place(m.path);
        ASSERT_TRUE(obj) << m.path;
        Character* c = m.instance();
        ASSERT_NE(c, nullptr) << m.path;
        // The static must lead to the object just placed, with the character on its top object and
        // not on a child.
        EXPECT_EQ(&c->GetSceneObject(), obj.Get()) << m.path;
        EXPECT_TRUE(c->Animator && c->m_Root && c->AnimationEventHandler && c->StateViewer) << m.path;
        for (auto limb : {Character::Limbs::RightHand, Character::Limbs::LeftHand, Character::Limbs::ToyLimb1,
                          Character::Limbs::RightLeg, Character::Limbs::LeftLeg}) {
            EXPECT_TRUE(c->GetLimb(limb)) << m.path;
            EXPECT_TRUE(c->GetSpriteRenderer(limb)) << m.path;
        }
        EXPECT_TRUE(c->AnimationEventHandler->HasEventWithKey("footstep")) << m.path;
        EXPECT_TRUE(c->Skins.empty()) << m.path;
    }
    // All six stand in the scene together by now. After two frames their mirrors must have entered
    // a state of their own enum, which is checked for the first and the last.
    StepFrames(2);
    EXPECT_EQ(Characters::TibbyStar::instance->StateViewer->GetState<Enums::TibbyState>(), Enums::TibbyState::Idle);
    EXPECT_EQ(Characters::GrandPa::instance->StateViewer->GetState<Enums::GrandPaState>(), Enums::GrandPaState::Idle);
}

TEST_F(CharacterTest, TwoMembersWalkingBothHearTheirFootsteps) {
    auto tibby = Place("Characters/TibbyStar");
    auto dad = Place("Characters/Dad");
    ASSERT_TRUE(tibby && dad);
    int steps[2] = {0, 0};
    Character* members[2] = {Characters::TibbyStar::instance.Get(), Characters::Dad::Instance.Get()};
    for (int i = 0; i < 2; ++i) {
        for (const char* name : {"Footsteps_Right", "Footsteps_Left"}) {
            // The templates may come with actions of their own under these names, and adding a
            // second one would throw. Both feet count into the same number.
            members[i]->AnimationEventHandler->RemoveEvent(name);
            members[i]->AnimationEventHandler->AddEvent(name, [&steps, i] { ++steps[i]; });
        }
    }
    dad->GetTransform().SetPosition({3, 0, 0});
    // Both targets are far enough away that the characters are still walking when the second is
    // over, as the state check at the end confirms.
    members[0]->SetTarget(Vector2{-50, 0}).Play();
    members[1]->SetTarget(Vector2{-50, 0}).Play();
    RunFor(1.0f);
    EXPECT_GE(steps[0], 2);
    EXPECT_GE(steps[1], 2);
    EXPECT_EQ(members[0]->StateViewer->GetState<Enums::TibbyState>(), Enums::TibbyState::Walk);
}

TEST_F(CharacterTest, BowKeepsItsOwnFacingAndComesBack) {
    auto obj = Place("Characters/TibbyStar");
    ASSERT_TRUE(obj);
    auto& tibby = *Characters::TibbyStar::instance;
    engine::Transform& handler = tibby.m_Bow.Handler->GetTransform();
    // A known starting place with a depth other than 0, so that the change of z on turning is
    // visible.
    handler.SetLocalPosition({0.35f, 1.85f, 0.5f});
    const Vector3 bowScale = tibby.m_Bow.Picture->GetTransform().LocalScale();
    // Turning mirrors the holder's x and sets its depth to 0. The picture's x scale is mirrored as
    // well.
    tibby.FlipCharacter();
    EXPECT_EQ(handler.LocalPosition(), (Vector3{-0.35f, 1.85f, 0}));
    EXPECT_EQ(tibby.m_Bow.Picture->GetTransform().LocalScale().x, -bowScale.x);
    // The second turn has to restore the depth of 0.5 too, which can't be had by negating the 0 it
    // was given.
    tibby.FlipCharacter();
    EXPECT_EQ(handler.LocalPosition(), (Vector3{0.35f, 1.85f, 0.5f}));
    EXPECT_EQ(tibby.m_Bow.Picture->GetTransform().LocalScale(), bowScale);
}

TEST_F(CharacterTest, GuardedVerbsLookAtTheirParameters) {
    Place("Characters/TibbyStar");
    auto& tibby = *Characters::TibbyStar::instance;
    StepFrames(2);
    tibby.StandingPlay(2);
    // Refused, because StandingPlay(2) has left its number in the animator. Reaction checks that
    // before it acts, so the state does not change even with two frames to do so.
    tibby.Reaction();
    StepFrames(2);
    EXPECT_NE(tibby.StateViewer->GetState<Enums::TibbyState>(), Enums::TibbyState::Reaction);
    // Clearing the number is all it takes for the same call to go through.
    tibby.ClearPlayID();
    tibby.Reaction();
    StepFrames(2);
    EXPECT_EQ(tibby.StateViewer->GetState<Enums::TibbyState>(), Enums::TibbyState::Reaction);

    Place("Characters/Dad");
    auto& dad = *Characters::Dad::Instance;
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 200; ++i) {
        // Punch picks its variant at random and writes it to the animator at once, so no frame is
        // needed between draws.
        dad.Punch();
        const int v = dad.Animator->GetInteger("Punch");
        // An assertion and not an expectation, because v is used as an index on the next line.
        ASSERT_TRUE(v == 0 || v == 1) << v;
        ++seen[v];
    }
    // A fair pick gives about 100 of each in 200 draws with a standard deviation near 7, so 60 is
    // more than five deviations off and chance alone will hardly fail the test.
    EXPECT_GT(seen[0], 60);
    EXPECT_GT(seen[1], 60);
}

}  // namespace
