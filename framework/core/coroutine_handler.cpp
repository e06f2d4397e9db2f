/*
 * Runs timed routines on one of two hosts: the persistent agent, or a scene object made on first
 * use and held in a shared static reference. A delayed callback is wrapped in a Wait, which yields
 * its instruction first and calls back once it is resumed. A repeating Wait then rewinds the
 * instruction and yields it again. The Stop overloads ask both hosts, because nothing passed to
 * them tells which one runs the routine.
 */
#include "framework/core/coroutine_handler.h"

#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/time/time.h"
#include "framework/core/catched_exception.h"

namespace Zell {

ENGINE_COMPONENT(CoroutineHandler, "Zell::CoroutineHandler");
ENGINE_COMPONENT(CoroutineHandler::ForThisScene, "Zell::CoroutineHandler::ForThisScene");

namespace {

engine::Ref<CoroutineHandler::ForThisScene>& OnScene() {
    static engine::Ref<CoroutineHandler::ForThisScene> host;
    return host;
}

ENGINE_STATIC_RESET([] { OnScene().Reset(); });

}  // namespace

// ---- Wait ----

CoroutineHandler::Wait::Wait(engine::Yield instruction_, engine::Action<> callback_, bool repeating_)
    : instruction(std::move(instruction_)), callback(std::move(callback_)), repeating(repeating_) {}

// The first call only arms callAction, which makes Current hand out the instruction; the next call
// comes after that wait and runs the callback. In repeating mode callAction stays true, so
// returning true yields the instruction again.
bool CoroutineHandler::Wait::MoveNext() {
    if (!callAction) {
        callAction = true;
        return true;
    }
    if (callback) {
        // An exception from the callback is logged here, so a repeating wait carries on with its
        // next round.
        try {
            callback();
        } catch (const std::exception& e) {
            Utils::LogException(e, "CoroutineHandler");
        }
    }
    if (!repeating) return false;
    ResetInstruction();
    return true;
}

void CoroutineHandler::Wait::Reset() {
    ResetInstruction();
    callAction = false;
}

// A nested enumerator such as WaitRealtime keeps its old deadline. Without this rewind, the second
// round of a repeating wait would end at once.
void CoroutineHandler::Wait::ResetInstruction() {
    if (auto* nested = std::get_if<std::shared_ptr<engine::IEnumerator>>(&instruction.Get())) {
        try {
            if (*nested) (*nested)->Reset();
        } catch (...) {
            // Enumerators that cannot reset (coroutines) are yielded as they are.
        }
    }
}

// ---- WaitRealtime ----

CoroutineHandler::WaitRealtime::WaitRealtime(float delay_)
    : delay(delay_), waitTime(engine::Time::UnscaledElapsed() + delay_) {}

bool CoroutineHandler::WaitRealtime::MoveNext() {
    return engine::Time::UnscaledElapsed() < waitTime;
}

// The new deadline counts from now, not from the old one: with a delay of 2, a deadline of 12
// noticed at 12.1 becomes 14.1.
void CoroutineHandler::WaitRealtime::Reset() {
    waitTime = engine::Time::UnscaledElapsed() + delay;
}

// ---- the host ----

void CoroutineHandler::ForThisScene::OnDestroy() {
    // The reference is cleared only if it still points at this host, so a late destroy cannot drop
    // a newer one.
    if (OnScene().Get() == this) OnScene().Reset();
}

engine::Ref<CoroutineHandler::ForThisScene> CoroutineHandler::coroutinesOnScene() {
    return OnScene();
}

engine::RoutineHandle CoroutineHandler::Start(std::shared_ptr<engine::IEnumerator> coroutine,
                                              bool bindOnScene) {
    if (bindOnScene) {
        if (!OnScene()) {
            auto host = engine::SceneObject::Create("CoroutineOnScene");
            OnScene() = host->AddComponent<ForThisScene>();
        }
        return OnScene()->StartCoroutine(std::move(coroutine));
    }
    // CheckAgent must come before Instance, whose result is dereferenced without a test.
    CheckAgent();
    return Instance()->StartCoroutine(std::move(coroutine));
}

engine::RoutineHandle CoroutineHandler::Start(engine::Yield instruction, engine::Action<> callback,
                                              bool bindOnScene, bool repeating) {
    return Start(InstructionCallback(std::move(instruction), std::move(callback), repeating), bindOnScene);
}

engine::RoutineHandle CoroutineHandler::StartOnScene(std::shared_ptr<engine::IEnumerator> coroutine) {
    return Start(std::move(coroutine), true);
}

void CoroutineHandler::Stop(engine::RoutineHandle handle) {
    if (handle.IsNone()) return;
    if (auto agent = Instance()) agent->StopCoroutine(handle);
    if (OnScene()) OnScene()->StopCoroutine(handle);
}

void CoroutineHandler::Stop(const std::shared_ptr<engine::IEnumerator>& routine) {
    if (!routine) return;
    if (auto agent = Instance()) agent->StopCoroutine(*routine);
    if (OnScene()) OnScene()->StopCoroutine(*routine);
}

void CoroutineHandler::StopAllOnScene() {
    if (OnScene()) OnScene()->StopAllCoroutines();
}

std::shared_ptr<engine::IEnumerator> CoroutineHandler::InstructionCallback(engine::Yield instruction,
                                                                           engine::Action<> callback,
                                                                           bool repeating) {
    return std::make_shared<Wait>(std::move(instruction), std::move(callback), repeating);
}

}  // namespace Zell
