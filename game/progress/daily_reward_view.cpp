/*
 * Animates the daily gift through tween sequences, each kept in a field and killed before its
 * successor starts, so two moves of one kind never compete. The view reaches its scene objects
 * through DailyRewardElements and checks them before use. Delayed callbacks hold references and
 * test them again, because the objects may be gone by the time they run. Progress is reported
 * outward through events, most of them raised when an animation ends rather than when it is
 * requested.
 */
#include "game/progress/daily_reward_view.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/events/scene_event.h"
#include "engine/math/quat.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "game/tutorials/finger.h"
#include "game/tutorials/finger_tutorial.h"
#include "game/tutorials/gestures.h"

ENGINE_COMPONENT(DailyReward::Box, "DailyReward::Box");
ENGINE_COMPONENT(DailyReward::DailyRewardElements, "DailyReward::DailyRewardElements");
ENGINE_COMPONENT(DailyReward::DailyRewardView, "DailyReward::DailyRewardView");
ENGINE_METHOD(DailyReward::Box, SetJump);
ENGINE_METHOD(DailyReward::Box, SetActiveForClaim);

namespace DailyReward {

// Static, so all boxes share it, and it carries no argument: a listener cannot tell from it which
// box opened.
engine::Event<> Box::OnOpenAnimationComplete;
ENGINE_STATIC_RESET([] { Box::OnOpenAnimationComplete.Clear(); });

// ---- box ----

void Box::Fields(engine::FieldVisitor& v) {
    v("m_Animator", m_Animator);
}

void Box::Awake() {
    if (!m_Animator) m_Animator = GetSceneObject().GetComponent<engine::anim::Animator>();
    // Parent, sibling index and scale are recorded once, before any opening moves the box; OpenBox
    // puts them back at its end.
    m_InitialParent = engine::Ref<engine::Transform>(GetTransform().Parent());
    m_SiblingIndex = GetTransform().SiblingIndex();
    m_InitialScale = GetTransform().LocalScale();
}

void Box::SetJump(bool value) {
    if (m_Animator) m_Animator->SetBool("Jump", value);
}

void Box::SetActiveForClaim(bool value) {
    if (m_Animator) m_Animator->SetBool("ActiveForClaim", value);
}

// Plays the whole trip in 2.5 seconds: the box flies to the preview and grows to 1.6 by 0.5 s,
// waits, reports at 1.0 s, waits again, shrinks to nothing between 1.5 and 2.0 s, then goes home
// and grows back to its first scale.
void Box::OpenBox(engine::Transform& previewTransform) {
    auto& t = GetTransform();
    // Read before SetParent, while the position is still relative to the original parent; it is
    // restored under that same parent later.
    m_InitialLocalPosition = t.LocalPosition();
    if (m_Animator) m_Animator->SetTrigger("Open");
    t.SetParent(&previewTransform, true);
    engine::Ref<Box> self(this);
    engine::Ref<engine::Transform> preview(&previewTransform);
    m_Open.Kill();
    m_Open = engine::tween::NewSequence();
    m_Open.Append(engine::tween::Move(t, previewTransform.Position(), 0.5f));
    m_Open.Join(engine::tween::Scale(t, 1.6f, 0.5f));
    m_Open.AppendInterval(0.5f);
    m_Open.AppendCallback([self, preview] {
        if (!self) return;
        // Raised before the preview is checked, so listeners hear of the opening even if the
        // preview object has gone.
        OnOpenAnimationComplete.Invoke();
        if (!preview) return;
        auto& box = self->GetTransform();
        box.SetParent(preview->Parent(), true);
        // Takes the place just before the preview among its siblings: index 3 gives 2, and the
        // clamp keeps index 0 from becoming -1.
        box.SetSiblingIndex(std::max(0, preview->SiblingIndex() - 1));
    });
    m_Open.AppendInterval(0.5f);
    m_Open.Append(engine::tween::Scale(t, 0.0f, 0.5f));
    m_Open.AppendCallback([self] {
        if (!self) return;
        auto& box = self->GetTransform();
        // The box has scale zero here, so its jump home is not seen. The parent comes first
        // because the sibling index and local position only have meaning under it.
        box.SetParent(self->m_InitialParent.Get(), false);
        box.SetSiblingIndex(self->m_SiblingIndex);
        box.SetLocalPosition(self->m_InitialLocalPosition);
    });
    m_Open.Append(engine::tween::Scale(t, m_InitialScale, 0.5f));
}

// ---- shared references ----

void DailyRewardElements::Fields(engine::FieldVisitor& v) {
    v("m_DarknessScreen", m_DarknessScreen);
    v("m_ShowPanelButton", m_ShowPanelButton);
    v("m_HidePanelButton", m_HidePanelButton);
    v("m_Panel", m_Panel);
    v("m_GetTutorialRewardButton", m_GetTutorialRewardButton);
    v("m_Box", m_Box);
    v("m_Timer", m_Timer);
    v("m_BoxPreviewPosition", m_BoxPreviewPosition);
    v("m_DarknessPanelReward", m_DarknessPanelReward);
    v("m_RewardsPreview", m_RewardsPreview);
    v("m_RewardButtons", m_RewardButtons);
    v("m_RemoveButtonIndex", m_RemoveButtonIndex);
    v("m_NotActiveInTutorial", m_NotActiveInTutorial);
    v("m_RewardsData", m_RewardsData);
}

// ---- view ----

void DailyRewardView::Fields(engine::FieldVisitor& v) {
    v("m_Elements", m_Elements);
}

void DailyRewardView::OnEnable() {
    // Kept in a field so that OnDisable can remove the very listener that was added here.
    m_PreviewListener = engine::Action<>(this, &DailyRewardView::PreviewEnded);
    if (m_Elements && m_Elements->m_RewardsPreview)
        m_Elements->m_RewardsPreview->OnRewardsShowComplete.Add(m_PreviewListener);
}

void DailyRewardView::OnDisable() {
    if (m_Elements && m_Elements->m_RewardsPreview)
        m_Elements->m_RewardsPreview->OnRewardsShowComplete.Remove(m_PreviewListener);
}

void DailyRewardView::OnDestroy() {
    // The finger's animation loops without end, so it is stopped before the last step drops this
    // view's hold on it.
    TutorialFingerStop();
    m_TutorialFinger.reset();
}

// Changes the anchors without a visible jump. The anchored position is measured from the anchors,
// so the world position is saved first and put back afterwards, and the next slide starts from
// where the panel stands.
void DailyRewardView::SetPanelAnchors(float minX, float minY, float maxX, float maxY) {
    if (!m_Elements || !m_Elements->m_Panel) return;
    auto& panel = *m_Elements->m_Panel;
    const engine::Vector3 world = panel.Position();
    panel.SetAnchorMin({minX, minY});
    panel.SetAnchorMax({maxX, maxY});
    panel.SetPosition(world);
}

void DailyRewardView::ShowPanel() {
    if (!m_Elements) return;
    auto& e = *m_Elements;
    if (e.m_DarknessScreen) e.m_DarknessScreen->SetEnabled(true);
    // Set when the slide begins, not when it ends; a box that returns during the slide therefore
    // already stays still.
    m_IsShowed = true;
    if (e.m_Box) e.m_Box->SetJump(false);
    // Anchored to the centre of its parent, so the slide's target of (0, -23) means 23 units below
    // that centre.
    SetPanelAnchors(0.5f, 0.5f, 0.5f, 0.5f);
    m_PanelMove.Kill();
    m_PanelMove = engine::tween::NewSequence();
    if (e.m_Panel) m_PanelMove.Append(engine::tween::AnchorPos(*e.m_Panel, {0, -23}, 1));
    // Joined rather than appended, so the darkening runs during the slide and OnPanelShowed
    // follows after both, about one second in.
    if (e.m_DarknessScreen) m_PanelMove.Join(engine::tween::Fade(*e.m_DarknessScreen, 0.3f, 1));
    engine::Ref<DailyRewardView> self(this);
    m_PanelMove.AppendCallback([self] {
        if (self) self->OnPanelShowed.Invoke();
    });
}

// Mirrors ShowPanel, and shares m_PanelMove with it: hiding during an unfinished show cancels that
// slide together with its OnPanelShowed.
void DailyRewardView::HidePanel() {
    if (!m_Elements) return;
    auto& e = *m_Elements;
    if (e.m_DarknessScreen) e.m_DarknessScreen->SetEnabled(false);
    m_IsShowed = false;
    // Anchored to the middle of the bottom edge, so the target of -167 is measured downwards from
    // that edge whatever the parent's height.
    SetPanelAnchors(0.5f, 0, 0.5f, 0);
    m_PanelMove.Kill();
    m_PanelMove = engine::tween::NewSequence();
    if (e.m_Panel) m_PanelMove.Append(engine::tween::AnchorPos(*e.m_Panel, {0, -167}, 1));
    // The image is already disabled, so this fade is not seen; it brings the alpha back to 0 so
    // that the next show can darken gradually.
    if (e.m_DarknessScreen) m_PanelMove.Join(engine::tween::Fade(*e.m_DarknessScreen, 0, 1));
    engine::Ref<DailyRewardView> self(this);
    m_PanelMove.AppendCallback([self] {
        if (!self) return;
        // The box starts to jump only once the panel has come to rest; ShowPanel kills this
        // sequence, so a reopened panel does not set it jumping.
        if (self->m_Elements && self->m_Elements->m_Box) self->m_Elements->m_Box->SetJump(true);
        self->OnPanelHiden.Invoke();
    });
}

void DailyRewardView::SetActiveForClaimPreviewBox() {
    // Jumping is the call to open the panel, so it is on only while the panel is hidden.
    if (m_Elements && m_Elements->m_Box) m_Elements->m_Box->SetJump(!m_IsShowed);
}

void DailyRewardView::SwitchToTimer() {
    if (!m_Elements || !m_Elements->m_Box || !m_Elements->m_Timer) return;
    engine::Ref<Box> box = m_Elements->m_Box;
    engine::Ref<DailyRewardTimer> timer = m_Elements->m_Timer;
    // SwitchToBox uses the same field, so the later request wins and a swap still running is cut
    // off where it stands.
    m_Swap.Kill();
    m_Swap = engine::tween::NewSequence();
    m_Swap.Append(engine::tween::Scale(box->GetTransform(), 0.0f, 0.5f));
    m_Swap.AppendCallback([box, timer] {
        if (!box || !timer) return;
        box->GetSceneObject().SetActive(false);
        timer->GetSceneObject().SetActive(true);
        // Zeroed at the moment the dial appears, so it grows from nothing to 1 instead of flashing
        // at its old size.
        timer->GetTransform().SetLocalScale({0, 0, 0});
    });
    m_Swap.Append(engine::tween::Scale(timer->GetTransform(), 1.0f, 0.5f));
}

void DailyRewardView::SwitchToBox() {
    if (!m_Elements || !m_Elements->m_Box || !m_Elements->m_Timer) return;
    engine::Ref<Box> box = m_Elements->m_Box;
    engine::Ref<DailyRewardTimer> timer = m_Elements->m_Timer;
    engine::Ref<DailyRewardView> self(this);
    m_Swap.Kill();
    m_Swap = engine::tween::NewSequence();
    m_Swap.Append(engine::tween::Scale(timer->GetTransform(), 0.0f, 0.5f));
    m_Swap.AppendCallback([self, box, timer] {
        if (!box || !timer) return;
        box->GetSceneObject().SetActive(true);
        box->GetTransform().SetLocalScale({0, 0, 0});
        timer->GetSceneObject().SetActive(false);
        // Decided at the moment of the swap, not at the call, so a panel opened during the half
        // second of shrinking leaves the box still.
        if (self) self->SetActiveForClaimPreviewBox();
    });
    m_Swap.Append(engine::tween::Scale(box->GetTransform(), 0.5f, 0.5f));
}

void DailyRewardView::ShowRewards() {
    if (!m_Elements) return;
    auto& e = *m_Elements;
    m_RewardFade.Kill();
    if (e.m_DarknessPanelReward) m_RewardFade = engine::tween::Fade(*e.m_DarknessPanelReward, 0.5f, 0.5f);
    if (e.m_RewardsPreview) e.m_RewardsPreview->ShowRewards();
    // Raised at once, without waiting for the fade or the preview; the end of the preview comes
    // back through PreviewEnded.
    OnShowRewards.Invoke();
}

void DailyRewardView::HideReward() {
    if (m_Elements && m_Elements->m_RewardsPreview) m_Elements->m_RewardsPreview->HideReward();
}

// Runs when the preview reports its end, clears the dark layer and then raises
// OnCompleteGetReward. Killing the old fade first matters if the preview ends while the layer is
// still darkening.
void DailyRewardView::PreviewEnded() {
    engine::Ref<DailyRewardView> self(this);
    m_RewardFade.Kill();
    if (!m_Elements || !m_Elements->m_DarknessPanelReward) {
        // Without a dark layer there is nothing to fade, so a plain delay of the same 0.5 s keeps
        // the event's timing equal for listeners.
        m_RewardFade = engine::tween::DelayedCall(0.5f, [self] {
            if (self) self->OnCompleteGetReward.Invoke();
        });
        return;
    }
    m_RewardFade = engine::tween::Fade(*m_Elements->m_DarknessPanelReward, 0, 0.5f).OnComplete([self] {
        if (self) self->OnCompleteGetReward.Invoke();
    });
}

void DailyRewardView::DisablePanel() {
    if (m_Elements && m_Elements->m_Panel) m_Elements->m_Panel->GetSceneObject().SetActive(false);
}

void DailyRewardView::TutorialFingerStop() {
    if (m_TutorialFinger && m_TutorialFinger->IsPlaying()) m_TutorialFinger->Stop();
}

// Points the finger at the button for a step: 0 opens the panel, 1 takes the reward, 2 closes the
// panel. The previous finger is stopped first, so another number, or a step whose button is not
// set, simply leaves no finger playing.
void DailyRewardView::SetTutorialFinger(int tutorialStep) {
    if (!m_Elements) return;
    auto& e = *m_Elements;
    if (m_TutorialFinger && m_TutorialFinger->IsPlaying()) m_TutorialFinger->Stop();
    engine::ui::Button* target = nullptr;
    if (tutorialStep == 0) target = e.m_ShowPanelButton.Get();
    if (tutorialStep == 1) target = e.m_GetTutorialRewardButton.Get();
    if (tutorialStep == 2) target = e.m_HidePanelButton.Get();
    if (!target) return;
    auto tap = std::make_shared<Zell_Tutorials::Tap>(target->GetTransform(), false);
    // A count of -1 repeats the tap endlessly; it lasts until the next step or TutorialFingerStop.
    tap->SetLoops(-1, engine::tween::LoopType::Restart);
    m_TutorialFinger = std::make_shared<Zell_Tutorials::FingerTutorial>(tap);
    if (auto finger = m_TutorialFinger->GetFinger()) {
        auto& t = finger->SelfTransform();
        // A pooled finger may come fresh from the pool at any step, so each
        // step puts it over the panel's canvas.
        if (auto renderer = finger->GetSelfMeshRenderer()) {
            renderer->SetSortingLayerName("UI");
            renderer->SetSortingOrder(2);
        }
        t.SetLocalScale({1.3f, 1.3f, 1.3f});
        // Only steps 0 and 1 set a rotation; step 2 keeps whatever the finger already has.
        if (tutorialStep == 0) t.SetLocalRotation(engine::Quat::Euler(0, 0, 135));
        if (tutorialStep == 1) t.SetLocalRotation(engine::Quat::Identity());
    }
    if (tutorialStep == 0 && e.m_DarknessScreen) {
        m_FingerFade.Kill();
        // Darkens to 0.3, the same level ShowPanel uses, so opening the panel from here does not
        // change the shade.
        m_FingerFade = engine::tween::Fade(*e.m_DarknessScreen, 0.3f, 1);
    }
    m_TutorialFinger->Play();
}

}  // namespace DailyReward
