#pragma once
// The scene's round countdown: a radial fill that empties over the round's
// time, an optional hand turning with it, and a slide in and out. Minigames
// reach it through `instance` and chain Show, StartTimer and OnComplete.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"

namespace engine {
class RectTransform;
namespace ui {
class Image;
}
}  // namespace engine

class Timer : public engine::Behaviour {
public:
    static engine::Ref<Timer> instance;

    Timer& Show();
    // The countdown goes on.
    Timer& Hide();
    // A countdown already running is stopped first: one countdown, one completion.
    Timer& StartTimer(float Seconds, float CurrentSecond);
    // Resumes a stopped countdown; nothing while one is held or the fill is empty.
    Timer& StartTimer();
    Timer& OnComplete(engine::Action<> action);
    Timer& StopTimer();
    void AddTime(float Time);
    // At zero the countdown waits for added time instead of completing.
    void WaitAddTime() { m_WaitAddTime = true; }
    float Seconds() const { return m_MaxTime * m_CurrentFill; }
    bool IsWork() const { return m_CurrentFill > 0; }
    float CurrentFill() const { return m_CurrentFill; }
    bool IsCounting() const { return !m_TimerCoroutine.IsNone(); }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    engine::Ref<engine::ui::Image> m_ProgressImage;
    engine::Ref<engine::RectTransform> m_ArrowTransform;
    float m_ShowYPosition = -80;

private:
    engine::Routine Countdown();
    void Draw();

    engine::Ref<engine::RectTransform> m_Transform;
    engine::Vector2 m_StartPosition{};
    float m_MaxTime = 1;
    float m_CurrentFill = 1;
    float m_TimeStep = 0.01f;
    bool m_WaitAddTime = false;
    engine::RoutineHandle m_TimerCoroutine;
    engine::Action<> m_OnComplete;
};
