/*
 * Keeps the time left as a fraction of the whole, m_CurrentFill, which the Countdown coroutine
 * lowers on fixed updates and Draw shows. StartTimer with arguments sets the length and the step,
 * and AddTime raises the same fraction through a tween. m_TimerCoroutine marks a held countdown
 * and decides whether the timer can resume and who redraws.
 */
#include "game/widgets/timer.h"

#include <algorithm>

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"

engine::Ref<Timer> Timer::instance;

ENGINE_COMPONENT(Timer, "Timer");
ENGINE_STATIC_RESET([] { Timer::instance.Reset(); });

void Timer::Fields(engine::FieldVisitor& v) {
    v("m_ProgressImage", m_ProgressImage);
    v("m_ArrowTransform", m_ArrowTransform);
    v("m_ShowYPosition", m_ShowYPosition);
}

void Timer::Awake() {
    instance = engine::Ref<Timer>(this);
    m_Transform = GetSceneObject().AddComponent<engine::RectTransform>();
    // Hide slides back to this place, so it is read before Show can move the timer.
    m_StartPosition = m_Transform->AnchoredPosition();
}

void Timer::Draw() {
    if (m_ProgressImage) m_ProgressImage->SetFillAmount(m_CurrentFill);
    // As the fill drops from 1 to 0 the angle runs from 540 to 180, one full turn; at 0.25 it is
    // 270.
    if (m_ArrowTransform) m_ArrowTransform->SetLocalEulerAngles({0, 0, m_CurrentFill * 360 + 180});
}

Timer& Timer::Show() {
    // Refills the timer, so call Show before a StartTimer that begins partway.
    m_CurrentFill = 1;
    Draw();
    engine::tween::AnchorPos(*m_Transform, {m_StartPosition.x, m_ShowYPosition}, 1);
    return *this;
}

Timer& Timer::Hide() {
    engine::tween::AnchorPos(*m_Transform, m_StartPosition, 1);
    return *this;
}

Timer& Timer::StartTimer(float Seconds, float CurrentSecond) {
    StopTimer();
    m_MaxTime = Seconds;
    // CurrentSecond is the time left, and zero means a full timer: (30, 12) gives 0.4, (30, 0)
    // gives 1. Seconds must not be zero.
    m_CurrentFill = CurrentSecond == 0 ? 1 : CurrentSecond / Seconds;
    m_TimeStep = engine::Time::FixedDelta() / Seconds;
    m_TimerCoroutine = StartCoroutine(Countdown());
    return *this;
}

Timer& Timer::StartTimer() {
    if (m_TimerCoroutine.IsNone() && m_CurrentFill > 0) m_TimerCoroutine = StartCoroutine(Countdown());
    return *this;
}

Timer& Timer::OnComplete(engine::Action<> action) {
    // Replaces the earlier action and stays set for later countdowns.
    m_OnComplete = std::move(action);
    return *this;
}

Timer& Timer::StopTimer() {
    if (!m_TimerCoroutine.IsNone()) {
        StopCoroutine(m_TimerCoroutine);
        m_TimerCoroutine = {};
    }
    return *this;
}

engine::Routine Timer::Countdown() {
    while (true) {
        if (m_CurrentFill > 0) {
            m_CurrentFill -= m_TimeStep;
            Draw();
        } else if (!m_WaitAddTime) {
            break;
        }
        co_yield engine::WaitForFixedUpdate{};
    }
    // The handle stays: only StopTimer or a new start lets StartTimer() run again.
    if (m_OnComplete) m_OnComplete();
}

void Timer::AddTime(float Time) {
    // Capped at a full timer: with 60 s and a fill of 0.5, adding 15 aims at 0.75 and adding 40 at
    // 1.
    const float target = std::min(m_CurrentFill + Time / m_MaxTime, 1.0f);
    engine::Ref<Timer> self(this);
    engine::tween::To<float>([self] { return self->m_CurrentFill; },
                             [self](float f) {
                                 self->m_CurrentFill = f;
                                 if (self->m_TimerCoroutine.IsNone()) self->Draw();
                             },
                             target, 1)
        .SetTarget(*this)
        .OnComplete([self, Time] {
            if (Time > 0) self->m_WaitAddTime = false;
        });
}
