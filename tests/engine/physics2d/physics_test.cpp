/*
 * Builds small scenes, advances them in fixed steps of 0.02 s and checks 2D physics from the
 * outside: trigger and collision callbacks, point, ray and box queries, body types and
 * repeatability. Callback tests attach a ContactLog, which writes each call as a line of text, and
 * compare the lines in order of delivery. Query tests mostly ask without stepping first, so a
 * query has to take in new colliders and moved transforms by itself. Gravity is off in the
 * fixture, and tests that need falling switch it on.
 */
#include "engine/physics2d/physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics2d/body.h"
#include "engine/physics2d/collider.h"
#include "engine/physics2d/layers.h"
#include "engine/physics2d/shape_builder.h"
#include "engine/runtime/runtime.h"
#include "tests/support/engine_test.h"

namespace {

using namespace engine;
using namespace engine::physics2d;

using Log = std::shared_ptr<std::vector<std::string>>;

// Records "<object> <callback> <other object>".
class ContactLog : public Behaviour {
public:
    // Shared, so that a test can point two components at one list. The order of calls between the
    // two objects then shows as well.
    Log log = std::make_shared<std::vector<std::string>>();
    std::function<void(const std::string&)> then;

    void OnTriggerEnter(Collider& o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Add("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Add("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        // The details are stored before Add, which may run the test's own hook.
        lastCollision = c;
        Add("CollisionEnter", *c.collider.Get());
    }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", *c.collider.Get()); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", *c.collider.Get()); }

    // Written by the enter callback alone, so it still describes the first touch after later
    // stays.
    Collision lastCollision;

private:
    void Add(const char* what, Collider& other) {
        log->push_back(GetSceneObject().Name() + " " + what + " " + other.GetSceneObject().Name());
        // The hook runs after the line is stored, so a callback that deactivates its own object is
        // still recorded.
        if (then) then(what);
    }
};

class PhysicsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        Physics::SetGravity({0, 0});
    }
    // One fixed step per frame.
    void Fixed(int n = 1) { StepFrames(n, 0.02f); }

    Ref<SceneObject> Object(const std::string& name, Vector3 position = {}) {
        auto o = SceneObject::Create(name);
        o->GetTransform().SetPosition(position);
        return o;
    }
    template <class C>
    Ref<C> With(const Ref<SceneObject>& o, std::function<void(C&)> setup = {}) {
        auto c = o->AddComponent<C>();
        // The component already sits on its object when setup runs, so setup changes a live
        // component.
        if (setup) setup(*c);
        return c;
    }
    // The default box reaches 0.5 from its centre, and the positions in the tests count on that:
    // with one box at 0 and one at -1.1 there is a gap of 0.1.
    Ref<BoxCollider> Box(const Ref<SceneObject>& o, bool trigger = false, Vector2 size = {1, 1}) {
        return With<BoxCollider>(o, [&](BoxCollider& b) {
            b.SetSize(size);
            b.SetTrigger(trigger);
        });
    }
    static std::vector<std::string> Names(const std::vector<Ref<Collider>>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h->GetSceneObject().Name());
        return out;
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits) out.push_back(h.collider->GetSceneObject().Name());
        return out;
    }
};

// ---- triggers ----

enum class Mover { Dynamic, Kinematic, Static, None };
enum class Trigger { Mover, Other, Both };
enum class Move { Transform, Velocity };

// One row of the matrix: the kind of body on the moving object A, which of the two colliders is a
// trigger, and whether A moves by its transform or by velocity. B never gets a body.
struct TriggerCase {
    Mover mover;
    Trigger trigger;
    Move move;
    bool expected;
};

