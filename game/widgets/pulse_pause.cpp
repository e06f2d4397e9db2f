/*
 * Runs in two stages: enabling starts a wait, and the end of the wait starts an endless scale
 * sequence. Disabling can interrupt either stage, so it cancels both and restores the scale.
 */
#include "game/widgets/pulse_pause.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/time/time.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "framework/core/pause_manager.h"

ENGINE_COMPONENT(PulsePauseManager, "PulsePauseManager");

void PulsePauseManager::OnEnable() {
    _scale = {1, 1, 1};
    m_DelayedStart = StartCoroutine(DelayedStart(1));
}

void PulsePauseManager::OnDisable() {
    if (!m_DelayedStart.IsNone()) StopCoroutine(m_DelayedStart);
    m_DelayedStart = {};
    _scale = {1, 1, 1};
    // A pulse left running would stack with the next enable's.
    m_Pulse.Kill(false);
    // The sequence may have been cut off in mid-beat, so the resting size is put back by hand.
    GetTransform().SetLocalScale(_scale);
}

// Waits on real time, and a pause ends the wait early so the button beats at once.
engine::Routine PulsePauseManager::DelayedStart(float delay) {
    const float start = engine::Time::RealSinceStartup();
    while (engine::Time::RealSinceStartup() - start < delay && !Zell::PauseManager::IsPaused())
        co_yield engine::NextFrame;
    // The wait is over, so OnDisable must find no routine left to stop.
    m_DelayedStart = {};
    StartPulse();
}

void PulsePauseManager::StartPulse() {
    auto& t = GetTransform();
    const engine::Vector3 s = _scale;
    m_Pulse.Kill(false);
    m_Pulse = engine::tween::NewSequence();
    // Each beat keeps its own timing: no ease over the whole cycle.
    m_Pulse.SetUpdate(engine::tween::UpdateType::Late, true).SetEase(engine::tween::Ease::Linear);
    // Beats peak at 1.2 and 1.1 times the rest scale. The last step scales to the size already
    // held, which makes the two-second rest; a cycle lasts 2.8 s.
    m_Pulse.Append(engine::tween::Scale(t, s * 1.2f, 0.2f))
        .Append(engine::tween::Scale(t, s, 0.2f))
        .Append(engine::tween::Scale(t, s * 1.1f, 0.2f))
        .Append(engine::tween::Scale(t, s, 0.2f))
        .Append(engine::tween::Scale(t, s, 2.0f));
    m_Pulse.SetLoops(-1, engine::tween::LoopType::Restart);
    if (!Zell::PauseManager::IsPaused()) engine::Log::Info("Show Tooltip now.");
}
