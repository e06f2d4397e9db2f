// Sorting of whole objects and the scene camera's clamp, follow and zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene.h"
#include "game/frame/camera_controller.h"
#include "game/frame/layer_controller.h"
#include "tests/support/engine_test.h"
#include "tests/support/scene_builder.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::SpriteRenderer;
using engine::Vector2;
using engine::Vector3;

// m_Parts keeps the renderers in the order they were made, so a position in Orders() stands for
// the same part throughout a test.
class LayerControllerTest : public test::EngineTest {
protected:
    // A toy of three parts at orders 3, 5 and 9 (the last one inactive).
    Ref<SceneObject> Toy() {
        Ref<SceneObject> toy = SceneObject::Create("Toy");
        for (int order : {3, 5, 9}) Part(*toy, order);
        // The inactive part checks that the controller also reaches renderers on hidden children.
        // If it skipped them, the third number in the expected lists would stay at 9.
        m_Parts.back()->GetSceneObject().SetActive(false);
        return toy;
    }
    // Adds one child with a sprite renderer at the given order. Tests also call it directly to
    // attach a part after the controller has already seen the toy.
    Ref<SpriteRenderer> Part(SceneObject& parent, int order) {
        Ref<SceneObject> part = SceneObject::Create("Part" + std::to_string(order));
        part->GetTransform().SetParent(&parent.GetTransform(), false);
        auto r = part->AddComponent<SpriteRenderer>();
        r->SetSortingOrder(order);
        m_Parts.push_back(r);
        return r;
    }
    std::vector<int> Orders() const {
        std::vector<int> out;
        for (auto& r : m_Parts) out.push_back(r->SortingOrder());
        return out;
    }
    std::vector<Ref<SpriteRenderer>> m_Parts;
};

// One shift is applied to the whole toy. By the lowest order, 3 goes to 10, so +7 turns 3, 5, 9
// into 10, 12, 16. By the highest, 16 goes to 10, so -6 gives 4, 6, 10.
TEST_F(LayerControllerTest, OrderShiftKeepsTheGapsFromEitherEnd) {
    auto toy = Toy();
    LayerController::SetOrderInLayer(*toy, 10);
    EXPECT_EQ(Orders(), (std::vector<int>{10, 12, 16}));
    LayerController::SetOrderInLayer(*toy, 10, LayerController::LayerDirection::Max);
    EXPECT_EQ(Orders(), (std::vector<int>{4, 6, 10}));
    EXPECT_EQ(LayerController::GetOrderInLayer(*toy, LayerController::LayerDirection::Max), 10);
    EXPECT_EQ(LayerController::GetOrderInLayer(*toy), 4);

    LayerController::SetSortingLayerName(*toy, "Minigame");
    EXPECT_EQ(LayerController::GetSortingLayerName(*toy), "Minigame");
    EXPECT_EQ(LayerController::GetSortingLayerID(*toy), 1);
    LayerController::SetSortingLayerID(*toy, 2);
    EXPECT_EQ(m_Parts[2]->SortingLayerName(), "UI");
}

// The toy's first values are recorded when the controller first meets a part, and later moves
// don't overwrite them. That lets SetInitialParams undo several changes in one call.
TEST_F(LayerControllerTest, InitialParamsComeBackAlsoForPartsFoundLater) {
    auto toy = Toy();
    LayerController::SetOrderInLayer(*toy, 20);
    // Order 1 is below the others, which stand at 20, 22 and 26 by now, so this part becomes the
    // new lowest. Moving 1 to 40 is a shift of 39, hence 59, 61, 65 and 40.
    auto late = Part(*toy, 1);
    LayerController::SetSortingLayerName(*toy, "UI");
    LayerController::SetOrderInLayer(*toy, 40);
    EXPECT_EQ(Orders(), (std::vector<int>{59, 61, 65, 40})) << "the late part is picked up";
    LayerController::SetInitialParams(*toy);
    EXPECT_EQ(Orders(), (std::vector<int>{3, 5, 9, 1}));
    for (auto& r : m_Parts) EXPECT_EQ(r->SortingLayerName(), "Default");
}

