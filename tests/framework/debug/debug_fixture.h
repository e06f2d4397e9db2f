/*
 * Brings tests to a settled starting scene and then drives the menu the way a user would, through
 * taps and typed characters. Controls are looked up by their visible label, their centre is turned
 * into a screen point, and the tap is followed by a few frames before the caller looks at the
 * outcome. EnterCode chains these steps for the access gate, so the gate must already be on screen
 * when it is called.
 */
#pragma once
// A started framework runtime on the scene "Next", with a hidden spot in the
// middle of the screen and helpers to find and tap the built menu controls.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/canvas_constructor.h"
#include "framework/core/zell_settings.h"
#include "framework/debug/hidden_information.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/input.h"

namespace zelltest {

class DebugMenuTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Written before Start, so the first scene is already named when the loader begins.
        WriteSettings(R"({"first_scene_name": "Next"})");
        Start();
        // The loader's first transition ends on "Next".
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::ActiveScene().Name() == "Next"; }, 10));
        RunFor(2.0f);
        Zell::CanvasConstructor::CreateEventSystemIfNotExist();
        // Drops what start-up logged, so later counts and searches see just the test's own
        // messages.
        log().Clear();
    }

    // A 100 x 100 spot in the middle of the screen on a canvas of the current scene.
    engine::Ref<Zell::HiddenInformation> MakeSpot() {
        auto canvas = Zell::CanvasConstructor::CreateSimpleCanvas();
        auto obj = Zell::CanvasConstructor::AddObject("Spot", canvas, engine::Vector4(0.5f, 0.5f, 0.5f, 0.5f),
                                                      engine::Rect(0, 0, 100, 100));
        obj->AddComponent<engine::ui::Image>();
        return obj->AddComponent<Zell::HiddenInformation>();
    }

    // Corners 0 and 2 lie diagonally opposite, so their average is the centre wherever the pivot
    // is. For example, (590, 310) and (690, 410) give (640, 360). Without a canvas above it, the
    // world position is used as the screen position.
    static engine::Vector2 ScreenCentre(engine::RectTransform& rect) {
        engine::Vector3 c[4];
        rect.GetWorldCorners(c);
        const engine::Vector3 centre((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, c[0].z);
        auto canvas = rect.GetSceneObject().GetComponentInParent<engine::ui::Canvas>();
        return canvas ? engine::ui::CanvasSpace::WorldToScreen(*canvas, centre)
                      : engine::Vector2(centre.x, centre.y);
    }
    void TapOn(engine::RectTransform& rect) {
        test::Input::Tap(ScreenCentre(rect));
        // Frames must pass for the input to be handled before the caller checks its effect.
        StepFrames(3);
    }
    template <class C>
    void TapOn(const engine::Ref<C>& component) {
        // A failed assertion leaves this helper only; the calling test carries on after it.
        ASSERT_TRUE(component);
        TapOn(*component->GetSceneObject().GetRectTransform());
    }

    // The label must match exactly, and the first match wins. The text is searched for in the
    // control's children, which suits buttons and toggles alike. No match gives an unset
    // reference.
    template <class T>
    static engine::Ref<T> Labelled(const std::string& label) {
        for (auto& c : engine::FindObjectsOfType<T>()) {
            auto text = c->GetSceneObject().template GetComponentInChildren<engine::ui::Text>();
            if (text && text->GetText() == label) return c;
        }
        return {};
    }
    // Looks through rect transforms, so an object without one is reported as missing.
    static bool Exists(const std::string& name) {
        for (auto& r : engine::FindObjectsOfType<engine::RectTransform>())
            if (r->GetSceneObject().Name() == name) return true;
        return false;
    }
    static std::string ActiveScene() { return engine::SceneManager::ActiveScene().Name(); }

    // Types the code into the gate and presses "Enter", by taps.
    void EnterCode(const std::string& code) {
        auto field = engine::FindObjectOfType<engine::ui::InputField>();
        ASSERT_TRUE(field);
        Step();
        // The tap gives the field the focus, without which the typed characters would not reach
        // it.
        TapOn(field);
        // Four backspaces wipe a four-character code from an earlier try. After "9483", entering
        // "1234" leaves just "1234"; a longer old text would keep its beginning.
        test::Input::Type("\b\b\b\b" + code);
        StepFrames(2);
        auto enter = Labelled<engine::ui::Button>("Enter");
        ASSERT_TRUE(enter);
        TapOn(enter);
    }
};

}  // namespace zelltest
