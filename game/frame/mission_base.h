#pragma once
// One step of a play scene's chain. The step's object stays inactive until
// its turn; EnableMission shows it and runs its body, End hides it and tells
// the controller.
#include <memory>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_handle.h"

namespace Zell::Audio {
class PlayingSound;
}

class MissionBase : public engine::Behaviour {
public:
    bool IsEnd() const { return m_IsEnd; }
    engine::Event<MissionBase&> OnMissionEnd;

    // Activates the object first, so subclasses have subscribed before Mission runs.
    void EnableMission();
    virtual void Mission() {}

    // Restarts the step's one helper routine (its hint timer) from zero.
    void ReloadCoroutine(engine::Routine&& routine);
    void ReloadCoroutine(std::shared_ptr<engine::IEnumerator> routine);
    void DisableHelperCoroutine();

protected:
    void OnEnable() override { m_IsEnd = false; }
    // Stops the voice, hides the step, then raises OnMissionEnd (the next
    // step may start before this returns).
    void End();

    engine::RoutineHandle coroutineHelper;
    std::shared_ptr<Zell::Audio::PlayingSound> m_Voice;

private:
    bool m_IsEnd = false;
};