class TriggerMatrix : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerMatrix, EnterStayExitPerStep) {
    const TriggerCase& tc = GetParam();
    // A's right edge is at -0.6 and B's left edge at -0.5, so they start apart. At -0.9 they
    // overlap by 0.1.
    auto a = Object("A", {-1.1f, 0, 0});
    auto b = Object("B");
    if (tc.mover != Mover::None)
        With<Body>(a, [&](Body& body) {
            body.SetType(tc.mover == Mover::Dynamic     ? BodyType::Dynamic
                         : tc.mover == Mover::Kinematic ? BodyType::Kinematic
                                                        : BodyType::Static);
        });
    // Each test names the one value that excludes the object, so Both makes triggers of A and B
    // alike.
    Box(a, tc.trigger != Trigger::Other);
    Box(b, tc.trigger != Trigger::Mover);
    auto logA = With<ContactLog>(a);
    auto logB = With<ContactLog>(b);
    // With one list for both objects, the expected order also says that A hears of each event
    // before B.
    logB->log = logA->log;
    Fixed();
    ASSERT_TRUE(logA->log->empty());

    auto go = [&](float x, float v) {
        if (tc.move == Move::Transform)
            a->GetTransform().SetPosition({x, 0, 0});
        else
            a->GetComponent<Body>()->SetVelocity({v, 0});
    };
    go(-0.9f, 10);  // one 0.02 s step at 10 m/s: -1.1 -> -0.9
    Fixed();
    // A stays where it is for one step, which is what produces the stay. In the velocity rows it
    // has to be stopped for that.
    go(-0.9f, 0);
    Fixed();
    go(-1.1f, -10);
    Fixed();
    Fixed();

    std::vector<std::string> want;
    if (tc.expected)
        want = {"A TriggerEnter B", "B TriggerEnter A", "A TriggerStay B",
                "B TriggerStay A",  "A TriggerExit B",  "B TriggerExit A"};
    // The whole list is compared, so a second stay or anything after the exit fails too. Rows that
    // expect nothing need an empty list.
    EXPECT_EQ(*logA->log, want);
}

// A body on the mover is enough, even a static one, and then either collider may be the trigger.
// Without any body the pair reports only if both are triggers, as the last three rows show.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerMatrix,
    ::testing::Values(TriggerCase{Mover::Dynamic, Trigger::Mover, Move::Transform, true},
                      TriggerCase{Mover::Dynamic, Trigger::Other, Move::Transform, true},
                      TriggerCase{Mover::Dynamic, Trigger::Both, Move::Velocity, true},
                      TriggerCase{Mover::Dynamic, Trigger::Other, Move::Velocity, true},
                      TriggerCase{Mover::Kinematic, Trigger::Mover, Move::Transform, true},
                      TriggerCase{Mover::Kinematic, Trigger::Other, Move::Velocity, true},
                      TriggerCase{Mover::Kinematic, Trigger::Both, Move::Velocity, true},
                      TriggerCase{Mover::Static, Trigger::Mover, Move::Transform, true},
                      TriggerCase{Mover::Static, Trigger::Other, Move::Transform, true},
                      TriggerCase{Mover::None, Trigger::Both, Move::Transform, true},
                      TriggerCase{Mover::None, Trigger::Mover, Move::Transform, false},
                      TriggerCase{Mover::None, Trigger::Other, Move::Transform, false}));

TEST_F(PhysicsTest, CollisionCallbacksCarryContactsAndFirstTouchVelocity) {
    auto ground = Object("Ground", {0, -1, 0});
    Box(ground, false, {10, 1});
    // The ground's top is at -0.5 and the ball's lowest point at -0.4. At 5 m/s the ball covers
    // that 0.1 in a single step, so three steps are enough for the contact.
    auto ball = Object("Ball", {0, 0.1f, 0});
    With<Body>(ball)->SetVelocity({0, -5});
    With<CircleCollider>(ball, [](CircleCollider& c) { c.SetRadius(0.5f); });
    auto log = With<ContactLog>(ball);
    Fixed(3);
    ASSERT_FALSE(log->log->empty());
    EXPECT_EQ(log->log->front(), "Ball CollisionEnter Ground");
    const Collision& c = log->lastCollision;
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-4f);  // from the ground towards the ball
    // The speed is the one at impact, close to -5. Read after the contact had stopped the ball, it
    // would be near 0.
    EXPECT_LT(c.relativeVelocity.y, -4.0f);
    // The ground has a collider but no Body, so the collision names no body.
    EXPECT_FALSE(c.body.IsSet());
}

