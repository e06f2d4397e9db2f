/*
 * Checks how transforms turn local values into world values and back, first for a parent and
 * child, then under reparenting, hierarchy edits and rectangle layout. The tests build small
 * trees, write values on one object and read the result on another, so most expected numbers
 * follow from the parent's scale, rotation and position applied in that order. World values are
 * compared with a tolerance because rotations round. Much of the layout test builds on the state
 * left by its earlier steps, so their order matters.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Quat;
using engine::RectTransform;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Catches both infinity and NaN, the results of dividing by a zero scale.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using Transforms = test::EngineTest;

TEST_F(Transforms, WorldValuesComposeDownTheChain) {
    auto parent = SceneObject::Create("P");
    auto child = SceneObject::Create("C");
    Transform& p = parent->GetTransform();
    Transform& c = child->GetTransform();
    p.SetPosition({1, 2, 0});
    p.SetEulerAngles({0, 0, 90});
    p.SetLocalScale({2, 2, 2});
    // With false, the local values are kept and the world values change. The child's own scale of
    // 1 therefore becomes 2 in the world, and its angle becomes 90.
    c.SetParent(&p, false);
    c.SetLocalPosition({1, 0, 0});
    // Scale, then rotate, then move: (1, 0, 0) doubles to (2, 0, 0), turns by 90 degrees to (0, 2,
    // 0), and adding (1, 2, 0) gives (1, 4, 0).
    ExpectNear(c.Position(), {1, 4, 0}, "position");
    ExpectNear(c.LossyScale(), {2, 2, 2}, "lossy scale");
    ExpectNear(c.EulerAngles(), {0, 0, 90}, "euler");
    ExpectNear(p.InverseTransformPoint(c.Position()), {1, 0, 0}, "inverse point");
    ExpectNear(c.LocalToWorld().MultiplyPoint({0, 0, 0}), {1, 4, 0}, "matrix");
    ExpectNear(c.Right(), {0, 1, 0}, "right");

    c.SetPosition({5, 5, 3});
    ExpectNear(c.Position(), {5, 5, 3}, "world write keeps z");
    // The child's right points along world y after the turn, so y goes from 5 to 6. The step is 1,
    // not 2: the parent's scale does not stretch it.
    c.Translate({1, 0, 0});
    ExpectNear(c.Position(), {5, 6, 3}, "translate along own right");
    c.Translate({1, 0, 0}, engine::Space::World);
    ExpectNear(c.Position(), {6, 6, 3}, "translate in world");
}

TEST_F(Transforms, EulerAnglesReadBackNormalised) {
    auto o = SceneObject::Create("O");
    Transform& t = o->GetTransform();
    t.SetLocalEulerAngles({0, 0, -90});
    ExpectNear(t.LocalEulerAngles(), {0, 0, 270}, "negative");
    // Angles read back within one turn: 450 - 360 = 90, as -90 + 360 = 270 above.
    t.SetEulerAngles({0, 0, 450});
    ExpectNear(t.EulerAngles(), {0, 0, 90}, "beyond 360");
}

TEST_F(Transforms, ReparentingKeepsWorldValuesAndStaysFiniteUnderZeroScales) {
    struct Case {
        const char* name;
        Vector3 parentScale;
        Vector3 expectedLocalScale;
    };
    // The child's world scale of 1 is divided by the parent's on each axis: 1 / 2 = 0.5 and 1 / -1
    // = -1. An axis where the parent has 0 gives 0, not infinity.
    const Case cases[] = {
        {"uniform", {2, 2, 2}, {0.5f, 0.5f, 0.5f}},
        {"mirrored flat root", {-1, 1, 0}, {-1, 1, 0}},
        {"zero x", {0, 1, 1}, {0, 1, 1}},
    };
    for (auto& k : cases) {
        auto parent = SceneObject::Create("P");
        auto child = SceneObject::Create("C");
        parent->GetTransform().SetLocalScale(k.parentScale);
        parent->GetTransform().SetPosition({1, 1, 0});
        child->GetTransform().SetPosition({3, 2, 0});
        // Without a second argument, SetParent keeps the world values and works out new local
        // ones.
        child->GetTransform().SetParent(&parent->GetTransform());
        Transform& c = child->GetTransform();
        ExpectNear(c.LocalScale(), k.expectedLocalScale, k.name);
        EXPECT_TRUE(Finite(c.LocalPosition())) << k.name;
        EXPECT_TRUE(Finite(c.Position())) << k.name;
        EXPECT_TRUE(Finite(c.InverseTransformPoint({7, 7, 7}))) << k.name;
        EXPECT_TRUE(Finite(c.WorldToLocal().MultiplyPoint({1, 2, 3}))) << k.name;
        // A zero x scale flattens the children onto the parent's x of 1, so the child cannot stay
        // at 3. The mirrored case has zero in z, where the child is at 0 anyway.
        if (k.parentScale.x != 0) ExpectNear(c.Position(), {3, 2, 0}, k.name);

        // One level further down, the parent's zero scale comes from a computed local scale and
        // not from one set by hand.
        auto grandchild = SceneObject::Create("G");
        grandchild->GetTransform().SetParent(&c);
        EXPECT_TRUE(Finite(grandchild->GetTransform().LocalScale())) << k.name;
        EXPECT_TRUE(Finite(grandchild->GetTransform().LocalPosition())) << k.name;
        engine::DestroyImmediate(*parent);
    }
}

TEST_F(Transforms, HierarchyEditsAndChangeFlag) {
    auto root = SceneObject::Create("Root");
    auto a = SceneObject::Create("A");
    auto b = SceneObject::Create("B");
    Transform& r = root->GetTransform();
    a->GetTransform().SetParent(&r);
    b->GetTransform().SetParent(&r);

    // Root under its own child would form a loop, so the call is refused with an error and Root
    // keeps no parent.
    r.SetParent(&a->GetTransform());
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "cannot be parented under itself or its descendant"));
    EXPECT_EQ(r.Parent(), nullptr);

    // Sibling indexes are clamped to the valid range: -5 becomes 0 and 99 becomes 1, the last of
    // two. GetChild does not clamp and throws.
    b->GetTransform().SetSiblingIndex(-5);
    EXPECT_EQ(r.GetChild(0).GetSceneObject().Name(), "B");
    b->GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(b->GetTransform().SiblingIndex(), 1);
    EXPECT_THROW(r.GetChild(2), engine::ArgumentOutOfRangeException);

    // Earlier edits may have set the flag, so it is cleared before each check.
    a->GetTransform().SetHasChanged(false);
    r.SetLocalScale({2, 2, 2});
    EXPECT_TRUE(a->GetTransform().HasChanged()) << "an ancestor write marks descendants";
    a->GetTransform().SetHasChanged(false);
    r.Position();
    EXPECT_FALSE(a->GetTransform().HasChanged()) << "reads change nothing";

    r.DetachChildren();
    EXPECT_EQ(r.ChildCount(), 0);
    // The local scale was 1 under a parent of 2; once detached, it has to be 2 to look the same.
    ExpectNear(a->GetTransform().LocalScale(), {2, 2, 2}, "detached children keep their world scale");
}

TEST_F(Transforms, RectLayout) {
    auto canvas = SceneObject::Create("Canvas");
    auto panel = SceneObject::Create("Panel");
    RectTransform& p = *canvas->AddComponent<RectTransform>();
    RectTransform& c = *panel->AddComponent<RectTransform>();
    p.SetSizeDelta({200, 100});
    c.SetParent(&p, false);

    // Stretched with a 10-unit margin.
    c.SetAnchorMin({0, 0});
    c.SetAnchorMax({1, 1});
    c.SetSizeDelta({-20, -20});
    // The size is the parent's plus the delta: 200 - 20 = 180 and 100 - 20 = 80. The rect is
    // measured from the central pivot, so it starts at -90 and -40.
    engine::Rect rect = c.GetRect();
    EXPECT_EQ(rect.x, -90);
    EXPECT_EQ(rect.y, -40);
    EXPECT_EQ(rect.width, 180);
    EXPECT_EQ(rect.height, 80);
    ExpectNear(c.LocalPosition(), {0, 0, 0}, "stretched pivot");

    // Pinned to the top-right corner: the pivot sits at the reference point + anchored position.
    c.SetAnchorMin({1, 1});
    c.SetAnchorMax({1, 1});
    c.SetSizeDelta({40, 20});
    c.SetAnchoredPosition({-10, -10});
    // The parent's top-right corner is (100, 50) from its centre; adding (-10, -10) gives (90,
    // 40). At a width of 400 the corner moves to x = 200, which gives 190.
    ExpectNear(c.LocalPosition(), {90, 40, 0}, "top-right");
    p.SetSizeDelta({400, 100});
    ExpectNear(c.LocalPosition(), {190, 40, 0}, "follows the parent's size");

    // Offsets keep the other edge.
    engine::Vector2 max = c.OffsetMax();
    // Moving the lower edge must change both size and position to hold the upper one. The right
    // edge is at -10 + 20 = 10, so the width becomes 10 + 100 = 110.
    c.SetOffsetMin({-100, -30});
    EXPECT_EQ(c.OffsetMax().x, max.x);
    EXPECT_EQ(c.OffsetMax().y, max.y);
    EXPECT_EQ(c.SizeDelta().x, max.x + 100);

    c.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_EQ(c.GetRect().width, 50);

    Vector3 corners[4];
    c.SetPivot({0, 0});
    // With the pivot in the lower left corner and no offset, that corner lies on the parent's
    // top-right corner, (200, 50). The size of 10 by 20 puts the opposite one at (210, 70).
    c.SetAnchoredPosition({0, 0});
    c.SetSizeDelta({10, 20});
    c.GetWorldCorners(corners);
    ExpectNear(corners[0], {200, 50, 0}, "bottom-left");
    ExpectNear(corners[2], {210, 70, 0}, "top-right");
}

}  // namespace
