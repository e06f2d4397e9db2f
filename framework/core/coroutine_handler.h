#pragma once
// A host for timed routines: on a persistent agent, or on a per-scene object
// "CoroutineOnScene" that dies with the active scene and takes its routines along.
#include <memory>

#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/routine/routine.h"
#include "framework/core/agent_object.h"

namespace Zell {

class CoroutineHandler : public AgentObject<CoroutineHandler> {
public:
    // The per-scene host.
    class ForThisScene : public engine::Behaviour {
    protected:
        void OnDestroy() override;
    };

    // Waits for `instruction`, then calls back; repeating waits again after every call.
    class Wait : public engine::IEnumerator {
    public:
        Wait(engine::Yield instruction, engine::Action<> callback, bool repeating);
        bool MoveNext() override;
        engine::Yield Current() const override { return callAction ? instruction : engine::Yield(); }
        void Reset() override;

        engine::Yield instruction;
        engine::Action<> callback;
        bool repeating = false;
        bool callAction = false;

    private:
        void ResetInstruction();
    };

    // Ends once `delay` seconds of unscaled time have passed; counts on at time scale 0.
    class WaitRealtime : public engine::IEnumerator {
    public:
        explicit WaitRealtime(float delay);
        bool MoveNext() override;
        engine::Yield Current() const override { return {}; }
        void Reset() override;

        float delay = 0;
        float waitTime = 0;
    };

    static engine::RoutineHandle Start(std::shared_ptr<engine::IEnumerator> coroutine,
                                       bool bindOnScene = false);
    static engine::RoutineHandle Start(engine::Yield instruction, engine::Action<> callback,
                                       bool bindOnScene = true, bool repeating = false);
    static engine::RoutineHandle StartOnScene(std::shared_ptr<engine::IEnumerator> coroutine);

    static void Stop(engine::RoutineHandle handle);
    static void Stop(const std::shared_ptr<engine::IEnumerator>& routine);
    static void StopAllOnScene();

    static std::shared_ptr<engine::IEnumerator> InstructionCallback(engine::Yield instruction,
                                                                    engine::Action<> callback,
                                                                    bool repeating);

    // The per-scene host, unset (or destroyed) when there is none.
    static engine::Ref<ForThisScene> coroutinesOnScene();
};

}  // namespace Zell