TEST_F(PhysicsTest, DeliveryRunsExitsThenEntersThenStays) {
    auto a = Object("A");
    With<Body>(a)->SetType(BodyType::Kinematic);
    Box(a, true);
    auto left = Object("Left", {-0.8f, 0, 0});
    Box(left);
    auto wide = Object("Wide");
    Box(wide, false, {5, 5});
    auto right = Object("Right", {1.5f, 0, 0});
    Box(right);
    auto log = With<ContactLog>(a);
    Fixed();
    // Drops the enters for Left and Wide from the first step.
    log->log->clear();
    // A now spans 0.5 to 1.5. Left ends at -0.3 and is left behind, Right begins at 1 and is new,
    // and Wide reaches from -2.5 to 2.5 and still overlaps. One step thus yields an exit, an enter
    // and a stay.
    a->GetTransform().SetPosition({1, 0, 0});
    Fixed();
    EXPECT_EQ(*log->log,
              (std::vector<std::string>{"A TriggerExit Left", "A TriggerEnter Right", "A TriggerStay Wide"}));
}

// A collider leaving the world ends its pairs: the other side gets the exit, the leaving side nothing.
struct LeaveCase {
    const char* name;
    // Takes the object out of the world in one particular way. It is called between two steps,
    // outside any callback.
    std::function<void(SceneObject&)> leave;
};

