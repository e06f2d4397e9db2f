/*
 * Opens and closes a ring of buttons by scaling them one after another in a tween sequence. A tap
 * on the selector leads to ShowMenu, while HideMenu is called from outside and can report when the
 * ring has closed. ShowUIBtn pairs each scale tween with the button's clickAllowed flag, which
 * OnClick checks before raising the event.
 */
#include "game/widgets/popup_buttons.h"

#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/random.h"
#include "engine/tween/shortcuts.h"
#include "framework/audio/audio_controller.h"

ENGINE_COMPONENT(PopUpButton, "PopUpButton");
ENGINE_COMPONENT(PopUpButtonsSelector, "PopUpButtonsSelector");

void PopUpButton::Fields(engine::FieldVisitor& v) {
    WorldSpaceButton::Fields(v);
    v("clickAllowed", clickAllowed);
    v("OnClicked", OnClicked);
}

void PopUpButton::Start() { m_animator = GetSceneObject().GetComponent<engine::anim::Animator>(); }

void PopUpButton::OnClick() {
    if (!clickAllowed) return;
    OnClicked.Invoke();
    Zell::AudioController::PlaySound("Button - Click", Zell::StreamGroup::FX, 1, false);
}

// Has no effect until Start has looked up the animator, or when the object has none.
void PopUpButton::SetFloat(float value) {
    if (m_animator) m_animator->SetFloat("IdleOffset", value);
}

engine::tween::Tween ShowUIBtn(PopUpButton& button, float duration, bool show) {
    // Changes at the call, not when the tween runs, so a button late in a sequence switches
    // together with the first.
    button.clickAllowed = show;
    return engine::tween::Scale(button.GetTransform(), show ? 0.8f : 0.0f, duration);
}

void PopUpButtonsSelector::Fields(engine::FieldVisitor& v) {
    WorldSpaceButton::Fields(v);
    v("clickAllowed", clickAllowed);
    v("m_distanceFromCentre", m_distanceFromCentre);
    v("m_buttons", m_buttons);
    v("m_showDuration", m_showDuration);
}

// Scale 0 is the closed state, which ShowUIBtn also returns to when hiding.
void PopUpButtonsSelector::Start() {
    for (auto& b : m_buttons)
        if (b) b->GetTransform().SetLocalScale({0, 0, 0});
}

void PopUpButtonsSelector::OnClick() {
    if (clickAllowed) ShowMenu();
}

void PopUpButtonsSelector::ShowMenu() {
    for (auto& b : m_buttons)
        if (b) b->SetFloat(engine::Random::Range(0.0f, 1.0f));
    auto seq = engine::tween::NewSequence();
    // Appended tweens run in turn: four buttons at 0.5 s each take 2 s to open.
    for (auto& b : m_buttons)
        if (b) seq.Append(ShowUIBtn(*b, 0.5f, true));
}

void PopUpButtonsSelector::HideMenu(engine::Action<> OnComplete) {
    auto seq = engine::tween::NewSequence();
    // Closing shares one total time: 2 s over 4 buttons is 0.5 s each. Empty entries count in the
    // division but add no tween, so they shorten the total.
    const float each = m_buttons.empty() ? 0 : m_showDuration / static_cast<float>(m_buttons.size());
    for (auto& b : m_buttons) {
        if (!b) continue;
        b->clickAllowed = false;
        seq.Append(ShowUIBtn(*b, each, false));
    }
    if (OnComplete) seq.OnComplete(std::move(OnComplete));
}

void PopUpButtonsSelector::SetButtonsPosition() {
    auto& t = GetTransform();
    const int children = t.ChildCount();
    // Without children the existing m_buttons list is kept as it is.
    if (children == 0) return;
    m_buttons.clear();
    // A child without a PopUpButton still takes an entry, which leaves a gap in the ring.
    for (int i = 0; i < children; ++i)
        m_buttons.push_back(t.GetChild(i).GetSceneObject().GetComponent<PopUpButton>());
    const int n = static_cast<int>(m_buttons.size());
    const float d = m_distanceFromCentre;
    for (int i = 0; i < n; ++i) {
        if (!m_buttons[i]) continue;
        // Sine for x and cosine for y start the ring at the top and go clockwise: 4 buttons at
        // distance 2 land at (0, 2), (2, 0), (0, -2) and (-2, 0).
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
        m_buttons[i]->GetTransform().SetLocalPosition({d * std::sin(a), d * std::cos(a), -1});
    }
}
