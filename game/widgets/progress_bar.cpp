/*
 * Keeps progress as a number, with 1 as full, and makes the image follow it. AddProgress stops any
 * drain, changes the number at once and animates the fill; only when that tween completes is a
 * full bar announced or Decay started. Awake must run before Show or Hide, since both move the
 * transform it stores.
 */
#include "game/widgets/progress_bar.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"

engine::Ref<ProgressBar> ProgressBar::instance;

ENGINE_COMPONENT(ProgressBar, "ProgressBar");
ENGINE_STATIC_RESET([] { ProgressBar::instance.Reset(); });

void ProgressBar::Fields(engine::FieldVisitor& v) {
    v("m_ProgressImage", m_ProgressImage);
    v("m_ProgressLossSpeed", m_ProgressLossSpeed);
}

void ProgressBar::Awake() {
    instance = engine::Ref<ProgressBar>(this);
    m_Transform = GetSceneObject().AddComponent<engine::RectTransform>();
    m_StartPosition = m_Transform->AnchoredPosition();
}

// Each showing starts from an empty bar; the slide into place takes one second.
void ProgressBar::Show(engine::Vector2 anchoredPosition) {
    m_Progress = 0;
    if (m_ProgressImage) m_ProgressImage->SetFillAmount(0);
    engine::tween::AnchorPos(*m_Transform, anchoredPosition, 1);
}

void ProgressBar::Hide() {
    engine::tween::AnchorPos(*m_Transform, m_StartPosition, 1);
}

// Only records the setting. The completion callback in AddProgress reads the flag, while a running
// Decay picks up a new speed on its next frame.
ProgressBar& ProgressBar::SetProgressLoss(float Speed) {
    m_ProgressLossSpeed = Speed;
    m_ProgressLoss = true;
    return *this;
}

// Without an image the number still changes, but no tween runs, so neither the completion event
// nor the drain follows.
void ProgressBar::AddProgress(float value, float duration) {
    if (!m_ProgressLossCoroutine.IsNone()) StopCoroutine(m_ProgressLossCoroutine);
    // A full bar ignores further gains, so completion is not announced again; a negative value
    // still passes. From 0.8, adding 0.3 clamps to 1; adding 0.1 after that returns here.
    if (m_Progress >= 1 && m_Progress + value >= 1) return;
    m_Progress = std::clamp(m_Progress + value, 0.0f, 1.0f);
    m_AddProgressTween.Kill(false);
    if (!m_ProgressImage) return;
    engine::Ref<ProgressBar> self(this);
    m_AddProgressTween = engine::tween::Fill(*m_ProgressImage, m_Progress, duration).OnComplete([self] {
        // The clamp makes a full target exactly 1, which this equality test relies on.
        if (self->m_ProgressImage->FillAmount() == 1) {
            EventAggregator::Invoke<EventsContainer::OnProgressBarComplete>();
        } else if (self->m_ProgressLoss) {
            self->m_ProgressLossCoroutine = self->StartCoroutine(self->Decay());
        }
    });
}

void ProgressBar::ClearProgress(float duration) {
    m_Progress = 0;
    if (m_ProgressImage) engine::tween::Fill(*m_ProgressImage, 0, duration);
}

// Has no end of its own: AddProgress stops it through the stored handle. At a speed of 0.25, a bar
// at 0.5 empties in about two seconds.
engine::Routine ProgressBar::Decay() {
    co_yield engine::WaitForEndOfFrame{};
    while (true) {
        if (m_Progress > 0)
            m_Progress -= engine::Time::Delta() * m_ProgressLossSpeed;
        else
            EventAggregator::Invoke<EventsContainer::OnProgressBarLoss>();
        if (m_ProgressImage) m_ProgressImage->SetFillAmount(m_Progress);
        co_yield engine::WaitForEndOfFrame{};
    }
}