class LeaveWorld : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveWorld, OtherSideGetsExit) {
    auto a = Object("A");
    With<Body>(a)->SetType(BodyType::Kinematic);
    Box(a, true);
    auto b = Object("B");
    Box(b);
    auto logA = With<ContactLog>(a);
    auto logB = With<ContactLog>(b);
    logB->log = logA->log;
    Fixed();
    // One enter per side. The pair has to exist before B leaves, or there would be no exit to
    // expect.
    ASSERT_EQ(logA->log->size(), 2u);
    logA->log->clear();
    GetParam().leave(*b);
    Fixed();
    EXPECT_EQ(*logA->log, std::vector<std::string>{"A TriggerExit B"});
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LeaveWorld,
    ::testing::Values(LeaveCase{"Deactivated", [](SceneObject& o) { o.SetActive(false); }},
                      LeaveCase{"ColliderDisabled",
                                [](SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
                      LeaveCase{"Destroyed", [](SceneObject& o) { Destroy(o); }},
                      LeaveCase{"ScaledToZero",
                                [](SceneObject& o) {
                                    // One zero axis is enough to take the collider out, although
                                    // object and component both stay enabled.
                                    o.GetTransform().SetLocalScale({0, 1, 1});
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DeactivatingInsideOwnCallbackDropsTheRest) {
    auto a = Object("A");
    With<Body>(a)->SetType(BodyType::Kinematic);
    Box(a, true);
    auto b = Object("B");
    Box(b);
    auto c = Object("C");
    Box(c);
    auto logA = With<ContactLog>(a);
    // Runs inside A's first callback, right after its line is stored, so A is already inactive
    // when delivery goes on to the next pair.
    logA->then = [&](const std::string&) { a->SetActive(false); };
    auto logB = With<ContactLog>(b);
    logB->log = logA->log;
    Fixed();
    Fixed();
    // A's enter with B ran first and deactivated A: no enter with C for A, no enter from A for B/C
    // once A is gone; B then gets its exit at the next delivery.
    EXPECT_EQ(logA->log->front(), "A TriggerEnter B");
    EXPECT_EQ(std::count(logA->log->begin(), logA->log->end(), "A TriggerEnter C"), 0);
    EXPECT_EQ(logA->log->back(), "B TriggerExit A");
}

TEST_F(PhysicsTest, IgnoredLayerPairsGetNoContacts) {
    // The same scene is built twice in one runtime, so the second round also shows that the
    // setting can change while the world exists.
    for (bool ignored : {false, true}) {
        Physics::SetLayerPairIgnored(8, 9, ignored);
        auto ground = Object("Ground", {0, -1, 0});
        ground->SetLayer(9);
        Box(ground, false, {10, 1});
        auto zone = Object("Zone", {0, -1, 0});
        zone->SetLayer(9);
        Box(zone, true, {10, 1});
        auto ball = Object("Ball", {0, 0.2f, 0});
        ball->SetLayer(8);
        With<Body>(ball)->SetVelocity({0, -10});
        With<CircleCollider>(ball);
        auto log = With<ContactLog>(ball);
        // Ten steps at 10 m/s cover 2 units. With nothing in the way the ball goes from 0.2 to
        // -1.8, past the -1 checked below; otherwise the ground's top at -0.5 holds it.
        Fixed(10);
        bool collided = std::count(log->log->begin(), log->log->end(), "Ball CollisionEnter Ground") == 1;
        bool triggered = std::count(log->log->begin(), log->log->end(), "Ball TriggerEnter Zone") == 1;
        EXPECT_EQ(collided, !ignored);
        EXPECT_EQ(triggered, !ignored);
        EXPECT_EQ(ball->GetTransform().Position().y < -1.0f, ignored) << "falls through only when ignored";
        // The objects must be gone before the next round builds its own at the same places.
        DestroyImmediate(*ground);
        DestroyImmediate(*zone);
        DestroyImmediate(*ball);
    }
    // Layers run from 0 to 31, so 32 is the first index refused.
    EXPECT_THROW(Physics::SetLayerPairIgnored(0, 32), ArgumentOutOfRangeException);
}

// ---- queries ----

TEST_F(PhysicsTest, PointQueryOrdersByZThenCreation) {
    auto back = Object("Back", {0, 0, 1});
    Box(back);
    auto first = Object("First", {0, 0, -1});
    Box(first, true);
    auto second = Object("Second", {0, 0, -1});
    Box(second);
    // Its z of -5 would put it first, but its layer keeps it out of queries that name no layers.
    auto hidden = Object("Hidden", {0, 0, -5});
    hidden->SetLayer(Layers::Index("Ignore Raycast"));
    Box(hidden);
    // Lower z comes first. First and Second share z -1, so the one created earlier leads, and Back
    // at z 1 is last.
    EXPECT_EQ(Names(Physics::OverlapPointAll({0.2f, 0.2f})),
              (std::vector<std::string>{"First", "Second", "Back"}));
    EXPECT_EQ(Physics::OverlapPoint({0.2f, 0.2f})->GetSceneObject().Name(), "First");
    EXPECT_EQ(Names(Physics::PointerHits({0.2f, 0.2f})),
              (std::vector<std::string>{"First", "Second", "Back"}));
    // A zero-length ray reports in point order.
    EXPECT_EQ(Names(Physics::RaycastAll({0.2f, 0.2f}, {1, 0}, 0)),
              (std::vector<std::string>{"First", "Second", "Back"}));
    // First is the one trigger among the visible boxes, so it alone drops out.
    Physics::SetHitTriggers(false);
    EXPECT_EQ(Names(Physics::OverlapPointAll({0.2f, 0.2f})), (std::vector<std::string>{"Second", "Back"}));
    EXPECT_FALSE(Physics::OverlapPoint({5, 5}));
}

TEST_F(PhysicsTest, QuerySeesTransformMovedInTheSameFrame) {
    auto o = Object("O");
    Box(o);
    Fixed();
    o->GetTransform().SetPosition({10, 0, 0});
    // No step has run since the move, so the query itself must bring the collider up to date. The
    // old place has to be empty as well.
    EXPECT_FALSE(Physics::OverlapPoint({0, 0}));
    EXPECT_TRUE(Physics::OverlapPoint({10, 0}));
    EXPECT_TRUE(Physics::Raycast({0, 0}, {1, 0}));
}

TEST_F(PhysicsTest, ZeroScaleCollidersAreOutOfTheWorld) {
    auto parent = Object("Parent");
    auto child = Object("Child");
    child->GetTransform().SetParent(&parent->GetTransform());
    Box(child);
    EXPECT_TRUE(Physics::OverlapPoint({0, 0}));
    // The zero sits on the parent while the child's own scale stays at 1, so the combined scale is
    // what counts.
    parent->GetTransform().SetLocalScale({0, 0, 0});
    EXPECT_FALSE(Physics::OverlapPoint({0, 0}));
    EXPECT_TRUE(Physics::OverlapCircleAll({0, 0}, 2).empty());
    parent->GetTransform().SetLocalScale({-2, 1, 1});  // mirrored and stretched: back, twice as wide
    // At twice the width the box spans -1 to 1, so x 0.9 is inside. Its height is unchanged at 0.5
    // either way, so y 0.9 is outside.
    EXPECT_TRUE(Physics::OverlapPoint({0.9f, 0}));
    EXPECT_FALSE(Physics::OverlapPoint({0, 0.9f}));
}

TEST_F(PhysicsTest, RayStartingInsideHitsAtFractionZero) {
    auto inner = Object("Inner");
    With<CircleCollider>(inner, [](CircleCollider& c) { c.SetRadius(1); });
    auto far = Object("Far", {5, 0, 0});
    Box(far);
    auto hits = Physics::RaycastAll({0.25f, 0}, {1, 0});
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"Inner", "Far"}));
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].point.x, 0.25f);
    // Far's near edge is at 4.5 and the ray starts at 0.25, which leaves 4.25.
    EXPECT_NEAR(hits[1].distance, 4.25f, 0.02f);
    EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-4f);
    auto bounded = Physics::Raycast({0.25f, 0}, {1, 0}, 10);
    EXPECT_EQ(bounded.fraction, 0.0f);
    // The fraction is relative to the length passed in: 4.25 / 10 = 0.425.
    EXPECT_NEAR(Physics::RaycastAll({0.25f, 0}, {1, 0}, 10)[1].fraction, 0.425f, 0.002f);
    Physics::SetHitStartInside(false);
    EXPECT_EQ(Names(Physics::RaycastAll({0.25f, 0}, {1, 0})), std::vector<std::string>{"Far"});
    // The ray ends at 3.25, short of the edge at 4.5, and Inner no longer counts because the ray
    // starts in it.
    EXPECT_TRUE(Physics::RaycastAll({0.25f, 0}, {1, 0}, 3).empty());
}

