/*
 * Exercises the click, toggle and pause handlers that sit on a scene object beside engine
 * controls, and the helper that recentres a pivot. Two small subclasses record what reaches the
 * virtual hooks, and the fixture starts the runtime and runs one frame before each test body. A
 * test then builds an object, drives it through a pointer event, SetToggle or a button's click
 * event, and reads back the records or the pause state.
 */
#include "framework/ui/click_handlers.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "framework/core/pause_manager.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Vector2;

class CountingClick : public Zell::PointerClickBase {
public:
    void Click(engine::ui::PointerEvent*) override { ++clicks; }
    int clicks = 0;
};

class CountingToggle : public Zell::ToggleButton {
public:
    void OnValueChanged(bool val) override { values.push_back(val); }
    std::vector<bool> values;
};

class ClickHandlersTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        Step();
    }
};

TEST_F(ClickHandlersTest, ClickReachesHandlerOnlyThroughInteractableControl) {
    // Button and group are varied separately because either one can block a click. Without a
    // button the interactable column is not used, so the first row expects its click from the
    // handler alone.
    struct Case {
        const char* label;
        bool withButton;
        bool interactable;
        bool groupInteractable;
        int clicks;
    } cases[] = {
        {"no control", false, true, true, 1},
        {"interactable button", true, true, true, 1},
        {"button switched off", true, false, true, 0},
        {"button in a locked group", true, true, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto obj = SceneObject::Create("Element");
        obj->AddComponent<engine::RectTransform>();
        if (!c.groupInteractable) obj->AddComponent<engine::ui::CanvasGroup>()->SetInteractable(false);
        if (c.withButton) obj->AddComponent<engine::ui::Button>()->SetInteractable(c.interactable);
        auto handler = obj->AddComponent<CountingClick>();
        engine::ui::PointerEvent e;
        handler->OnPointerClick(e);
        EXPECT_EQ(handler->clicks, c.clicks);
    }
}

TEST_F(ClickHandlersTest, PointerClickHandlerChainsActionsAndPassesPointerData) {
    auto obj = SceneObject::Create("Element");
    auto handler = obj->AddComponent<Zell::PointerClickHandler>();
    handler->Click();  // no handlers yet: nothing to raise
    std::vector<engine::ui::PointerEvent*> seen;
    // OnClick returns the handler, so calls chain, and a second action is added beside the first
    // instead of replacing it. Two actions over two clicks make four entries: &e twice from
    // OnPointerClick, then null twice from the bare Click().
    handler->OnClick([&](engine::ui::PointerEvent* e) { seen.push_back(e); })
        .OnClick([&](engine::ui::PointerEvent* e) { seen.push_back(e); });
    engine::ui::PointerEvent e;
    handler->OnPointerClick(e);
    handler->Click();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], &e);
    EXPECT_EQ(seen[1], &e);
    EXPECT_EQ(seen[2], nullptr);
}

TEST_F(ClickHandlersTest, CenterPivotKeepsTheElementWhereItWasDrawn) {
    auto obj = SceneObject::Create("Element");
    auto rt = obj->AddComponent<engine::RectTransform>();
    // The pivot moves by (0.5, -0.5), which is (50, -25) in a 100 x 50 rect and (100, -75) once
    // scaled by (2, 3). Added to (10, 10) that gives the (110, -65) expected below; leaving out
    // the scale would shift the drawn corners.
    rt->SetPivot({0, 1});
    rt->SetSizeDelta({100, 50});
    rt->SetLocalScale({2, 3, 1});
    rt->SetAnchoredPosition({10, 10});
    engine::Vector3 before[4], after[4];
    rt->GetWorldCorners(before);
    Zell::LayoutRectUtils::CenterPivot(rt.Get());
    rt->GetWorldCorners(after);
    EXPECT_EQ(rt->Pivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(rt->AnchoredPosition(), Vector2(110, -65));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f);
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f);
    }
    // An empty list gives the neutral factor (1, 1); otherwise x and y multiply separately: 2*4 =
    // 8 and 3*-1 = -3.
    EXPECT_EQ(Zell::LayoutRectUtils::MultiplyV2({}), Vector2(1, 1));
    EXPECT_EQ(Zell::LayoutRectUtils::MultiplyV2({{2, 3}, {4, -1}}), Vector2(8, -3));
}

TEST_F(ClickHandlersTest, ToggleButtonHearsRealChangesAndRunsItsAnimatorUnscaled) {
    auto obj = SceneObject::Create("Toggle");
    // Kept inactive while the parts are added, so that the handler finds its toggle, animator and
    // rect all present when SetActive(true) enables it.
    obj->SetActive(false);
    auto rt = obj->AddComponent<engine::RectTransform>();
    rt->SetPivot({0, 0});
    auto toggle = obj->AddComponent<engine::ui::Toggle>();
    auto animator = obj->AddComponent<engine::anim::Animator>();
    auto handler = obj->AddComponent<CountingToggle>();
    obj->SetActive(true);
    EXPECT_EQ(handler->toggle.Get(), toggle.Get());
    EXPECT_EQ(animator->UpdateMode(), engine::anim::AnimatorUpdateMode::UnscaledTime);
    EXPECT_EQ(rt->Pivot(), Vector2(0.5f, 0.5f));
    // Three calls make one real change: on to on is silent, on to off reports false, off to off is
    // silent.
    handler->SetToggle(true);  // already on
    handler->SetToggle(false);
    handler->SetToggle(false);
    EXPECT_EQ(handler->values, std::vector<bool>{false});
}

TEST_F(ClickHandlersTest, PauseButtonsSetAndTogglePause) {
    auto pauseObj = SceneObject::Create("Pause");
    auto pauseOn = pauseObj->AddComponent<engine::ui::Button>();
    // The object is off while the component is added, so pause is already true when the component
    // becomes active.
    pauseObj->SetActive(false);
    pauseObj->AddComponent<Zell::PauseButton>()->pause = true;
    pauseObj->SetActive(true);
    auto toggleObj = SceneObject::Create("Toggle");
    auto toggle = toggleObj->AddComponent<engine::ui::Button>();
    toggleObj->AddComponent<Zell::PauseToggleButton>();
    pauseOn->OnClick().Invoke();
    EXPECT_TRUE(Zell::PauseManager::IsPaused());
    toggle->OnClick().Invoke();
    EXPECT_FALSE(Zell::PauseManager::IsPaused());
    toggle->OnClick().Invoke();
    EXPECT_TRUE(Zell::PauseManager::IsPaused());
}

}  // namespace
