/*
 * Checks how layout components place objects, size the camera and fit anchors for a given screen
 * and safe area. Screen, safe area and camera are set up before the component wakes, because it
 * normally computes its result at that moment. Expected world positions follow from the
 * orthographic size: the view is twice that size high, and its width is the height times the
 * screen aspect. Where no screen is set, the numbers assume 1280 by 720.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "framework/layout/alignment.h"
#include "framework/layout/layout_linker.h"
#include "framework/layout/safe_area.h"
#include "framework/layout/smart_ratio.h"
#include "tests/framework/core/runtime_fixture.h"

namespace {

using Zell::Alignment;
using Zell::SmartAspectRatio;
using Zell::Utility::SafeAreaAlignment;
using Zell::Utility::SafeAreaContainer;

class LayoutTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
    }
    // The default size of 5 makes the view 10 units high, from y = -5 to y = 5, centred on the
    // origin.
    engine::Ref<engine::Camera> MakeCamera(float size = 5) {
        auto obj = engine::SceneObject::Create("Main Camera");
        obj->SetTag("MainCamera");
        obj->GetTransform().SetPosition({0, 0, -10});
        auto cam = obj->AddComponent<engine::Camera>();
        cam->SetOrthographicSize(size);
        return cam;
    }
    // Fields set before the component wakes, as scene data would.
    template <class T>
    engine::Ref<T> Placed(const std::function<void(T&)>& setup, engine::Vector3 at = {}) {
        auto obj = engine::SceneObject::Create("Placed");
        obj->GetTransform().SetPosition(at);
        // An inactive object holds back the waking of components added to it. On an active object
        // AddComponent would wake the component with its default fields, before setup could change
        // them.
        obj->SetActive(false);
        auto c = obj->template AddComponent<T>();
        setup(*c);
        obj->SetActive(true);
        return c;
    }
};

TEST_F(LayoutTest, SmartAspectRatioPicksTheEntryOfTheScreen) {
    const float def = 16.0f / 9.0f;
    struct Case {
        int w, h;
        float fraction;  // < 0: no change
        const char* name;
    };
    // The fraction is handed to SizeForAspect to get the expected size. With 2 the design width is
    // kept: at 16:10 the size grows from 5 to 5 * 1.778 / 1.6, about 5.56.
    const Case cases[] = {{1600, 900, -1, "16:9 keeps the design"},
                          {1800, 900, 1, "18:9"},
                          {1600, 1000, 2, "16:10 keeps the design width"},
                          {2100, 900, 1, "21:9 takes 13:6"},
                          {1200, 900, 1, "4:3"},
                          {1250, 1000, -1, "5:4 matches nothing"}};
    for (const Case& c : cases) {
        runtime().SetScreen({c.w, c.h});
        auto cam = MakeCamera(5);
        auto obj = engine::Ref<engine::SceneObject>(&cam->GetSceneObject());
        obj->AddComponent<SmartAspectRatio>();
        const float a = static_cast<float>(c.w) / static_cast<float>(c.h);
        const float expected = c.fraction < 0 ? 5.0f : SmartAspectRatio::SizeForAspect(5, a, c.fraction, def);
        EXPECT_NEAR(cam->OrthographicSize(), expected, 1e-4) << c.name;
        // Off the design aspect the component removes itself, even when no entry matched as with
        // 5:4. The step lets that removal happen before the component is looked up.
        Step();
        // The design aspect itself stops before the search and keeps the component.
        EXPECT_EQ(obj->GetComponent<SmartAspectRatio>().IsSet(), c.w * 9 == c.h * 16) << c.name;
        // Destroyed at once, so that the camera of the next case does not share the MainCamera tag
        // with this one.
        engine::DestroyImmediate(*obj);
    }
    // Keeping the design width: the half-width of 16:9 at size 5.
    EXPECT_NEAR(SmartAspectRatio::SizeForAspect(5, 1.6f, 2, def) * 1.6f, 5 * def, 1e-4);
}

TEST_F(LayoutTest, SmartAspectRatioInPortraitUsesTheTurnedDesign) {
    runtime().SetScreen({900, 1800});
    auto cam = MakeCamera(5);
    cam->GetSceneObject().AddComponent<SmartAspectRatio>();
    // The design is turned to 9:16, or 0.5625, and the screen aspect is 0.5. This is the 18:9 case
    // on its side, with the same fraction of 1.
    const float def = 9.0f / 16.0f;
    EXPECT_NEAR(cam->OrthographicSize(), SmartAspectRatio::SizeForAspect(5, 0.5f, 1, def), 1e-4);
}

TEST_F(LayoutTest, AlignmentPinsToEdgesAndRelativeOffsets) {
    auto cam = MakeCamera(5);
    // Half the view width in world units: 5 * 1280 / 720, about 8.89. The right edge lies at +half
    // and the left edge at -half.
    const float half = 5 * 1280.0f / 720.0f;
    auto right = Placed<Alignment>(
        [](Alignment& a) {
            // Offsets are added to the edge position: x is 8.89 - 0.5 = 8.39 and y is 5 - 1 = 4.
            // Only x and y are replaced, so the z of 2 stays.
            a.hAlign = Alignment::hAlignment::right;
            a.vAlign = Alignment::vAlignment::top;
            a.xOffset = -0.5f;
            a.yOffset = -1;
        },
        {3, 3, 2});
    EXPECT_NEAR(right->GetTransform().Position().x, half - 0.5f, 1e-4);
    EXPECT_NEAR(right->GetTransform().Position().y, 4, 1e-4);
    EXPECT_EQ(right->GetTransform().Position().z, 2);

    auto relative = Placed<Alignment>([](Alignment& a) {
        // Relative offsets count in half views from the centre: 1 gives x = 8.89, and -0.5 gives y
        // = -0.5 * 5 = -2.5.
        a.relative = true;
        a.xOffset = 1;
        a.yOffset = -0.5f;
    });
    EXPECT_NEAR(relative->GetTransform().Position().x, half, 1e-4);
    EXPECT_NEAR(relative->GetTransform().Position().y, -2.5f, 1e-4);

    // Waits for its first frame when not applied at creation.
    auto late = Placed<Alignment>(
        [](Alignment& a) {
            a.awakeApply = false;
            a.hAlign = Alignment::hAlignment::left;
        },
        {1, 1, 0});
    EXPECT_EQ(late->GetTransform().Position().x, 1);
    Step();
    EXPECT_NEAR(late->GetTransform().Position().x, -half, 1e-4);

    // The inverse calculation, from a position to offsets. Half of the half-width gives 0.5 in the
    // relative form, and y = 0 lies 5 units above the bottom edge at -5.
    const auto offset = Alignment::CalculateOffsetForPosition(
        {half / 2, 0, 0}, *cam, Alignment::hAlignment::centerRelative, Alignment::vAlignment::bottom);
    EXPECT_NEAR(offset.x, 0.5f, 1e-5);
    EXPECT_NEAR(offset.y, 5, 1e-5);
    // Rewrites the alignment and offsets from the current position without moving the object.
    // Applying them again must therefore land on the same point.
    right->GetRelativePosition();
    EXPECT_EQ(right->hAlign, Alignment::hAlignment::centerRelative);
    right->SetAlignment();
    EXPECT_NEAR(right->GetTransform().Position().x, half - 0.5f, 1e-4) << "relative form keeps the place";
    EXPECT_NEAR(right->GetTransform().Position().y, 4, 1e-4);
}

TEST_F(LayoutTest, SafeAreaAlignmentFollowsTheInsets) {
    // The rectangle is x, y, width, height in pixels, so the safe area runs from x = 100 to x =
    // 1180, and the screen centre is at 640.
    runtime().MutableOptions().safeArea = {100, 0, 1080, 720};
    MakeCamera(5);
    const float unit = 10.0f / 720.0f;  // world units per pixel
    auto inSafe = Placed<SafeAreaAlignment>(
        [](SafeAreaAlignment& a) { a.hAlign = SafeAreaAlignment::hAlignment::left; });
    // 540 px left of the centre at 1/72 unit per pixel is -7.5. The view edge, used when
    // relativeSafeArea is off, is at about -8.89.
    EXPECT_NEAR(inSafe->GetTransform().Position().x, (100 - 640) * unit, 1e-3);
    auto onView = Placed<SafeAreaAlignment>([](SafeAreaAlignment& a) {
        a.relativeSafeArea = false;
        a.hAlign = SafeAreaAlignment::hAlignment::left;
    });
    EXPECT_NEAR(onView->GetTransform().Position().x, -640 * unit, 1e-3);
    EXPECT_NEAR(SafeAreaContainer::right(), (1180 - 640) * unit, 1e-3);
}

TEST_F(LayoutTest, SafeAreaContainerFitsAnchorsAndFollowsChanges) {
    runtime().MutableOptions().safeArea = {100, 20, 1080, 680};
    auto obj = engine::SceneObject::Create("Panel");
    obj->AddComponent<engine::RectTransform>();
    obj->SetActive(false);
    auto c = obj->AddComponent<SafeAreaContainer>();
    // With y ignored the vertical anchors stay at 0 and 1, although the safe area leaves 20 px
    // free at the top and bottom.
    c->ignoreY = true;
    obj->SetActive(true);
    auto rect = c->container;
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->AnchorMin().x, 100.0f / 1280, 1e-6);
    EXPECT_EQ(rect->AnchorMin().y, 0);
    EXPECT_NEAR(rect->AnchorMax().x, 1180.0f / 1280, 1e-6);
    EXPECT_EQ(rect->AnchorMax().y, 1);

    // Changed after the component woke: the next frame must notice it and move the anchors, the
    // right one to 1200 / 1280 = 0.9375.
    runtime().MutableOptions().safeArea = {0, 0, 1200, 720};
    Step();
    EXPECT_EQ(rect->AnchorMin().x, 0);
    EXPECT_NEAR(rect->AnchorMax().x, 1200.0f / 1280, 1e-6);

    // Without a RectTransform there are no anchors to set. The component logs an error that names
    // the object.
    auto plain = engine::SceneObject::Create("NoRect");
    plain->AddComponent<SafeAreaContainer>();
    EXPECT_TRUE(log().Contains(engine::LogType::Error, "'NoRect'"));
}

TEST_F(LayoutTest, LinkerNamesAreRegistered) {
    // The lookup goes by string, so a name missing from the registry shows up here as null and not
    // as a build error.
    for (const char* name :
         {"Zell::Linker::Alignment", "Zell::Linker::SafeAreaAlignment", "Zell::Linker::SafeAreaContainer",
          "Zell::Linker::SmartAspectRatio", "Zell::Linker::EndlessRotation"})
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;
}

}  // namespace