TEST_F(PhysicsTest, BoxCastNearestFirstWithStartOverlap) {
    auto feet = Object("Feet", {1, 0.3f, 0});
    Box(feet, true, {1, 1});
    auto near = Object("Near", {0, -2, 0});
    Box(near, true, {1, 1});
    auto far = Object("Far", {-2, -5, 0});
    Box(far, true, {1, 1});
    auto aside = Object("Aside", {10, -3, 0});
    Box(aside, true);
    // The cast box spans x -2.5 to 2.5 and is 0.05 high on either side of its centre. Feet reaches
    // from y -0.2 to 0.8 and so overlaps it at the start, while Aside at x 10 is out of its path.
    auto hits = Physics::BoxCastAll({0, 0}, {5, 0.1f}, 0, {0, -1});
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"Feet", "Near", "Far"}));
    EXPECT_EQ(hits[0].distance, 0.0f);
    // An overlap at the start has no surface to report from travel: the distance is 0 and the
    // normal points up, against the downward cast.
    EXPECT_EQ(hits[0].normal.y, 1.0f);
    EXPECT_NEAR(hits[0].point.x, 0.5f, 0.02f);  // Feet's point nearest the box centre
    EXPECT_NEAR(hits[0].point.y, 0.0f, 0.02f);
    // Near's top is at -1.5, and the lower edge of the cast box starts at -0.05, so it travels
    // 1.45. Far's top at -4.5 gives 4.45 in the same way.
    EXPECT_NEAR(hits[1].distance, 1.45f, 0.03f);
    EXPECT_NEAR(hits[1].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hits[2].distance, 4.45f, 0.03f);
    EXPECT_EQ(Physics::BoxCast({0, 0}, {5, 0.1f}, 0, {0, -1}, 1).collider->GetSceneObject().Name(), "Feet");
    // A length of 3 takes in 0 and 1.45 but not 4.45.
    EXPECT_EQ(Physics::BoxCastAll({0, 0}, {5, 0.1f}, 0, {0, -1}, 3).size(), 2u);
}

