/*
 * Checks the item animations: taking, putting down, showing and punching. Each test starts an
 * animation, runs the clock past its end and compares the final scale, position and parent.
 * Particle requests go to a recorder in the fixture instead of a real effect.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/frame/items.h"
#include "game/frame/transform_utils.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// One recorded particle request. An empty order means that the caller gave none.
struct Burst {
    Vector3 at;
    float delay;
    std::optional<int> order;
};

class TransformUtilsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TransformUtils::SetParticlePlayer(
            [this](Vector3 at, float delay, std::optional<int> order) { bursts.push_back({at, delay, order}); });
    }
    // The step lets the new component start first. StartScale is written after it, so the value
    // the tests rely on is the one given here.
    Ref<ActionItemBase> Item(Vector3 scale, Vector3 at = {}) {
        auto o = SceneObject::Create("Item");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(scale);
        auto item = o->AddComponent<ActionItemBase>();
        Step();
        item->StartScale = scale;
        return item;
    }
    Ref<SceneObject> Hand(float worldScale) {
        auto o = SceneObject::Create("Hand");
        o->GetTransform().SetPosition({5, 1, 0});
        o->GetTransform().SetLocalScale({worldScale, worldScale, worldScale});
        return o;
    }
    std::vector<Burst> bursts;
};

TEST_F(TransformUtilsTest, TakeItemShrinksToHalfThenHides) {
    auto item = Item({2, 2, 1}, {1, 2, 0});
    TransformUtils::TakeItem(*item, 0.5f, false, 0, 0);
    RunFor(0.55f);
    // The target is uniform and taken from x: half of 2 is 1 on the three axes, so z stays at 1
    // and isn't halved.
    ExpectNear(item->GetTransform().LocalScale(), {1, 1, 1});
    EXPECT_FALSE(item->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(bursts.empty());

    auto other = Item({1, 1, 1}, {3, 4, 0});
    TransformUtils::TakeItem(*other, 0.5f, true, 0.2f, 7);
    // Checked without running a frame, because the burst is requested inside the call, with its
    // delay passed along.
    ASSERT_EQ(bursts.size(), 1u);
    ExpectNear(bursts[0].at, {3, 4, 0});
    EXPECT_FLOAT_EQ(bursts[0].delay, 0.2f);
    EXPECT_EQ(bursts[0].order, 7);
}

TEST_F(TransformUtilsTest, PutItemToPosLeavesTheHandAtHalfItsWorldSize) {
    auto hand = Hand(0.5f);
    auto item = Item({1, 1, 1});
    item->GetTransform().SetParent(&hand->GetTransform(), true);
    // Keeping a world size of 1 under a hand scaled 0.5 needs a local scale of 2.
    ExpectNear(item->GetTransform().LocalScale(), {2, 2, 2});
    TransformUtils::PutItemToPos(*item, {-3, 2, 0}, {0, 0, 90}, 0.4f, true, 0.1f);
    RunFor(0.3f);
    // At 0.3 s of 0.4 s the item is still the hand's child; it is detached when the move ends. Its
    // world size is then half the hand's 0.5, which is 0.25.
    EXPECT_TRUE(item->GetTransform().Parent() != nullptr);
    RunFor(0.2f);
    EXPECT_TRUE(item->GetTransform().Parent() == nullptr);
    ExpectNear(item->GetTransform().LossyScale(), {0.25f, 0.25f, 0.25f});
    ExpectNear(item->GetTransform().Position(), {-3, 2, 0});
    EXPECT_NEAR(item->GetTransform().EulerAngles().z, 90, 1e-3f);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_FALSE(bursts[0].order.has_value());
    ExpectNear(bursts[0].at, {-3, 2, 0});
}

TEST_F(TransformUtilsTest, ShowInPosAndInLimbReachTheirSizes) {
    auto item = Item({1, 2, 1});
    TransformUtils::ShowInPos(*item, 0.25f);
    // The item jumps to 0.8 of StartScale at once, then grows to a uniform scale taken from x, so
    // y ends at 1 and not 2.
    ExpectNear(item->GetTransform().LocalScale(), {0.8f, 1.6f, 0.8f});
    RunFor(0.3f);
    ExpectNear(item->GetTransform().LocalScale(), {1, 1, 1});

    auto hand = Hand(0.5f);
    auto held = Item({1, 1, 1});
    held->GetSceneObject().SetActive(false);
    TransformUtils::ShowInLimb(*held, hand->GetTransform(), 0.2f, 1);
    EXPECT_TRUE(held->GetSceneObject().ActiveSelf());
    ExpectNear(held->GetTransform().Position(), {5, 1, 0});
    RunFor(0.25f);
    // The requested size is a world size, so it is divided by the hand's scale: 1 / 0.5 = 2.
    ExpectNear(held->GetTransform().LocalScale(), {2, 2, 2});
    ExpectNear(held->GetTransform().LossyScale(), {1, 1, 1});
}

TEST_F(TransformUtilsTest, PunchWidensFlattensAndSpringsBack) {
    auto item = Item({2, 2, 2});
    TransformUtils::PunchScale(*item, 0.5f);
    // Both start values lie beyond what is expected, so the first frame replaces them.
    float widest = 0, flattest = 10;
    // Samples 24 frames of 1/60 s, 0.4 s in all, because the peaks fall between start and end. By
    // the last frame the scale is back to 2.
    for (int i = 0; i < 24; ++i) {
        Step(1.0f / 60);
        widest = std::max(widest, item->GetTransform().LocalScale().x);
        flattest = std::min(flattest, item->GetTransform().LocalScale().y);
    }
    EXPECT_GT(widest, 2.5f);
    EXPECT_LT(flattest, 1.8f);
    ExpectNear(item->GetTransform().LocalScale(), {2, 2, 2});
}

}  // namespace
