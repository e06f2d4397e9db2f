/*
 * Slides a panel between its hidden place at the local origin and a shown place one panel size
 * away, turning an arrow along with it. Init gathers the toggles and sets the starting state, and
 * each ShowMenu call flips that state and starts two smooth movements of equal length. On opening,
 * it also scrolls to the toggle of the current language.
 */
#include "framework/localization/sliding_panel.h"

#include <memory>

#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "framework/core/do_smooth_instruction.h"
#include "framework/core/next_frame_call.h"
#include "framework/core/zell_debug.h"
#include "framework/localization/languages.h"

namespace Zell::Localization {

void SlidingPanel::Fields(engine::FieldVisitor& v) {
    v("default_hidden", default_hidden);
    v("Rotator", Rotator);
    v("scroller", scroller);
    v("slide_direction", slide_direction);
    v("sliderDeuration", sliderDeuration);
}

void SlidingPanel::Awake() {
    if (auto* rect = GetSceneObject().GetRectTransform()) Slider = engine::Ref<engine::RectTransform>(rect);
    // A scroller assigned in the scene takes precedence; the search only fills a gap.
    if (!scroller) scroller = GetSceneObject().GetComponentInChildren<engine::ui::ScrollView>();
}

void SlidingPanel::Start() {
    Init();
}

// Can be called again to re-read the toggles, since the list is cleared first. It does not stop a
// running movement, only resets the flag.
void SlidingPanel::Init() {
    children.clear();
    if (scroller && scroller->Content()) {
        for (auto& toggle : scroller->Content()->GetSceneObject().GetComponentsInChildren<LangToggle>())
            children.push_back(toggle);
    } else {
        Utility::ZellDebugExtensions::Warning(Utility::ZellDebug::Localization,
                                              "SlidingPanel have no ScrollRect in childrens");
    }
    if (Rotator) Rotator->SetLocalRotation(engine::Quat::Identity());
    isMoving = false;
    sliderShown = !default_hidden;
    if (default_hidden && Slider) Slider->SetLocalPosition(engine::Vector3(0, 0, 0));
}

// The offset is the panel's own size times the direction: 300 wide with direction (1, 0) gives
// (300, 0, 0), and 200 high with (0, -1) gives (0, -200, 0).
engine::Vector3 SlidingPanel::ShownPosition() const {
    if (!Slider) return {};
    const auto rect = Slider->GetRect();
    return {rect.width * slide_direction.x, rect.height * slide_direction.y, 0};
}

float SlidingPanel::GetScrollPos(int index) const {
    const int count = static_cast<int>(children.size());
    // Also keeps the division below from dividing by zero when there is a single toggle.
    if (count < 2) return 1;
    return static_cast<float>(index) / static_cast<float>(count - 1);
}

void SlidingPanel::ScrollTo(float position) {
    if (!scroller) return;
    // The vertical axis runs opposite to the list order. For the second of five toggles position
    // is 0.25, so vertical gets 0.75 and horizontal 0.25.
    if (scroller->Vertical()) scroller->SetVerticalNormalizedPosition(1 - position);
    if (scroller->Horizontal()) scroller->SetHorizontalNormalizedPosition(position);
}

void SlidingPanel::MoveEnded() {
    isMoving = false;
}

void SlidingPanel::ShowMenu() {
    // Both old movements must stop before new ones start, or two routines would write the same
    // transform.
    if (isMoving) {
        StopCoroutine(m_Rotation);
        StopCoroutine(m_Slide);
    }
    sliderShown = !sliderShown;
    if (sliderShown && !children.empty()) {
        const auto current = Languages::GetLanguage();
        // Stays 0 when no toggle matches the current language, which scrolls to the start of the
        // list.
        int index = 0;
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] && children[i]->lang == current) index = static_cast<int>(i);
        const float position = GetScrollPos(index);
        // The position is fixed now and applied through the next-frame queue; ScrollTo checks the
        // scroller again at that time.
        NextFrameCall::Add(engine::Action<>(engine::ActionKey(this, "SlidingPanel.ScrollTo"),
                                            [this, position] { ScrollTo(position); }));
    }
    isMoving = true;
    if (Rotator) {
        const float from = Rotator->LocalEulerAngles().z;
        auto rotate = std::make_shared<DoSmoothInstruction>(
            from, sliderShown ? 180.0f : 0.0f, sliderDeuration,
            engine::Action<float>(engine::ActionKey(this, "SlidingPanel.Rotate"), [this](float z) {
                if (Rotator) Rotator->SetLocalEulerAngles(engine::Vector3(0, 0, z));
            }));
        rotate->OnComplete({this, &SlidingPanel::MoveEnded});
        m_Rotation = StartCoroutine(rotate);
    }
    if (Slider) {
        // Starts from the present position, not from an end point, so a call in mid-movement
        // reverses without a jump.
        const engine::Vector3 from = Slider->LocalPosition();
        const engine::Vector3 to = sliderShown ? ShownPosition() : engine::Vector3(0, 0, 0);
        auto slide = std::make_shared<DoSmoothInstruction>(
            from, to, sliderDeuration,
            engine::Action<engine::Vector3>(engine::ActionKey(this, "SlidingPanel.Slide"),
                                            [this](engine::Vector3 p) {
                                                if (Slider) Slider->SetLocalPosition(p);
                                            }));
        slide->OnComplete({this, &SlidingPanel::MoveEnded});
        m_Slide = StartCoroutine(slide);
    }
}

ENGINE_COMPONENT(SlidingPanel, "Zell::Localization::SlidingPanel");

}  // namespace Zell::Localization