TEST_F(PhysicsTest, ConcavePolygonIsSplitIntoConvexPieces) {
    // A 12-point star: concave, more than 8 vertices.
    std::vector<Vector2> star;
    for (int i = 0; i < 12; ++i) {
        // Even points are tips at radius 2, odd ones notches at radius 1, 30 degrees apart and
        // counter-clockwise.
        float r = i % 2 ? 1.0f : 2.0f, a = i * 3.14159265f / 6;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    auto pieces = DecomposePolygon(star);
    for (auto& p : pieces) {
        EXPECT_LE(p.size(), 8u);
        for (size_t i = 0; i < p.size(); ++i) {
            Vector2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
            // The cross product of three neighbouring corners is positive for a left turn. If it
            // holds all the way round, the piece bends one way as a convex counter-clockwise
            // polygon does; the small negative bound allows for rounding and straight corners.
            EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), -1e-5f);
        }
    }
    auto o = Object("Star");
    With<PolygonCollider>(o, [&](PolygonCollider& p) { p.SetPaths({star}); });
    EXPECT_TRUE(Physics::OverlapPoint({1.8f, 0}));               // in a tip
    // This is 1.2 from the centre at 30 degrees, the direction of a notch whose corner is at 1.
    EXPECT_FALSE(Physics::OverlapPoint({1.2f * 0.866f, 0.6f}));  // in the notch between tips
    EXPECT_TRUE(Physics::OverlapPoint({0, 0}));
}

// ---- bodies ----

TEST_F(PhysicsTest, KinematicSwitchKeepsVelocity) {
    Physics::SetGravity({0, -10});
    auto o = Object("O");
    auto body = With<Body>(o);
    With<CircleCollider>(o);
    body->SetVelocity({3, 0});
    Fixed(5);
    Vector2 v = body->Velocity();
    // Five steps of 0.02 s at -10 add up to -1.
    EXPECT_NEAR(v.y, -1.0f, 0.01f);
    body->SetType(BodyType::Kinematic);
    EXPECT_EQ(body->Velocity().x, v.x);
    EXPECT_EQ(body->Velocity().y, v.y);
    // A kinematic body ignores the force. It must not be saved up either, which the last check
    // would reveal once the body is dynamic again.
    body->AddForce({0, 1000});
    float y = o->GetTransform().Position().y;
    Fixed(5);
    EXPECT_EQ(body->Velocity().y, v.y);  // no gravity, no forces
    // Five steps last 0.1 s, so at constant velocity the body moves by v.y * 0.1.
    EXPECT_NEAR(o->GetTransform().Position().y, y + v.y * 0.1f, 1e-4f);
    body->SetType(BodyType::Dynamic);
    EXPECT_EQ(body->Velocity().y, v.y);
    Fixed();
    // One dynamic step adds -10 * 0.02 = -0.2 and nothing else.
    EXPECT_NEAR(body->Velocity().y, v.y - 0.2f, 0.01f);
}