TEST_F(LayerControllerTest, ColourReachesSpritesOnly) {
    auto toy = Toy();
    Ref<SceneObject> trail = SceneObject::Create("Line");
    trail->GetTransform().SetParent(&toy->GetTransform(), false);
    auto line = trail->AddComponent<engine::LineRenderer>();
    // Read before the change, so the test compares with the line's real starting colour and
    // doesn't assume a default.
    const engine::Color before = line->StartColor();
    LayerController::ChangeColor(*toy, engine::Color{1, 0, 0, 1});
    for (auto& r : m_Parts) EXPECT_EQ(r->Color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(line->StartColor(), before);
}

TEST_F(LayerControllerTest, ColourTweenRunsOnEachRenderersOwnMaterial) {
    auto toy = Toy();
    LayerController::DoColor(*toy, engine::Color{0, 0, 1, 1}, 0.5f);
    RunFor(0.25f);
    // The sprites start white and go to blue, so blue stays at 1 throughout while red falls from 1
    // to 0. Halfway, red must be strictly in between. The bounds are wide enough not to depend on
    // the easing.
    const engine::Color half = m_Parts[0]->GetMaterial()->Color();
    EXPECT_GT(half.b, 0.99f);
    EXPECT_LT(half.r, 0.99f);
    EXPECT_GT(half.r, 0.01f);
    RunFor(0.3f);
    for (auto& r : m_Parts) EXPECT_EQ(r->GetMaterial()->Color(), (engine::Color{0, 0, 1, 1}));
    // Different material objects mean that a tween on one renderer doesn't tint another.
    EXPECT_NE(m_Parts[0]->GetMaterial().Get(), m_Parts[1]->GetMaterial().Get());
}

// With no renderers the setters have nothing to change and return quietly, while the readers have
// no first or last element to report and throw.
TEST_F(LayerControllerTest, ObjectWithoutRenderersFailsTheReadersAndIgnoresSetters) {
    Ref<SceneObject> empty = SceneObject::Create("Empty");
    EXPECT_NO_THROW(LayerController::SetSortingLayerName(*empty, "UI"));
    EXPECT_THROW(LayerController::GetOrderInLayer(*empty), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(LayerController::GetSortingLayerName(*empty), engine::ArgumentOutOfRangeException);
}

// The cache is emptied on a scene unload even for an object that survives it. The toy is kept
// across the load, yet the cached count falls from 1 to 0.
TEST_F(LayerControllerTest, EveryUnloadEmptiesTheCacheWithOneLine) {
    for (const char* name : {"A", "B"}) {
        test::SceneBuilder b(name);
        b.Root("Camera");
        b.Register();
    }
    LayerController::Initialize();
    // The second call must not subscribe again. If it did, one unload would log two reload lines
    // and the count below would be 2.
    LayerController::Initialize();
    engine::SceneManager::LoadScene("A");
    Step();
    auto toy = Toy();
    LayerController::SetOrderInLayer(*toy, 30);
    engine::SceneManager::KeepAcrossLoads(*toy);
    EXPECT_EQ(LayerController::CachedCount(), 1);
    engine::SceneManager::LoadScene("B");
    StepFrames(2);
    EXPECT_EQ(LayerController::CachedCount(), 0);
    int lines = 0;
    for (const auto& l : log().Lines()) lines += l == "LayerController reload";
    EXPECT_EQ(lines, 1);
    // The kept toy's values now count as its first ones.
    LayerController::SetInitialParams(*toy);
    // These are 27 above the orders the parts were created with. The old records went with the
    // cache, so 3, 5, 9 can no longer be restored.
    EXPECT_EQ(Orders(), (std::vector<int>{30, 32, 36}));
}

// ---- camera ----

class CameraControllerTest : public test::EngineTest {
protected:
    // 1280 x 720: an orthographic size of 2.25 gives a half-width of 4.
    Ref<CameraController> Make(float size, Vector3 position) {
        Ref<SceneObject> obj = SceneObject::Create("Main Camera");
        obj->SetTag("MainCamera");
        obj->GetTransform().SetPosition(position);
        auto cam = obj->AddComponent<engine::Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(size);
        // Added last, when the camera component, tag and position it works with are already in
        // place.
        return obj->AddComponent<CameraController>();
    }
};

// With a half-width of 4, borders from 0 to 20 leave the camera centre the range 4 to 16. So 2 and
// -5 become 4, 19 becomes 16, and 10 is untouched.
TEST_F(CameraControllerTest, BorderClampKeepsTheViewInside) {
    auto c = Make(2.25f, {1, 0, -10});
    EXPECT_EQ(CameraController::instance.Get(), c.Get());
    struct Case {
        float x, expected;
    };
    for (const Case& k : {Case{2, 4}, Case{10, 10}, Case{19, 16}, Case{-5, 4}}) {
        EXPECT_FLOAT_EQ(c->SetToBorder({k.x, 3}, {0, 0}, {20, 10}).x, k.expected) << k.x;
        // Passing the orthographic size explicitly must give the same result as letting the
        // controller read it from the camera, which has the same 2.25.
        EXPECT_FLOAT_EQ(c->SetToBorder({k.x, 3}, {0, 0}, {20, 10}, 2.25f).x, k.expected) << k.x;
    }
    // At the camera's own x nothing moves, even outside the borders.
    EXPECT_EQ(c->SetToBorder({1, 3}, {5, 0}, {20, 10}), (Vector3{1, 0, -10}));
    // y only when asked, with its own half-height.
    EXPECT_FLOAT_EQ(c->SetToBorder({10, 0.5f}, {0, 0}, {20, 10}, true).y, 2.25f);
    // Without the flag the asked y of 0.5 is ignored and the camera's own 0 is returned.
    EXPECT_FLOAT_EQ(c->SetToBorder({10, 0.5f}, {0, 0}, {20, 10}).y, 0);
    // The second flag switches x off, so the result keeps the camera's own x of 1 instead of the
    // asked 10.
    EXPECT_FLOAT_EQ(c->SetToBorder({10, 2}, {0, 0}, {20, 10}, true, false).x, 1);
}

// From 5 to 3 in 2 s is one unit a second, hence 4 after the first second. The end value is
// compared exactly, because the zoom must land on its target and not just come near it.
TEST_F(CameraControllerTest, ZoomMovesAtAnEvenRateAndCallsBackOnce) {
    auto c = Make(5, {0, 0, -10});
    int done = 0;
    c->Zoom(3, 2, [&] { ++done; });
    RunFor(1);
    EXPECT_NEAR(c->Camera().OrthographicSize(), 4, 0.05f);
    EXPECT_EQ(done, 0);
    RunFor(1.05f);
    EXPECT_EQ(c->Camera().OrthographicSize(), 3);
    EXPECT_EQ(done, 1);

    // The size is already 3, so the callback runs inside the call, before another frame. Callers
    // must be ready for that.
    c->Zoom(3, 2, [&] { ++done; });
    EXPECT_EQ(done, 2) << "already there: at once";
    c->StartCoroutine(c->ZoomCoroutine(6, 0.5f, [&] { ++done; }));
    RunFor(0.55f);
    EXPECT_EQ(c->Camera().OrthographicSize(), 6);
    EXPECT_EQ(done, 3);
}

// The goal is the target's x less the offset, 10 - 2 = 8. The hero's y of -4 would pull the camera
// down, but its y stays at 0, and z keeps its own value.
TEST_F(CameraControllerTest, FollowEasesTowardTheTargetAndNeverBelowZero) {
    auto c = Make(5, {0, 0, -10});
    Ref<SceneObject> hero = SceneObject::Create("Hero");
    hero->GetTransform().SetPosition({10, -4, 0});
    c->m_XOffset = 2;
    c->SetTarget(&hero->GetTransform());
    Step(0.1f);
    EXPECT_NEAR(c->GetTransform().Position().x, 4, 1e-4f) << "half the way at 0.1 s x 5";
    EXPECT_EQ(c->GetTransform().Position().y, 0);
    EXPECT_EQ(c->GetTransform().Position().z, -10);
    RunFor(3);
    EXPECT_NEAR(c->GetTransform().Position().x, 8, 1e-3f);
}

}  // namespace
