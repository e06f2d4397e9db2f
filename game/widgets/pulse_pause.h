#pragma once
// Draws the eye to a button (a scene's pause button): about a second after
// it is shown it beats twice, rests, and repeats, on real time.
#include "engine/core/component.h"
#include "engine/math/vector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"
#include "engine/tween/tween.h"

class PulsePauseManager : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;

    engine::Vector3 _scale{1, 1, 1};

private:
    engine::Routine DelayedStart(float delay);
    void StartPulse();

    engine::RoutineHandle m_DelayedStart;
    engine::tween::Sequence m_Pulse;
};