TEST_F(PhysicsTest, HookAddedToATouchingPairSeesItStayThenExit) {
    auto a = Object("A");
    With<Body>(a);
    Box(a);
    auto b = Object("B", {1.005f, 0, 0});  // within contact reach, not overlapping
    Box(b);
    Fixed(2);  // touching with nobody listening
    // The pair was already touching, so the new listener gets no belated enter; its first call is
    // a stay.
    auto log = With<ContactLog>(a);
    Fixed();
    a->GetTransform().SetPosition({5, 0, 0});
    Fixed();
    EXPECT_EQ(*log->log, (std::vector<std::string>{"A CollisionStay B", "A CollisionExit B"}));
}

TEST_F(PhysicsTest, QueriesFollowWhatMovedBetweenSteps) {
    Physics::SetGravity({0, -9.81f});
    auto still = Object("Still");
    Box(still);
    auto moved = Object("Moved", {5, 0, 0});
    Box(moved);
    auto faller = Object("Faller", {0, 20, 0});
    With<Body>(faller);
    // Arm has a collider but no Body. It hangs below Faller, so it has to travel with that body.
    auto arm = Object("Arm");
    arm->GetTransform().SetParent(&faller->GetTransform(), false);
    arm->GetTransform().SetLocalPosition({3, 0, 0});
    With<CircleCollider>(arm, [](CircleCollider& c) { c.SetRadius(0.25f); });
    Fixed(5);
    // Still and Moved have no body, so a transform change between steps is all that tells physics
    // about the new place.
    moved->GetTransform().SetPosition({10, 0, 0});
    Fixed(5);
    auto nameAt = [](Vector2 p) {
        Ref<Collider> hit = Physics::OverlapPoint(p);
        return hit ? hit->GetSceneObject().Name() : std::string("none");
    };
    EXPECT_EQ(nameAt({0, 0}), "Still");
    EXPECT_EQ(nameAt({10, 0}), "Moved");
    EXPECT_EQ(nameAt({5, 0}), "none");
    const Vector3 armAt = arm->GetTransform().Position();
    // Ten steps make 0.2 s of falling, roughly 0.2 units down from 20.
    EXPECT_LT(armAt.y, 19.9f);  // fell with its body
    // Asking at the transform's position shows that collider and transform agree after the fall.
    EXPECT_EQ(nameAt({armAt.x, armAt.y}), "Arm");
}

TEST(PhysicsDeterminism, SameSceneSameTransforms) {
    // Each call builds a runtime of its own and destroys it on return, so the second run inherits
    // nothing from the first.
    auto run = [] {
        RuntimeOptions options;
        options.buildList = std::vector<std::string>{};
        Runtime runtime(options);
        runtime.Start();
        auto ground = SceneObject::Create("Ground");
        ground->GetTransform().SetPosition({0, -5, 0});
        ground->AddComponent<BoxCollider>()->SetSize({20, 1});
        std::vector<Ref<SceneObject>> items;
        for (int i = 0; i < 30; ++i) {
            auto o = SceneObject::Create("Item");
            // Five columns 0.7 apart, with a small shift so that the stacks topple and collide.
            // Item 7, for example, is at x 2 * 0.7 - 1.4 + 0.05 = 0.05 and y 4.2.
            o->GetTransform().SetPosition({(i % 5) * 0.7f - 1.4f + (i % 3) * 0.05f, i * 0.6f, 0});
            o->GetTransform().SetEulerAngles({0, 0, i * 7.0f});
            o->AddComponent<Body>();
            if (i % 2)
                o->AddComponent<CircleCollider>()->SetRadius(0.3f);
            else
                o->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f});
            items.push_back(o);
        }
        runtime.StepFrames(150, 0.02f);
        std::vector<float> out;
        for (auto& o : items) {
            Vector3 p = o->GetTransform().Position();
            out.insert(out.end(), {p.x, p.y, o->GetTransform().EulerAngles().z});
        }
        return out;
    };
    auto first = run();
    auto second = run();
    // The floats are compared exactly, without tolerance: x, y and angle of 30 items after 3
    // seconds of simulation.
    EXPECT_EQ(first, second);
    EXPECT_LT(first[1], 10.0f);  // things fell
}

}  // namespace
